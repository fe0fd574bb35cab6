#pragma once

#include "api/Failure.h"
#include "features/data/ScopedData.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace tarnvale::data {

// What a data screen shows of its holder's load, declared once for every
// screen (each view gives one as its `load`): loading, ready or failed;
// whether a load runs, also while something is shown; the failure's text;
// and the calls the screen makes. A view whose data has no scoped holder
// (one shift's summary) runs its own load and reports it here instead.
class LoadState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // When what is shown was brought in: "Updated 14:32:05", "Updating…"
    // while a load runs, empty before anything was.
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY changed)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt NOTIFY changed)
    // A refresh or tick failed while figures were shown: they stay, and
    // staleText says why and from when they are.
    Q_PROPERTY(bool stale READ stale NOTIFY changed)
    Q_PROPERTY(QString staleText READ staleText NOTIFY changed)
public:
    // QML's enum keys are capitalised.
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)
    // What a refresh does in place of the holder's own, for a screen that
    // forgets more than the holder (cached details) first.
    using Refresh = std::function<QCoro::Task<void>()>;

    explicit LoadState(ScopedDataBase &holder, api::Failure::Wording wording = api::Failure::Wording::textForm,
                       Refresh refresh = {}, QObject *parent = nullptr);
    // Without a holder: `load` runs each load, and reports through
    // started() and finished().
    explicit LoadState(Refresh load, api::Failure::Wording wording = api::Failure::Wording::textForm,
                       QObject *parent = nullptr);

    Status status() const;
    bool busy() const { return (m_holder ? m_holder->isBusy() : m_ownBusy) || m_preparing; }
    QString errorText() const;
    QDateTime updatedAt() const;
    QString updatedText() const;
    bool stale() const { return staleFailure().has_value() && status() == Status::Ready; }
    QString staleText() const;

    // For a view that prepares each value off the UI thread before showing
    // it: whether one of the holder's values is shown, and whether a newer
    // one is being prepared. The load stays busy while one is prepared, and
    // loading until one is shown.
    void setPresented(bool shown, bool preparing);

    // A load without a holder: started, and its outcome. While a load runs
    // the last outcome stays on view, and a failure after a value was shown
    // leaves it standing, stale, as a holder does (ShownOutcome).
    void started();
    void finished(std::optional<api::Failure> failure);
    // A load without a holder: what was shown is forgotten, so the next
    // load is a first one again (a screen shown anew).
    void forgotten();

    // The first call starts loading; the screen calls it when first shown.
    Q_INVOKABLE void watch();
    // Loads again, keeping what is shown until the outcome arrives (F5,
    // Ctrl+R, the refresh button, Retry).
    Q_INVOKABLE void reload();
    // reload(), ending with {ok, text} once the outcome is shown (a pull).
    Q_INVOKABLE QCoro::QmlTask refreshAndWait();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> refreshNow();
    const std::optional<api::Failure> &staleFailure() const;

    ScopedDataBase *m_holder = nullptr;
    api::Failure::Wording m_wording;
    Refresh m_refresh;
    bool m_shown = true;
    bool m_preparing = false;
    // Without a holder: the last outcome, and whether a load runs.
    ShownOutcome m_own;
    bool m_ownBusy = false;
};

} // namespace tarnvale::data
