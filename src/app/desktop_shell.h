// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/close_to_tray.h"
#include "app/connection_notifications.h"
#include "app/desktop_options.h"

#include <QObject>

class DesktopNotifier;
class QWindow;
class TrayModel;
class VantrelAppState;

// How the app lives on the desktop beside its window: the tray follows the root's
// agent service, sign-in and the panel's tone; closing the window may leave the
// app in the tray; the agent's connection changes become notifications unless
// the user is looking at the home screen.
class DesktopShell : public QObject
{
    Q_OBJECT

public:
    DesktopShell(
        QWindow &window, VantrelAppState &app, TrayModel &tray, DesktopNotifier &notifier, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _followApp();
    void _followPalette();

    QWindow &_window;
    VantrelAppState &_app;
    TrayModel &_tray;
    DesktopOptions _options;
    CloseToTray _closeToTray;
    ConnectionNotifications _notifications;
};
