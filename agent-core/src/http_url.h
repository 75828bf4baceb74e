// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string_view>

namespace vantrel {

bool startsWithNoCase(std::string_view text, std::string_view prefix);

// The console's address as the configuration may give it: http:// or https://
// (scheme in any case), a host, and a port from 1 to 65535 if any. Checked here
// rather than by libcurl's URL parser, whose accepted set differs at the edges, so
// that StartAgent refuses exactly these, with a reason in the user's words.
// Throws std::invalid_argument with that reason.
void checkHttpUrl(std::string_view url);

} // namespace vantrel
