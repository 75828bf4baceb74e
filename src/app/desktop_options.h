// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The user's choices about how the app lives on the desktop, kept in the
// preferences store. Every read goes to the store, so any number of these objects
// (the settings screen's, the tray's) agree, and a change made through one is
// announced by all. A value that is missing, unreadable or neither "true" nor
// "false" reads as the default.
class DesktopOptions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Closing the window while the agent runs leaves the app in the tray.
    Q_PROPERTY(bool keepRunningInTray READ keepRunningInTray WRITE setKeepRunningInTray NOTIFY keepRunningInTrayChanged)
    // A desktop notification when the agent connects or loses its connection.
    Q_PROPERTY(bool connectionNotifications READ connectionNotifications WRITE setConnectionNotifications NOTIFY
            connectionNotificationsChanged)
    // The user has been told once that the app goes on running in the tray.
    Q_PROPERTY(bool trayHintShown READ trayHintShown WRITE setTrayHintShown NOTIFY trayHintShownChanged)
    // The desktop shows a tray to keep running in, as it was when this object was
    // made: not a choice, but whether keepRunningInTray can do anything.
    Q_PROPERTY(bool trayAvailable READ trayAvailable CONSTANT)

public:
    explicit DesktopOptions(QObject *parent = nullptr);

    bool keepRunningInTray() const;
    bool connectionNotifications() const;
    bool trayHintShown() const;
    bool trayAvailable() const { return _trayAvailable; }

    // A value the store refuses is not taken: the property keeps reading what is
    // stored, and writeFailed() says why.
    void setKeepRunningInTray(bool keep);
    void setConnectionNotifications(bool notify);
    void setTrayHintShown(bool shown);

Q_SIGNALS:
    void keepRunningInTrayChanged();
    void connectionNotificationsChanged();
    void trayHintShownChanged();
    // A change could not be stored; the text is for the user.
    void writeFailed(const QString &message);

private:
    static bool _read(QLatin1StringView key, bool fallback);
    void _write(QLatin1StringView key, bool fallback, bool value);
    void _announce(const QString &key);

    bool _trayAvailable;
};
