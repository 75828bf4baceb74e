// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/close_to_tray.h"

#include "app/desktop_options.h"
#include "platform/desktop_notifier.h"
#include "platform/platform_services.h"

#include <QEvent>
#include <QWindow>

namespace {
const QString hintTitle = QStringLiteral("Vantrel 仍在运行");
const QString hintText = QStringLiteral("关闭窗口后 Vantrel 在托盘中继续运行，可在设置中关闭此行为");
}

CloseToTray::CloseToTray(DesktopOptions &options, DesktopNotifier &notifier, QObject *parent)
    : QObject(parent)
    , _options(options)
    , _notifier(notifier)
{ }

void CloseToTray::watch(QWindow *window)
{
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

bool CloseToTray::keepsRunning() const
{
    return _agentService && _agentService->isRunning() && _options.keepRunningInTray()
        && PlatformServices::systemTrayAvailable();
}

bool CloseToTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window || event->type() != QEvent::Close || !keepsRunning())
        return QObject::eventFilter(watched, event);
    // The window never sees this close: it is not destroyed, and the app does not
    // count it as its last window closed.
    event->ignore();
    _window->hide();
    if (!_options.trayHintShown()) {
        _notifier.notify(hintTitle, hintText, DesktopNotifier::Kind::Information);
        _options.setTrayHintShown(true);
    }
    return true;
}
