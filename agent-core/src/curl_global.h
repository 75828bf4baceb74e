// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

namespace vantrel {

// Initialises libcurl once per process; it is cleaned up when the library is
// unloaded. Throws std::runtime_error when libcurl cannot start.
void ensureCurlGlobal();

} // namespace vantrel
