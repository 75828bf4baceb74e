// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/windows_run_key.h"

#include "platform/store_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

const QString runKey = QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)");
const QString valueName = QStringLiteral("Vantrel");

}

WindowsRunKey::WindowsRunKey()
    : _command(QStringLiteral("\"%1\" --hidden").arg(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())))
{ }

bool WindowsRunKey::isEnabled() const
{
    return QSettings(runKey, QSettings::NativeFormat).value(valueName).toString() == _command;
}

void WindowsRunKey::setEnabled(bool enabled)
{
    QSettings run(runKey, QSettings::NativeFormat);
    if (enabled)
        run.setValue(valueName, _command);
    else if (isEnabled())
        run.remove(valueName);
    run.sync();
    if (run.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("无法修改开机启动项：%1").arg(runKey));
}
