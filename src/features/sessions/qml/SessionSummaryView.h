#pragma once

#include "api/Failure.h"
#include "features/sessions/Records.h"
#include "features/sessions/SessionsRepository.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace tarnvale::sessions {

// One row of a summary section, as the sheet shows it.
struct SummaryLine {
    QString label;
    QString value;
    bool emphasised = false;
    bool negative = false;
};

struct SummarySection {
    QString title;
    std::vector<SummaryLine> rows;
    QString emptyText; // shown when there are no rows
};

// The sections of a shift's summary, in the order the sheet shows them.
std::vector<SummarySection> summarySections(const ShiftSession &session, const ShiftSummary &summary);

// The summary of one shift for as long as its sheet is open: it loads when
// made, and again on retry(); a sheet opened later makes a new one.
class SessionSummaryView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by Sessions.summaryFor")
    // 0 loading, 1 ready, 2 failed
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString branchLine READ branchLine CONSTANT)
    // [{title, emptyText, rows: [{label, value, emphasised, negative}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
public:
    SessionSummaryView(SessionsRepository &repository, ShiftSession session, QObject *parent);

    int status() const { return m_status; }
    QString errorText() const { return m_failure ? m_failure->shownText() : QString(); }
    QString branchLine() const;
    QVariantList sections() const;

    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> load();

    SessionsRepository &m_repository;
    ShiftSession m_session;
    int m_status = 0;
    quint64 m_generation = 0;
    std::optional<ShiftSummary> m_summary;
    std::optional<api::Failure> m_failure;
};

} // namespace tarnvale::sessions
