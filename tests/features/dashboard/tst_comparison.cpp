// A figure against the same figure one period back: the percentage, its
// rounding, which way is better, and when there is nothing to compare.
#include "features/dashboard/Comparison.h"

#include <QtTest>

#include <limits>
#include <optional>

using namespace tarnvale::dashboard;

using Direction = FigureChange::Direction;
using Tone = FigureChange::Tone;
using Earlier = std::optional<double>;

// Checks how a figure is set against its earlier value, and the tip that tells the earlier value.
// One table feeds compareFigures with two figures and which way is better, and lists the
// direction, tone, percentage, arrow and spoken sentence that must come back together. A second
// table does the same for earlierTip and its states. The rows share no state, so they can stand in
// any order. The metatype declarations let the enums and the optional pass through the tables'
// QVariant columns.
Q_DECLARE_METATYPE(Better)
Q_DECLARE_METATYPE(Direction)
Q_DECLARE_METATYPE(Tone)
Q_DECLARE_METATYPE(Earlier)
Q_DECLARE_METATYPE(EarlierState)

class TestComparison : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The change is the difference over the size of the earlier figure: 1125 against 1000 is 125 /
    // 1000 = 12.5%. The percentage text carries no sign; direction, arrow and wording tell it.
    // Tone needs both the direction and Better, so the same rise is good for sales and bad for
    // refunds. Plain literals fit the QString columns because Qt Test stores a const char * as a
    // QString.
    void compareFigures_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<Earlier>("earlier");
        QTest::addColumn<Better>("better");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<QString>("spoken");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QString none = QStringLiteral("No figure of the period before to compare with");
        // Sales: up is better.
        QTest::newRow("sales up") << 1125.0 << Earlier(1000) << Better::higher << Direction::up
                                  << Tone::better << "12.5%"
                                  << "↑"
                                  << "Up 12.5% on the period before";
        QTest::newRow("sales down") << 750.0 << Earlier(1000) << Better::higher << Direction::down
                                    << Tone::worse << "25.0%"
                                    << "↓"
                                    << "Down 25.0% on the period before";
        // Refunds and discounts: down is better.
        QTest::newRow("refunds up") << 30.0 << Earlier(20) << Better::lower << Direction::up << Tone::worse
                                    << "50.0%"
                                    << "↑"
                                    << "Up 50.0% on the period before";
        QTest::newRow("refunds down")
            << 10.0 << Earlier(20) << Better::lower << Direction::down << Tone::better << "50.0%"
            << "↓"
            << "Down 50.0% on the period before";
        // A current figure of zero can be compared, as a full 100% drop; only an earlier zero
        // cannot.
        QTest::newRow("to nothing") << 0.0 << Earlier(80) << Better::higher << Direction::down << Tone::worse
                                    << "100%"
                                    << "↓"
                                    << "Down 100% on the period before";
        // Rounding: half away from zero, one decimal under 100 %, whole from there.
        QTest::newRow("0.06 % shows as 0.1 %")
            << 2001.2 << Earlier(2000) << Better::higher << Direction::up << Tone::better << "0.1%"
            << "↑"
            << "Up 0.1% on the period before";
        // -1.2 / 2000 is -0.06%. Its size rounds to 0.1 just as +0.06 does, and the minus only
        // turns the direction.
        QTest::newRow("-0.06 % shows as 0.1 % down")
            << 1998.8 << Earlier(2000) << Better::higher << Direction::down << Tone::worse << "0.1%"
            << "↓"
            << "Down 0.1% on the period before";
        QTest::newRow("a 1/3 drop") << 2.0 << Earlier(3) << Better::higher << Direction::down << Tone::worse
                                    << "33.3%"
                                    << "↓"
                                    << "Down 33.3% on the period before";
        // 999.6 / 1000 is 99.96%, which one decimal would show as "100.0%". The form is chosen
        // after rounding, so the whole number is used.
        QTest::newRow("99.96 % rounds to 100")
            << 1999.6 << Earlier(1000) << Better::higher << Direction::up << Tone::better << "100%"
            << "↑"
            << "Up 100% on the period before";
        QTest::newRow("250 %") << 350.0 << Earlier(100) << Better::higher << Direction::up << Tone::better
                               << "250%"
                               << "↑"
                               << "Up 250% on the period before";
        // 9.99 / 1 is 999%, the largest change still written as a number.
        QTest::newRow("999 %") << 10.99 << Earlier(1) << Better::higher << Direction::up << Tone::better
                               << "999%"
                               << "↑"
                               << "Up 999% on the period before";
        // 10 / 1 is 1000%, past the limit. The ">" becomes "more than" in the spoken text.
        QTest::newRow("1,000 % and beyond")
            << 11.0 << Earlier(1) << Better::higher << Direction::up << Tone::better << ">999%"
            << "↑"
            << "Up more than 999% on the period before";
        // The difference, 2e308, is beyond the largest double, about 1.8e308, and overflows to
        // infinity. Both figures are finite, though, so it counts as a very large rise and not as
        // nothing to compare.
        QTest::newRow("a change too large for a double")
            << 1e308 << Earlier(-1e308) << Better::higher << Direction::up << Tone::better << ">999%"
            << "↑"
            << "Up more than 999% on the period before";
        // Level: neither better nor worse, no arrow.
        QTest::newRow("the same") << 500.0 << Earlier(500) << Better::lower << Direction::level
                                  << Tone::neutral << "0.0%"
                                  << ""
                                  << "Level with the period before";
        // 0.4 / 1000 is 0.04%, which rounds to 0.0. Direction, tone and arrow follow the rounded
        // value, so no arrow stands beside "0.0%".
        QTest::newRow("under 0.05 % is level")
            << 1000.4 << Earlier(1000) << Better::higher << Direction::level << Tone::neutral << "0.0%"
            << ""
            << "Level with the period before";
        // A loss before: the change is told against its size.
        QTest::newRow("from a loss to a gain")
            << 50.0 << Earlier(-100) << Better::higher << Direction::up << Tone::better << "150%"
            << "↑"
            << "Up 150% on the period before";
        // -50 over a size of 100 is 50% down. Divided by -100 itself it would come out positive,
        // and a deeper loss would read as a rise.
        QTest::newRow("deeper into a loss")
            << -150.0 << Earlier(-100) << Better::higher << Direction::down << Tone::worse << "50.0%"
            << "↓"
            << "Down 50.0% on the period before";
        // Nothing to compare with.
        QTest::newRow("nothing before")
            << 100.0 << Earlier(0) << Better::higher << Direction::none << Tone::neutral << "--"
            << "" << none;
        // An empty optional means the earlier figure is unknown, which is not the same as zero but
        // gives the same result.
        QTest::newRow("not known") << 100.0 << Earlier() << Better::higher << Direction::none << Tone::neutral
                                   << "--"
                                   << "" << none;
        QTest::newRow("earlier not finite")
            << 100.0 << Earlier(inf) << Better::higher << Direction::none << Tone::neutral << "--"
            << "" << none;
        // One figure that is not finite is enough to rule out a comparison. NaN is neither above
        // nor below 100, so < and > alone could not sort it out.
        QTest::newRow("current not finite")
            << nan << Earlier(100) << Better::higher << Direction::none << Tone::neutral << "--"
            << "" << none;
    }

    void compareFigures()
    {
        QFETCH(double, current);
        QFETCH(Earlier, earlier);
        QFETCH(Better, better);
        QFETCH(Direction, direction);
        QFETCH(Tone, tone);
        QFETCH(QString, percent);
        QFETCH(QString, arrow);
        QFETCH(QString, spoken);
        // The full name is needed: inside the class, plain compareFigures would find this test
        // slot and not the function under test. The same goes for earlierTip below.
        const FigureChange change = tarnvale::dashboard::compareFigures(current, earlier, better);
        QCOMPARE(change.direction, direction);
        QCOMPARE(change.tone, tone);
        QCOMPARE(change.percentText, percent);
        QCOMPARE(change.arrow, arrow);
        QCOMPARE(change.spoken, spoken);
    }

    void earlierTip_data()
    {
        QTest::addColumn<EarlierState>("state");
        QTest::addColumn<QString>("tip");
        // The amount is passed in for each state, but only ready shows it; the other two put words
        // in its place.
        QTest::newRow("in") << EarlierState::ready << "The period before (Jan 03, 2027): 1,234.00";
        QTest::newRow("on its way") << EarlierState::loading << "The period before (Jan 03, 2027): loading";
        QTest::newRow("failed") << EarlierState::unavailable
                                << "The period before (Jan 03, 2027): not available";
    }

    void earlierTip()
    {
        QFETCH(EarlierState, state);
        QFETCH(QString, tip);
        QCOMPARE(tarnvale::dashboard::earlierTip(QStringLiteral("Jan 03, 2027"), state,
                                                 QStringLiteral("1,234.00")),
                 tip);
    }
};

// Only values and strings are tested, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
