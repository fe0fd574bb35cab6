#pragma once

#include "features/data/LoadState.h"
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
// made, and again on its load's reload(); a sheet opened later makes a new one.
class SessionSummaryView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by Sessions.summaryFor")
    Q_PROPERTY(tarnvale::data::LoadState *load READ load CONSTANT)
    Q_PROPERTY(QString branchLine READ branchLine CONSTANT)
    // [{title, emptyText, rows: [{label, value, emphasised, negative}]}]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
public:
    SessionSummaryView(SessionsRepository &repository, ShiftSession session, QObject *parent);

    data::LoadState *load() { return &m_load; }
    QString branchLine() const;
    QVariantList sections() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadSummary();

    SessionsRepository &m_repository;
    ShiftSession m_session;
    quint64 m_generation = 0;
    std::optional<ShiftSummary> m_summary;
    data::LoadState m_load{[this] { return loadSummary(); }};
};

} // namespace tarnvale::sessions
