// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "app/desktop_options.h"

#include "common/error_text.h"
#include "common/logging_categories.h"
#include "platform/platform_services.h"
#include "platform/stored_keys.h"

namespace {

// Each default serves both the getter and the setter of its key. They must agree, as _write()
// skips a value that _read() already gives.
constexpr bool keepRunningInTrayDefault = true;
constexpr bool connectionNotificationsDefault = true;
constexpr bool trayHintShownDefault = false;

// Tells every DesktopOptions of the process that a key was stored, so that the
// tray and the settings screen never disagree about a switch.
class StoredChanges : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void stored(const QString &key);
};

StoredChanges &storedChanges()
{
    static StoredChanges instance;
    return instance;
}

}

DesktopOptions::DesktopOptions(QObject *parent)
    : QObject(parent)
    , _trayAvailable(PlatformServices::systemTrayAvailable())
{
    // The object that writes hears of its own change this way too; _write() emits no changed
    // signal itself.
    connect(&storedChanges(), &StoredChanges::stored, this, &DesktopOptions::_announce);
}

bool DesktopOptions::keepRunningInTray() const
{
    return _read(StoredKeys::keepRunningInTray, keepRunningInTrayDefault);
}

bool DesktopOptions::connectionNotifications() const
{
    return _read(StoredKeys::connectionNotifications, connectionNotificationsDefault);
}

bool DesktopOptions::trayHintShown() const
{
    return _read(StoredKeys::trayHintShown, trayHintShownDefault);
}

void DesktopOptions::setKeepRunningInTray(bool keep)
{
    _write(StoredKeys::keepRunningInTray, keepRunningInTrayDefault, keep);
}

void DesktopOptions::setConnectionNotifications(bool notify)
{
    _write(StoredKeys::connectionNotifications, connectionNotificationsDefault, notify);
}

void DesktopOptions::setTrayHintShown(bool shown)
{
    _write(StoredKeys::trayHintShown, trayHintShownDefault, shown);
}

bool DesktopOptions::_read(QLatin1StringView key, bool fallback)
{
    std::optional<QString> stored;
    // A store that throws on reading gives the default, without a log entry or writeFailed().
    try {
        stored = PlatformServices::preferencesStore().value(key);
    } catch (...) {
        return fallback;
    }
    // The match is exact: a missing value equals neither text, and "True" or "1" also ends at the
    // fallback.
    if (stored == QLatin1StringView("true"))
        return true;
    if (stored == QLatin1StringView("false"))
        return false;
    return fallback;
}

void DesktopOptions::_write(QLatin1StringView key, bool fallback, bool value)
{
    // Compared with the value in effect, default included: with nothing stored, setting
    // keepRunningInTray to true writes and announces nothing, while false is stored.
    if (_read(key, fallback) == value)
        return;
    try {
        PlatformServices::preferencesStore().setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    } catch (...) {
        const QString message = errorText(std::current_exception());
        qCWarning(lcPlatform).noquote() << "cannot store" << key << ":" << message;
        // Only the object whose setter was called reports the failure; returning here keeps the
        // other objects from announcing a change that was not stored.
        Q_EMIT writeFailed(message);
        return;
    }
    // Comes after the write, because receivers read the store again when their changed signal
    // fires.
    Q_EMIT storedChanges().stored(key);
}

void DesktopOptions::_announce(const QString &key)
{
    // A new stored option needs its own branch here, or its changed signal is never emitted.
    if (key == StoredKeys::keepRunningInTray)
        Q_EMIT keepRunningInTrayChanged();
    else if (key == StoredKeys::connectionNotifications)
        Q_EMIT connectionNotificationsChanged();
    else if (key == StoredKeys::trayHintShown)
        Q_EMIT trayHintShownChanged();
}

#include "desktop_options.moc"
