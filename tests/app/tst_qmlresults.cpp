// Every task QML awaits comes in one declared shape: each function in src/
// that returns a QCoro::QmlTask makes it, on every path, with
// data::qmlAction ({ok, text}) or data::qmlValue (a documented value, or
// null), the one place that knows those shapes. A screen reading `.ok` of
// a bare text waited on its splash for good; this keeps that from coming back.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Finding {
    QString where;
    QString function;
};

// The functions returning a QmlTask in `source`, each with the returns that
// do not go through the helpers.
QList<Finding> strayReturns(const QString &path, const QString &source, int *checked)
{
    static const QRegularExpression definition(
        QStringLiteral(R"(^QCoro::QmlTask ([A-Za-z_:]+)\([^)]*\)[^;{]*\n\{\n)"), QRegularExpression::MultilineOption);
    static const QRegularExpression stray(QStringLiteral(R"((?<![\w])return\s+(?!data::qml(Action|Value)\())"));
    QList<Finding> found;
    for (auto it = definition.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype end = source.indexOf(QStringLiteral("\n}\n"), m.capturedEnd());
        const QString body = source.mid(m.capturedEnd(), end < 0 ? -1 : end - m.capturedEnd());
        ++*checked;
        if (body.contains(stray))
            found.append({path, m.captured(1)});
    }
    return found;
}

} // namespace

class TestQmlResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theRuleReadsWhatItIsMeantTo_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("kept");
        QTest::newRow("action") << "QCoro::QmlTask V::a()\n{\n    return data::qmlAction(work());\n}\n" << true;
        QTest::newRow("value") << "QCoro::QmlTask V::b(int i)\n{\n    return data::qmlValue(read(i));\n}\n" << true;
        QTest::newRow("every path") << "QCoro::QmlTask V::c(int i)\n{\n    if (i < 0)\n        return "
                                       "data::qmlAction(none());\n    return data::qmlAction(some(i));\n}\n"
                                    << true;
        QTest::newRow("coroutine inside") << "QCoro::QmlTask V::d()\n{\n    return data::qmlAction([]() -> "
                                             "QCoro::Task<QString> {\n        co_return QString();\n    }());\n}\n"
                                          << true;
        QTest::newRow("a bare text") << "QCoro::QmlTask V::e()\n{\n    return [](V *self) -> "
                                        "QCoro::Task<QVariant> {\n        co_return QString();\n    }(this);\n}\n"
                                     << false;
        QTest::newRow("one path astray") << "QCoro::QmlTask V::f(int i)\n{\n    if (i < 0)\n        return "
                                            "QCoro::QmlTask(none());\n    return data::qmlAction(some(i));\n}\n"
                                         << false;
    }

    void theRuleReadsWhatItIsMeantTo()
    {
        QFETCH(QString, source);
        QFETCH(bool, kept);
        int checked = 0;
        QCOMPARE(strayReturns(QStringLiteral("x.cpp"), source, &checked).isEmpty(), kept);
        QCOMPARE(checked, 1);
    }

    void everyTaskForQmlHasItsDeclaredShape()
    {
        int checked = 0;
        QStringList faults;
        QDirIterator files(QStringLiteral(TARNVALE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QLatin1String("/features/data/QmlAction.cpp")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            for (const Finding &f : strayReturns(path, QString::fromUtf8(file.readAll()), &checked))
                faults.append(QStringLiteral("%1: %2").arg(f.where, f.function));
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("tasks made without data::qmlAction or data::qmlValue:\n")
                            + faults.join(QLatin1Char('\n'))));
        QVERIFY2(checked >= 10, "the check found almost nothing to read");
    }
};

QTEST_GUILESS_MAIN(TestQmlResults)
#include "tst_qmlresults.moc"
