// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/login_startup.h"

#include <QString>

// Start at login on Linux desktops: an entry in the user's XDG autostart folder
// that runs this executable with --hidden. Only an entry that runs exactly that,
// and that the user has not disabled, counts as registered.
class XdgAutostart : public LoginStartup
{
public:
    // The user's autostart folder ($XDG_CONFIG_HOME/autostart, or
    // ~/.config/autostart) and the running executable.
    XdgAutostart();
    XdgAutostart(QString folder, QString executable);

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

private:
    QString _entryPath() const;
    QByteArray _entry() const;
    // The Exec value that runs the executable hidden, quoted as desktop entries are.
    QString _command() const;

    QString _folder;
    QString _executable;
};
