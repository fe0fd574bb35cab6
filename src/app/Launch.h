#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>

class QQmlApplicationEngine;
class QScreen;

namespace tarnvale::app {

class AppContext;
class SingleInstance;

// What the scene graph reads from the environment: set before the
// application object, while no other thread reads the environment.
void setUpSceneGraph();

// The application's name, organisation, version, locale and style: set
// before anything looks up a folder or makes a control.
void describeApplication();

// A started application: the single-instance guard, the container of
// state holders, the engine and its window.
struct Running {
    Running();
    ~Running();
    Running(Running &&) noexcept;
    Running &operator=(Running &&) noexcept;

    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QQuickWindow> window;
};

// Another start holds the settings; `shown` says whether its window came forward.
struct AlreadyRunning {
    bool shown = false;
};

// A start-up step failed; `what()` is the reason for the user.
class LaunchError : public std::runtime_error {
public:
    explicit LaunchError(const QString &reason) : std::runtime_error(reason.toStdString()) { }
    QString reason() const { return QString::fromUtf8(what()); }
};

// Starts the application as every start of it does, once the application
// object exists and is described: the fonts, the settings folder and its
// lock, the container over the desktop's credential storage and the
// service at `baseUrl`, the window loaded at the splash screen, sized to
// `screen`, centred, then shown, focused and maximised once the event
// loop runs. Throws AlreadyRunning or LaunchError.
Running launch(QScreen *screen, const QUrl &baseUrl);

} // namespace tarnvale::app
