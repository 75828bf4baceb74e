// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "launcher.h"

#include "activation_request.h"
#include "app/desktop_shell.h"
#include "app/entry_point.h"
#include "app/tray_model.h"
#include "app/vantrel_app_state.h"
#include "desktop_system_tray.h"
#include "no_answer_notice.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "single_instance.h"
#include "tray_icon.h"
#include "window_raiser.h"

#include <QApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWindow>

#include <memory>

namespace {
// Qt Quick's own software renderer on Linux: many Linux machines have no GPU, and
// there OpenGL runs on a software rasterizer that took this app 1.6 times the
// start-up time, twice the memory and three times the idle CPU (bench/README.md).
// The window is small and mostly still, and nothing in it needs a shader, so it
// looks the same. macOS and Windows keep their hardware API. A backend the user
// chose through Qt's own variables is kept.
void chooseSceneGraphBackend()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
}
}

int Launcher::run(int argc, char *argv[], const WindowReady &windowReady)
{
    // Before Qt's X11 connection takes the startup id out of the environment.
    const QByteArray launchToken = ActivationRequest::launchToken();
    // Widgets for the tray's icon and menu; the window itself is Qt Quick.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QApplication::setDesktopFileName(QStringLiteral("com.vantrel.Vantrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vantrel/runner/com.vantrel.Vantrel.svg")));
    // Closing the one window ends the process, unless the agent runs and the app
    // stays in the tray. The launcher never stops the agent itself: the agent core
    // library ends its worker as the process unloads it.
    QApplication::setQuitOnLastWindowClosed(true);

    // Before anything else runs, so that a second launch never opens the agent
    // core nor touches the stores.
    SingleInstance instance(SingleInstance::defaultFolder());
    switch (instance.claimOrRaise(3000, launchToken)) {
    case SingleInstance::Outcome::Claimed:
        break;
    case SingleInstance::Outcome::Raised:
        return 0;
    case SingleInstance::Outcome::NoAnswer:
        NoAnswerNotice::tell();
        return 1;
    }

    registerPlatformServices();
    PlatformServices::setSystemTray(std::make_shared<DesktopSystemTray>());
    chooseSceneGraphBackend();

    // Started at login: into the tray, where there is one to come back from.
    const bool hidden
        = QApplication::arguments().contains(QStringLiteral("--hidden")) && PlatformServices::systemTrayAvailable();
    QQmlApplicationEngine engine;
    if (hidden)
        engine.setInitialProperties({ { QStringLiteral("visible"), false } });
    if (!Vantrel::start(engine))
        return 1;
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, window,
        [window](const QByteArray &token) { WindowRaiser::bringToFront(*window, token); });

    TrayModel tray;
    TrayIcon trayIcon(tray);
    std::unique_ptr<DesktopShell> shell;
    if (auto *appState = window->findChild<VantrelAppState *>())
        shell = std::make_unique<DesktopShell>(*window, *appState, tray, trayIcon);
    QObject::connect(&tray, &TrayModel::windowRequested, window, [window] { WindowRaiser::bringToFront(*window); });
    // Not quit(), which would first ask the window to close, and the window stays
    // in the tray while the agent runs.
    QObject::connect(&tray, &TrayModel::quitRequested, &app, [] { QCoreApplication::exit(0); });
    if (windowReady)
        windowReady(*qobject_cast<QQuickWindow *>(window), window->findChild<VantrelAppState *>());
    return QApplication::exec();
}
