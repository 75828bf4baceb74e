// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The fair floor of the app for bench_startup: what any app of this kind pays the
// toolkit before it does anything of its own. QApplication, since a tray's menu
// needs Widgets; Qt Quick Controls in the style the app uses; one control showing
// Chinese text, so that the CJK font is found and loaded; the app's window size.
// Started as the app's child is started, with the scene graph backend the
// driver names in the environment.

#include "frame_probe.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                    "ApplicationWindow { width: 420; height: 720; visible: true; title: \"floor\"\n"
                    "  Label { anchors.centerIn: parent; text: \"登录到控制台\" } }");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects()[0]);
    if (!window)
        return 1;
    // `quiet <seconds>`: the floor of an idle minute instead, its UI thread woken
    // only by the app's two poll timers, which do nothing here.
    QTimer statusPoll;
    QTimer logPoll;
    if (argc > 2 && QByteArray(argv[1]) == "quiet") {
        statusPoll.start(2000);
        logPoll.start(1000);
        FrameProbe::reportQuiet(window, 3, QByteArray(argv[2]).toInt(), "floor", [] { QCoreApplication::exit(0); });
    } else {
        FrameProbe::reportFirstFrame(window, [] { return true; });
    }
    return QApplication::exec();
}
