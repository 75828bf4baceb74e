// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Whether the system starts the app, hidden in the tray, when the user logs in.
class LoginStartup
{
public:
    virtual ~LoginStartup() = default;
    // What the system has registered now, not what was last asked for: an entry
    // the user disabled by hand, or one that starts another program, reads false.
    virtual bool isEnabled() const = 0;
    // Throws StoreError, with a text for the user, when the system refused.
    virtual void setEnabled(bool enabled) = 0;
};
