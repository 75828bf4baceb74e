#pragma once

namespace vantrel {

inline constexpr const char* kAgentVersion = VANTREL_VERSION;

} // namespace vantrel
