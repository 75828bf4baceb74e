// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <nlohmann/json.hpp>

// Key order matters on the wire and in the agent configuration, so every JSON
// value of the application keeps its keys in insertion order.
using Json = nlohmann::ordered_json;
