/*
 * Turns the raw argument list into a decision to run, self-test or exit, with the message and exit
 * code to go with it. Qt's own options are removed first, then the rest is parsed and checked in a
 * fixed order, and the first check that ends in an exit returns at once. Nothing here prints or
 * ends the process; the caller acts on the result.
 */
#include "app/CommandLine.h"

#include "api/ApiClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <stdexcept>

namespace tarnvale::app {

namespace {

// Qt's own options, which QGuiApplication reads and removes from argv.
const QStringList kQtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("session"),
    QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("icon")};
// These take no value, so the argument after one of them is kept. Moving a name between the two
// lists changes how many arguments are dropped.
const QStringList kQtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                              QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("testability")};

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Qt takes its options with one dash or two, and their values as
        // the next argument only.
        const QString name = a.startsWith(QLatin1String("--")) ? a.mid(2)
            : a.startsWith(QLatin1Char('-'))                  ? a.mid(1)
                                                               : QString();
        // Index 0 is the program's name and is kept whatever it is, since the parser skips the
        // first entry.
        if (i > 0 && kQtFlags.contains(name))
            continue;
        if (i > 0 && kQtOptionsWithValue.contains(name)) {
            // When the option comes last, this steps past the end and the loop simply stops.
            ++i; // its value
            continue;
        }
        kept.append(a);
    }
    return kept;
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    const QString program =
        arguments.isEmpty() ? QStringLiteral("tarnvale-owner") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tarnvale Owner: your branches' sales, shifts and expenses."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show these options and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    const QCommandLineOption apiUrlOption(
        QStringLiteral("api-url"),
        QStringLiteral("The service's base URL (else TARNVALE_API_URL, else %1).")
            .arg(QStringLiteral(TARNVALE_DEFAULT_API_URL)),
        QStringLiteral("url"));
    const QCommandLineOption selfTestOption(
        QStringLiteral("self-test"),
        QStringLiteral("Show every screen once with throw-away settings and exit."));
    parser.addOptions({helpOption, versionOption, apiUrlOption, selfTestOption});

    CommandLine line;
    // Builds the result for a rejected command line. Both texts go into one arg() call, so a "%1"
    // the user typed inside `why` is not itself replaced.
    const auto refuse = [&](const QString &why) {
        line.action = CommandLine::Action::Exit;
        line.exitCode = 2;
        line.message = QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, why);
        return line;
    };
    // parse() reports errors to the caller, whereas process() would print them and end the program
    // itself. An unknown option is refused here even when --help is also given.
    if (!parser.parse(withoutQtOptions(arguments)))
        return refuse(parser.errorText());
    // Help and version come before the checks on stray arguments and the URL, so "--help extra"
    // still shows the help. With both given, help wins.
    if (parser.isSet(helpOption)) {
        line.action = CommandLine::Action::Exit;
        // helpText() names the program from the application object's
        // arguments, which do not exist yet.
        line.message = parser.helpText();
        // Replaces just the first line, the usage line, and keeps the option list below it.
        const qsizetype end = line.message.indexOf(QLatin1Char('\n'));
        line.message.replace(0, end, QStringLiteral("Usage: %1 [options]").arg(program));
        return line;
    }
    if (parser.isSet(versionOption)) {
        line.action = CommandLine::Action::Exit;
        line.message = QStringLiteral("Tarnvale Owner %1\n").arg(QStringLiteral(TARNVALE_VERSION));
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(apiUrlOption)) {
        line.apiUrl = parser.value(apiUrlOption);
        // The parser accepts an empty value, as in --api-url "", so blank text is refused
        // separately.
        if (line.apiUrl->trimmed().isEmpty())
            return refuse(QStringLiteral("--api-url needs the service's base URL"));
        try {
            // Called for its exception alone: the resolved URL is discarded, and apiUrl keeps the
            // text as typed. A std::invalid_argument becomes an exit with code 2.
            api::ApiClient::resolveBaseUrl(line.apiUrl);
        } catch (const std::invalid_argument &e) {
            return refuse(QString::fromUtf8(e.what()));
        }
    }
    // Comes last so that a bad argument or URL is refused in a self-test too. The URL given is
    // kept in the result.
    if (parser.isSet(selfTestOption))
        line.action = CommandLine::Action::SelfTest;
    return line;
}

} // namespace tarnvale::app
