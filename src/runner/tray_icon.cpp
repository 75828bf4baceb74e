// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "tray_icon.h"

#include "app/tray_model.h"
#include "platform/platform_services.h"

#include <QAction>

TrayIcon::TrayIcon(TrayModel &model, QObject *parent)
    : QObject(parent)
    , _model(model)
    , _status(_menu.addAction(QString()))
    , _toggle(_menu.addAction(QString()))
    , _open(_menu.addAction(TrayModel::openText()))
    , _quit(_menu.addAction(TrayModel::quitText()))
{
    // The state in words is shown, not chosen.
    _status->setEnabled(false);
    _menu.insertSeparator(_toggle);
    _menu.insertSeparator(_quit);
    connect(_toggle, &QAction::triggered, &_model, &TrayModel::toggle);
    connect(_open, &QAction::triggered, &_model, &TrayModel::openWindow);
    connect(_quit, &QAction::triggered, &_model, &TrayModel::quit);
    connect(&_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            _model.openWindow();
    });
    connect(&_model, &TrayModel::changed, this, &TrayIcon::_update);
    // Only failures come from the model: the user asked for something that did not happen.
    connect(&_model, &TrayModel::messageRequested, this,
        [this](const QString &title, const QString &text) { notify(title, text, Kind::Warning); });
    _icon.setContextMenu(&_menu);
    _update();
    if (PlatformServices::systemTrayAvailable())
        _icon.show();
}

void TrayIcon::notify(const QString &title, const QString &text, Kind kind)
{
    // Qt sends the freedesktop urgency from the icon: Information is 0 (low),
    // Warning 1 (normal).
    _icon.showMessage(title, text, kind == Kind::Warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
}

void TrayIcon::_update()
{
    _status->setText(_model.statusText());
    _toggle->setText(_model.toggleText());
    _toggle->setEnabled(_model.toggleEnabled());
    _icon.setIcon(QIcon(_model.iconPath()));
    _icon.setToolTip(QStringLiteral("Vantrel: ") + _model.statusText());
}
