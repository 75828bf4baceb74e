// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/desktop_shell.h"

#include "app/tray_model.h"
#include "app/vantrel_app_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>

DesktopShell::DesktopShell(
    QWindow &window, VantrelAppState &app, TrayModel &tray, DesktopNotifier &notifier, QObject *parent)
    : QObject(parent)
    , _window(window)
    , _app(app)
    , _tray(tray)
    , _closeToTray(_options, notifier)
    // A hidden window may still count as the active one until the desktop says
    // otherwise.
    , _notifications(
          notifier, _options, [this] { return _window.isVisible() && _window.isActive() && _app.homeInView(); })
{
    _closeToTray.watch(&_window);
    connect(&_app, &VantrelAppState::stateChanged, this, &DesktopShell::_followApp);
    _followApp();
    // The panel has no tone of its own to ask for: it is taken to follow the
    // desktop's light or dark appearance, as the window does.
    qGuiApp->installEventFilter(this);
    _followPalette();
}

bool DesktopShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        _followPalette();
    return QObject::eventFilter(watched, event);
}

void DesktopShell::_followApp()
{
    // The service appears late when the agent core could only be opened on a retry.
    AgentService *agent = _app.agentService();
    _tray.setAgentService(agent);
    _tray.setSignedIn(_app.loggedIn());
    _closeToTray.setAgentService(agent);
    _notifications.setAgentService(agent);
}

void DesktopShell::_followPalette()
{
    _tray.setDarkPanel(QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
}
