// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/login_startup.h"

#include <QByteArray>
#include <QString>

// Start at login on macOS: a launch agent in ~/Library/LaunchAgents that runs this
// executable with --hidden once the user logs in. Only a file exactly as this
// class writes it counts as registered.
class LaunchAgent : public LoginStartup
{
public:
    LaunchAgent();

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

private:
    QByteArray _plist() const;

    QString _path;
    QString _executable;
};
