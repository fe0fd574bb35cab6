/*
 * Presents a load to a screen from one of two sources: a holder, or an outcome kept here when
 * there is none. The getters pick the source by whether the holder pointer is set, and every
 * change reaches the screen through the one changed signal. Without a holder, the load itself must
 * call started() and then finished().
 */
#include "features/data/LoadState.h"

#include "features/data/QmlAction.h"

namespace tarnvale::data {

// The holder is only pointed to, not owned, so it must outlive this object.
LoadState::LoadState(ScopedDataBase &holder, api::Failure::Wording wording, Refresh refresh, QObject *parent)
    : QObject(parent), m_holder(&holder), m_wording(wording), m_refresh(std::move(refresh))
{
    connect(m_holder, &ScopedDataBase::changed, this, &LoadState::changed);
}

// `load` must not be empty: refreshNow() and reload() otherwise turn to the holder, which is null
// here.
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
    // Cleared before the signal, so listeners see the outcome and the end of the load together.
    m_ownBusy = false;
    if (failure)
        m_own.failed(std::move(*failure));
    else
        m_own.succeeded();
    Q_EMIT changed();
}

void LoadState::forgotten()
{
    m_own.forget();
    Q_EMIT changed();
}

LoadState::Status LoadState::status() const
{
    switch (m_holder ? m_holder->status() : m_own.status) {
    case LoadStatus::loading:
        return Status::Loading;
    case LoadStatus::ready:
        // A value the holder has but the view has not yet shown still counts as loading.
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
    const auto &failure = m_holder ? m_holder->failure() : m_own.failure;
    return failure ? failure->shownText(m_wording) : QString();
}

QDateTime LoadState::updatedAt() const
{
    return m_holder ? m_holder->updatedAt() : m_own.updatedAt;
}

QString LoadState::updatedText() const
{
    // Busy is tested first, so a refresh over shown figures reads as updating too.
    if (busy())
        return QStringLiteral("Updating…");
    const QDateTime at = updatedAt();
    if (!at.isValid() || status() != Status::Ready)
        return {};
    return QStringLiteral("Updated ") + at.toString(QStringLiteral("HH:mm:ss"));
}

const std::optional<api::Failure> &LoadState::staleFailure() const
{
    return m_holder ? m_holder->staleFailure() : m_own.staleFailure;
}

QString LoadState::staleText() const
{
    const auto &failure = staleFailure();
    if (!failure)
        return {};
    QString why = failure->shownText(m_wording);
    // The sentence below adds its own full stop, so "No connection." must not end in two.
    while (why.endsWith(u'.'))
        why.chop(1);
    return QStringLiteral("Couldn't refresh: %1. Showing figures from %2.")
        .arg(why, updatedAt().toString(QStringLiteral("HH:mm")));
}

QCoro::Task<void> LoadState::refreshNow()
{
    if (m_refresh)
        return m_refresh();
    return m_holder->refreshAndWait();
}

void LoadState::reload()
{
    // The returned task is not awaited: a QCoro task starts at once and runs on by itself.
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
