// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/entry_point.h"
#include "platform/platform_registration.h"
#include "single_instance.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QWindow>

namespace {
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

    QQmlApplicationEngine engine;
    if (!Vantrel::start(engine))
        return 1;
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    if (window)
        QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] { bringToFront(window); });
    return QGuiApplication::exec();
}
