// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/entry_point.h"
#include "platform/platform_registration.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    registerPlatformServices();

    QQmlApplicationEngine engine;
    if (!Vantrel::start(engine))
        return 1;
    return QGuiApplication::exec();
}
