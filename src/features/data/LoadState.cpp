#include "features/data/LoadState.h"

#include "features/data/QmlAction.h"

namespace tarnvale::data {

LoadState::LoadState(ScopedDataBase &holder, api::Failure::Wording wording, Refresh refresh, QObject *parent)
    : QObject(parent), m_holder(&holder), m_wording(wording), m_refresh(std::move(refresh))
{
    connect(m_holder, &ScopedDataBase::changed, this, &LoadState::changed);
}

LoadState::LoadState(Refresh load, api::Failure::Wording wording, QObject *parent)
    : QObject(parent), m_wording(wording), m_refresh(std::move(load))
{
}

void LoadState::watch()
{
    if (m_holder)
        m_holder->watch();
}

void LoadState::started()
{
    m_ownBusy = true;
    Q_EMIT changed();
}

void LoadState::finished(std::optional<api::Failure> failure)
{
    m_ownBusy = false;
    m_ownStatus = failure ? LoadStatus::failed : LoadStatus::ready;
    m_ownFailure = std::move(failure);
    Q_EMIT changed();
}

LoadState::Status LoadState::status() const
{
    switch (m_holder ? m_holder->status() : m_ownStatus) {
    case LoadStatus::loading:
        return Status::Loading;
    case LoadStatus::ready:
        return m_shown ? Status::Ready : Status::Loading;
    case LoadStatus::failed:
        break;
    }
    return Status::Failed;
}

void LoadState::setPresented(bool shown, bool preparing)
{
    if (shown == m_shown && preparing == m_preparing)
        return;
    m_shown = shown;
    m_preparing = preparing;
    Q_EMIT changed();
}

QString LoadState::errorText() const
{
    const auto &failure = m_holder ? m_holder->failure() : m_ownFailure;
    return failure ? failure->shownText(m_wording) : QString();
}

QCoro::Task<void> LoadState::refreshNow()
{
    if (m_refresh)
        return m_refresh();
    return m_holder->refreshAndWait();
}

void LoadState::reload()
{
    if (m_refresh)
        m_refresh();
    else
        m_holder->reload();
}

QCoro::QmlTask LoadState::refreshAndWait()
{
    return data::qmlAction(refreshNow());
}

} // namespace tarnvale::data
