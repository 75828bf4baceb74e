// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLatin1StringView>

namespace StoredKeys {
inline constexpr QLatin1StringView authCookies { "auth_cookies" };
inline constexpr QLatin1StringView token { "token" };
inline constexpr QLatin1StringView nodeId { "node_id" };

// The desktop shell's switches, in the preferences store as "true" or "false".
inline constexpr QLatin1StringView keepRunningInTray { "desktop/keepRunningInTray" };
inline constexpr QLatin1StringView connectionNotifications { "desktop/connectionNotifications" };
inline constexpr QLatin1StringView trayHintShown { "desktop/trayHintShown" };
}
