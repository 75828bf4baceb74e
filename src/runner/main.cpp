// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/entry_point.h"
#include "platform/platform_registration.h"
#include "single_instance.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWindow>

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

void bringToFront(QWindow *window)
{
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vantrel.Vantrel"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vantrel/runner/com.vantrel.Vantrel.svg")));
    // Closing the one window ends the process. The launcher never stops the agent
    // itself: the agent core library ends its worker as the process unloads it.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // Before anything else runs, so that a second launch never opens the agent
    // core nor touches the stores.
    SingleInstance instance(SingleInstance::defaultFolder());
    if (!instance.claim()) {
        instance.activateRunning();
        return 0;
    }

    registerPlatformServices();
    chooseSceneGraphBackend();

    QQmlApplicationEngine engine;
    if (!Vantrel::start(engine))
        return 1;
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    if (window)
        QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] { bringToFront(window); });
    return QGuiApplication::exec();
}
