#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarnvale::app {

// What the command line asks for. It is read before any window exists, so
// that --help, --version and a mistyped option answer without a display.
struct CommandLine {
    enum class Action { Run, SelfTest, Exit };
    Action action = Action::Run;
    // With Action::Exit: 0 after --help or --version, 2 for a bad option.
    int exitCode = 0;
    // What to print before exiting: to stdout when exitCode is 0, else stderr.
    QString message;
    std::optional<QString> apiUrl;
};

// `arguments` as main() received them, the program's name first. Options
// that belong to Qt itself (-platform NAME, -style NAME, -reverse, ...)
// are passed over: the application object takes them.
CommandLine readCommandLine(const QStringList &arguments);

} // namespace tarnvale::app
