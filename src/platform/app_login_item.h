// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/login_startup.h"

// Start at login on macOS: the app itself as a login item of the system's
// login-item service (SMAppService, macOS 13 and later), which a sandboxed app may
// use and which the user sees and can turn off in System Settings. A launch agent
// file would land in the sandbox's container, where launchd never looks. Reads
// "on" only while the system will start the app; on an older macOS it is off and
// cannot be turned on.
class AppLoginItem : public LoginStartup
{
public:
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
};
