// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "platform/windows_run_key.h"

#include "platform/startup_approval.h"
#include "platform/store_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <windows.h>

namespace {

const QString runKey = QStringLiteral(R"(HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run)");
const QString valueName = QStringLiteral("Vantrel");
// QSettings reads a REG_BINARY as text, so the switch is read with the registry's own calls.
constexpr const wchar_t *approvalKey = LR"(Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run)";
constexpr const wchar_t *approvalName = L"Vantrel";

// The user's switch in the Task Manager; nothing when there is none (or it is not binary).
std::optional<QByteArray> approval()
{
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, approvalKey, approvalName, RRF_RT_REG_BINARY, nullptr, nullptr, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    QByteArray value(static_cast<qsizetype>(size), '\0');
    if (RegGetValueW(HKEY_CURRENT_USER, approvalKey, approvalName, RRF_RT_REG_BINARY, nullptr, value.data(), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    value.truncate(static_cast<qsizetype>(size));
    return value;
}

// Turning start at login on in the app is the user's word too: a switch left off in
// the Task Manager would keep the entry from running while the app read it on.
void clearApproval()
{
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, approvalKey, approvalName);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw StoreError(QStringLiteral("无法修改开机启动项：%1").arg(QString::fromWCharArray(approvalKey)));
}

}

WindowsRunKey::WindowsRunKey()
    : _command(QStringLiteral("\"%1\" --hidden").arg(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())))
{ }

bool WindowsRunKey::isEnabled() const
{
    return QSettings(runKey, QSettings::NativeFormat).value(valueName).toString() == _command
        && StartupApproval::allowsRun(approval());
}

void WindowsRunKey::setEnabled(bool enabled)
{
    QSettings run(runKey, QSettings::NativeFormat);
    const bool ours = run.value(valueName).toString() == _command;
    if (enabled) {
        run.setValue(valueName, _command);
        clearApproval();
    } else if (ours) {
        run.remove(valueName);
    }
    run.sync();
    if (run.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("无法修改开机启动项：%1").arg(runKey));
}
