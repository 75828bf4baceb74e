// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/login_startup.h"

#include <QString>

// Start at login on Windows: a value in the user's Run key that runs this
// executable with --hidden. Only a value that runs exactly that, and that the user
// has not turned off in the Task Manager (StartupApproval), counts.
class WindowsRunKey : public LoginStartup
{
public:
    WindowsRunKey();

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

private:
    QString _command;
};
