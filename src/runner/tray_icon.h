// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/desktop_notifier.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class TrayModel;

// The desktop's tray icon and its menu, drawn from the tray model and handing
// every choice back to it; the app's desktop notifications are this icon's
// messages. Where the desktop has no tray the icon stays hidden.
class TrayIcon : public QObject, public DesktopNotifier
{
    Q_OBJECT

public:
    explicit TrayIcon(TrayModel &model, QObject *parent = nullptr);

    void notify(const QString &title, const QString &text, Kind kind) override;

private:
    // The tests trigger the menu's entries and the icon's clicks as the desktop
    // would, which has no menu to click offscreen.
    friend class TestTrayIcon;

    void _update();

    TrayModel &_model;
    QMenu _menu;
    QAction *_status;
    QAction *_toggle;
    QAction *_open;
    QAction *_quit;
    QSystemTrayIcon _icon;
};
