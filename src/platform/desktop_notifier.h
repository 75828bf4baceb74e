// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// Shows the user a short desktop notification, outside the window. Where the
// desktop cannot show one it is dropped: nothing waits for it.
class DesktopNotifier
{
public:
    // How much it asks for the user's attention. Many desktops show an information
    // in their list only, silently; a warning also as a banner.
    enum class Kind { Information, Warning };

    virtual ~DesktopNotifier() = default;
    virtual void notify(const QString &title, const QString &text, Kind kind) = 0;
};
