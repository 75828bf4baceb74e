// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

namespace vantrel {

inline constexpr const char* kAgentVersion = VANTREL_VERSION;

} // namespace vantrel
