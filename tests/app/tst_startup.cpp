// Start-up: the settings folder, the bundled fonts, the icons, and the real
// executable refusing a second instance or a missing credential storage.
#include "TempFolder.h"
#include "app/core/SingleInstance.h"
#include "app/core/Startup.h"
#include "app/theme/Fonts.h"
#include "app/theme/IconImageProvider.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

using namespace tarnvale;
using test::TempFolder;

namespace {

// Checks start-up at two levels: some slots call the settings folder, font, icon and instance
// functions inside this process, while others launch the executable named by TARNVALE_OWNER_BIN
// and judge it by its exit code and output. The launched processes get a temporary folder as their
// data home, so the user's own settings stay out of the runs. Slots that need the executable skip
// when the variable is unset. main sets up the fonts before the application object exists and then
// hands the slots to Qt Test.
QProcessEnvironment appEnvironment(const QString &dataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // The offscreen platform lets the executable open its window on a machine with no display. The
    // command-line runs put xcb in its place.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Gives an empty string when the variable is unset, which the slots that launch the executable
// take as their cue to skip instead of failing.
QString appBinary()
{
    return qEnvironmentVariable("TARNVALE_OWNER_BIN");
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Both names become folders below the data home: /x turns into
        // /x/Tarnvale/tarnvale-owner/store. The paths expected further down spell them out, so a
        // change here has to be made there too.
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnvale"));
        QCoreApplication::setApplicationName(QStringLiteral("tarnvale-owner"));
    }

    void settingsFolderJoinsWithTheSeparator_data()
    {
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/home/o/.local/share/Tarnvale/tarnvale-owner"
                               << "/home/o/.local/share/Tarnvale/tarnvale-owner/store";
        // A path that already ends in a separator must not gain a second one.
        QTest::newRow("trailing separator") << "/data/app/"
                                            << "/data/app/store";
    }

    void settingsFolderJoinsWithTheSeparator()
    {
        QFETCH(QString, appData);
        QFETCH(QString, folder);
        QCOMPARE(app::settingsFolderIn(appData), folder);
        QVERIFY(!app::settingsFolderIn(appData).contains(QLatin1Char('\\')));
    }

    // Calls prepareSettingsFolder on both sides of a file write. The first call has to build the
    // missing folders, the second has to return the same path and leave the file's content alone.
    void settingsFolderIsCreatedWithItsParentsAndKept()
    {
        TempFolder dir;
        const QString dataHome = dir.file(QStringLiteral("deep/er/share"));
        // This has to be set before prepareSettingsFolder looks up the data location. The launched
        // processes insert a value of their own over it.
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        const QString folder = app::prepareSettingsFolder();
        QCOMPARE(folder, dataHome + QStringLiteral("/Tarnvale/tarnvale-owner/store"));
        QVERIFY(QFileInfo(folder).isDir());

        QFile keep(folder + QStringLiteral("/settings.box"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("kept");
        keep.close();
        QCOMPARE(app::prepareSettingsFolder(), folder);
        QCOMPARE(dir.read(QStringLiteral("deep/er/share/Tarnvale/tarnvale-owner/store/settings.box")),
                 QByteArray("kept"));
    }

    // QFontInfo reports the face Qt really matched, while QFont repeats what was asked for. A
    // missing face therefore shows up here as another family or another weight.
    void interResolvesInEveryWeight()
    {
        QVERIFY(app::loadFonts());
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Inter"));
        // Each weight from 100 to 900 has its own face.
        for (int weight = 100; weight <= 900; weight += 100) {
            QFont font(QStringLiteral("Inter"));
            font.setWeight(QFont::Weight(weight));
            const QFontInfo info(font);
            QCOMPARE(info.family(), QStringLiteral("Inter"));
            QCOMPARE(info.weight(), weight);
        }
    }

    void iconsAreTintedInTheAskedColour()
    {
        const QImage image = app::IconImageProvider::render(QStringLiteral("close"), QColor(0xEF, 0x44, 0x44),
                                                            QSize(48, 48));
        QCOMPARE(image.size(), QSize(48, 48));
        // A transparent corner shows that the colour goes into the drawn strokes and not over the
        // whole square.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The close cross passes through the middle.
        const QColor middle = image.pixelColor(24, 24);
        QCOMPARE(middle.alpha(), 255);
        // QColor::rgb() reports the colour as opaque whatever its alpha is, which is why the alpha
        // has a check of its own.
        QCOMPARE(middle.rgb(), QColor(0xEF, 0x44, 0x44).rgb());

        // An unknown name has to give a transparent image of the asked size, not a null one, so a
        // caller can draw it without a special case.
        const QImage unknown
            = app::IconImageProvider::render(QStringLiteral("no_such_icon"), Qt::black, QSize(24, 24));
        QCOMPARE(unknown.size(), QSize(24, 24));
        QCOMPARE(unknown.pixelColor(12, 12).alpha(), 0);
    }

    // A second start shows the running window and goes, without a dialog.
    void secondStartBringsTheRunningWindowForward()
    {
        if (appBinary().isEmpty())
            QSKIP("TARNVALE_OWNER_BIN is not set");
        TempFolder dir;
        QProcess first;
        first.setProcessEnvironment(appEnvironment(dir.path()));
        // The program named by TARNVALE_WITH_KEYRING is started with the executable as its
        // argument, so the state and exit of "first" are those of that program's process.
        first.start(qEnvironmentVariable("TARNVALE_WITH_KEYRING"), {appBinary()});
        const QString folder = dir.file(QStringLiteral("Tarnvale/tarnvale-owner/store"));
        // The server name follows from the settings folder, so this process can work out where the
        // first start will listen without reading anything from it.
        const QString name = app::SingleInstance(folder).serverName();
        // Each call tries a new socket for up to 200 ms and drops it on return without sending a
        // request.
        const auto listening = [&name] {
            QLocalSocket probe;
            probe.connectToServer(name);
            return probe.waitForConnected(200);
        };
        // The second start has to wait for this. If nothing were listening yet, it could become
        // the running instance itself.
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 30000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        // The same data home leads to the same settings folder and so to the same server name.
        // With another folder the second start would not find the first.
        second.setProcessEnvironment(appEnvironment(dir.path()));
        second.start(appBinary(), {});
        QVERIFY(second.waitForFinished(20000));
        const QByteArray said = second.readAllStandardError();
        QVERIFY2(said.contains("already running; its window was brought to the front."), said.constData());
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Ending the process here and waiting for it means it no longer uses the temporary folder
        // when that is removed at the end of the slot.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    // The running instance is found by its settings folder: another folder,
    // another name; the same folder, the same name.
    void instancesAreToldApartByTheirFolder()
    {
        const QString a = app::SingleInstance(QStringLiteral("/home/a/store")).serverName();
        // A trailing separator must not change the name, or one folder written in two ways would
        // allow two instances.
        QCOMPARE(app::SingleInstance(QStringLiteral("/home/a/store/")).serverName(), a);
        QVERIFY(app::SingleInstance(QStringLiteral("/home/b/store")).serverName() != a);
    }

    // The command line answers as command-line tools do, before a window
    // could exist: the runs have no display at all.
    void commandLineAnswersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // The out and err columns hold fragments looked for with contains(). An empty fragment
        // matches any text, so the slot adds stricter checks that depend on the exit code.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << "Tarnvale Owner " TARNVALE_VERSION "\n" << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << "Tarnvale Owner " TARNVALE_VERSION "\n" << "";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: tarnvale-owner [options]" << "";
        // "offscreen" is the value of -platform and must not be taken for a stray argument, which
        // would end the run with code 2.
        QTest::newRow("Qt's own options passed over")
            << QStringList{"-platform", "offscreen", "-reverse", "--version"} << 0 << "Tarnvale Owner" << "";
        QTest::newRow("Qt's options with two dashes")
            << QStringList{"--platform", "offscreen", "--reverse", "-v"} << 0 << "Tarnvale Owner" << "";
        // Joined by an equals sign, the option is not passed over as Qt's. It is then read as a
        // row of one-letter options, and the expected text names the first three: p, l, a.
        QTest::newRow("a Qt option's value is the next argument")
            << QStringList{"-platform=xcb", "--version"} << 2 << "" << "Unknown options: p, l, a";
        QTest::newRow("an empty --api-url") << QStringList{"--api-url="} << 2 << ""
                                            << "--api-url needs the service's base URL";
        QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << ""
                                        << "tarnvale-owner: Unknown option 'colour'.";
        QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << "" << "Unknown option 'x'.";
        QTest::newRow("missing value") << QStringList{"--api-url"} << 2 << ""
                                       << "Missing value after '--api-url'.";
        QTest::newRow("an argument") << QStringList{"sales"} << 2 << ""
                                     << "tarnvale-owner: unexpected argument 'sales'";
        QTest::newRow("plain http to another host")
            << QStringList{"--api-url", "http://tills.example.com/api/v1"} << 2 << "" << "http";
    }

    // Asks for the xcb platform while removing both display variables. A run that created its GUI
    // application before reading the arguments would fail to start instead of answering.
    void commandLineAnswersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        if (appBinary().isEmpty())
            QSKIP("TARNVALE_OWNER_BIN is not set");
        TempFolder dir;
        QProcess app;
        QProcessEnvironment env = appEnvironment(dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        app.setProcessEnvironment(env);
        app.start(appBinary(), arguments);
        QVERIFY(app.waitForFinished(60000));
        // The exit code means nothing after a crash, so a normal exit is established first.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        const QString stdOut = QString::fromUtf8(app.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(app.exitCode() == exitCode, qPrintable(stdErr));
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        // A successful run leaves the error stream empty. A refused one writes nothing to standard
        // output and points to --help, so a script that reads the output never gets an error text
        // in it.
        if (exitCode == 0)
            QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
        else
            QVERIFY2(stdErr.contains("Try 'tarnvale-owner --help'") && stdOut.isEmpty(), qPrintable(stdErr));
    }

    void missingCredentialStorageIsReported()
    {
        if (appBinary().isEmpty())
            QSKIP("TARNVALE_OWNER_BIN is not set");
        TempFolder dir;
        QProcess app;
        QProcessEnvironment env = appEnvironment(dir.path());
        // The address names a socket in the temporary folder where nothing listens, so a keyring
        // running on the developer's desktop cannot be reached.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + dir.file(QStringLiteral("no-bus")));
        env.remove(QStringLiteral("DISPLAY"));
        app.setProcessEnvironment(env);
        app.start(appBinary(), {});
        QVERIFY(app.waitForFinished(60000));
        // Code 1 keeps this failure apart from the code 2 of a wrong command line.
        QCOMPARE(app.exitCode(), 1);
        QVERIFY2(app.readAllStandardError().contains("No credential storage is available."),
                 "no reason given");
    }
};

// No font folders at all: the fonts test sees only the faces the application
// bundles, not a copy of Inter installed on the machine. Set before the
// application starts, so that a run outside CTest sees the same.
int main(int argc, char *argv[])
{
    qputenv("FONTCONFIG_FILE", TARNVALE_NO_SYSTEM_FONTS);
    QApplication app(argc, argv);
    // Fixes the font resolution at 96 dpi, so font sizes do not depend on the screen of the
    // machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
