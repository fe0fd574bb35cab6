// The sales of the reference service's demo data, loaded as the
// application loads them: three tills of different generations (each its
// own spelling, envelope and time format) read into the same records.
#include "DemoSession.h"
#include "features/sales/SalesRepository.h"
#include "features/sales/SalesFilter.h"

#include <QtTest>

#include <cmath>

using namespace tarnvale;
using namespace tarnvale::sales;
using tarnvale::awaitBlocking;
using test::DemoSession;

class TestSalesDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theThreeGenerationsReadAlike()
    {
        DemoSession demo;
        QVERIFY2(demo.ok(), "set TARNVALE_SERVICE_BIN to the reference service");

        const QDateTime today(QDate::currentDate(), QTime(0, 0), Qt::LocalTime);
        const settings::ReportWindow window{today.addDays(-7), today};
        const std::vector<QString> branches{QStringLiteral("br_quay"), QStringLiteral("br_market"),
                                            QStringLiteral("br_airport")};
        SalesRepository repo(demo.client());
        auto sales
            = std::make_shared<std::vector<Sale>>(awaitBlocking(repo.loadSalesForScope(branches, window)));
        QVERIFY(sales->size() > 100);

        QMap<QString, int> perBranch;
        int refunds = 0;
        int odd = 0;
        for (size_t i = 0; i < sales->size(); ++i) {
            const Sale &s = (*sales)[i];
            const QString where = QStringLiteral("sale %1 (%2)").arg(s.id.toString(), s.branchId());
            QVERIFY2(!s.id.isEmpty(), qPrintable(where));
            QVERIFY2(!s.createdAtIsFallback, qPrintable(where));
            QVERIFY2(s.createdAtMs >= window.start.toMSecsSinceEpoch()
                         && s.createdAtMs < window.end.toMSecsSinceEpoch(),
                     qPrintable(where));
            if (i > 0)
                QVERIFY2((*sales)[i - 1].createdAtMs >= s.createdAtMs, qPrintable(where));
            // A till may name its branch by its desktop number instead.
            if (std::find(branches.begin(), branches.end(), s.branchId()) != branches.end())
                ++perBranch[s.branchId()];
            else
                ++odd;
            // The demo also sends the odd shapes tills send now and then (no
            // serial, no lines, a line without a name, no payment status):
            // they are read, and they stay the exception.
            odd += serialLabel(s) == QStringLiteral("N/A") || s.items.empty() || !s.paymentStatus()
                || s.itemsCount != qint64(s.items.size());
            for (const SaleItem &item : s.items) {
                odd += item.name == QStringLiteral("Item");
                QVERIFY2(item.quantity > 0 && std::isfinite(item.lineTotal), qPrintable(where));
            }
            QVERIFY2(std::isfinite(s.total()) && (isRefund(s) || s.subtotal() >= 0), qPrintable(where));
            odd += !s.paymentMethod() || !s.cashierName();
            if (isRefund(s)) {
                ++refunds;
                QVERIFY2(signedTotal(s) < 0, qPrintable(where));
            }
            // Tills that build identifiers from their clock agree with the time sent.
            if (const std::optional<qint64> idMs = s.idTimestampMs())
                QVERIFY2(std::abs(*idMs - s.createdAtMs) < 1000, qPrintable(where));
        }
        QVERIFY2(odd > 0 && odd < int(sales->size()) / 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(odd).arg(sales->size())));
        QCOMPARE(perBranch.size(), 3);
        QVERIFY(refunds > 0);

        // "PAID", "paid" and "Paid " are one option; so are the order types.
        SalesFilter view;
        view.setSales(sales);
        for (const QStringList &options : {view.paymentStatusOptions(), view.orderTypeOptions()}) {
            QStringList lower;
            for (const QString &o : options)
                lower << o.toLower();
            lower.removeDuplicates();
            QCOMPARE(lower.size(), options.size());
        }
        view.setPaymentStatusFilter(QStringLiteral("Paid"));
        QVERIFY(view.filteredCount() > 0);
        QMap<QString, int> paidPerBranch;
        for (qsizetype i = 0; i < view.filteredCount(); ++i) {
            const QString branch = view.filteredSale(i).branchId();
            if (std::find(branches.begin(), branches.end(), branch) != branches.end())
                ++paidPerBranch[branch];
        }
        QCOMPARE(paidPerBranch.size(), 3);
    }

    // The service compresses its sales answers for the client that asks,
    // as the sales list does, so a long range costs a fraction of its bytes
    // on the wire and is inflated off the UI thread.
    void salesAnswersComeCompressed()
    {
        DemoSession demo;
        QVERIFY2(demo.ok(), "set TARNVALE_SERVICE_BIN to the reference service");
        const QDateTime today(QDate::currentDate(), QTime(0, 0), Qt::LocalTime);
        std::optional<api::ContentCoding> coding;
        api::Inflater inflater;
        qint64 wire = 0;
        api::ApiClient::Sink sink{[&](api::Inflater opened) {
                                      coding = opened.coding();
                                      inflater = std::move(opened);
                                  },
                                  [&](QByteArray piece) {
                                      wire += piece.size();
                                      inflater.feed(piece, [](QByteArrayView) { });
                                  }};
        awaitBlocking(api::guarded(
            demo.client().getStreamed(QStringLiteral("/sales/branch/br_quay"),
                                      {{QStringLiteral("start"), settings::toWireTime(today.addDays(-30))},
                                       {QStringLiteral("end"), settings::toWireTime(today)}},
                                      std::move(sink))));
        inflater.finish();
        QCOMPARE(coding, std::optional(api::ContentCoding::gzip));
        QVERIFY2(inflater.produced() > 3 * wire,
                 qPrintable(QStringLiteral("%1 bytes from %2").arg(inflater.produced()).arg(wire)));
    }
};

QTEST_GUILESS_MAIN(TestSalesDemo)
#include "tst_salesdemo.moc"
