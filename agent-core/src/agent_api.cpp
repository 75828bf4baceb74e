// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "vantrel_agent.h"

#include "agent.h"
#include "agent_config.h"
#include "agent_version.h"
#include "c_string.h"
#include "json_text.h"

#include <cstring>
#include <exception>

namespace {

std::string errorJson(const std::string& message)
{
    return vantrel::compactJson(nlohmann::ordered_json { { "error", message } });
}

// Builds for the tests of offsets past 32 bits start the log elsewhere.
#ifndef VANTREL_AGENT_FIRST_LOG_POSITION
#define VANTREL_AGENT_FIRST_LOG_POSITION 0
#endif

vantrel::Agent& agent()
{
    static vantrel::Agent instance(VANTREL_AGENT_FIRST_LOG_POSITION);
    return instance;
}

// Nothing may throw across the C boundary: any failure becomes {"error":...}.
template <typename Answer> char* answer(Answer&& produce) noexcept
{
    try {
        return vantrel::toCString(produce());
    } catch (const std::exception& failure) {
        try {
            return vantrel::toCString(errorJson(std::string("内部错误：") + failure.what()));
        } catch (...) { }
    } catch (...) { }
    return vantrel::toCString(R"({"error":"内部错误"})");
}

} // namespace

extern "C" {

char* StartAgent(const char* config_json)
{
    return answer([config_json] {
        if (config_json == nullptr)
            return errorJson("配置无效：配置为空");
        // Measured no further than the limit: a huge text is refused without being read whole.
        const std::size_t length = strnlen(config_json, vantrel::kMaxConfigBytes + 1);
        return vantrel::compactJson(agent().start(std::string_view(config_json, length)));
    });
}

char* StopAgent(void)
{
    return answer([] { return vantrel::compactJson(agent().stop()); });
}

char* GetStatus(void)
{
    return answer([] { return vantrel::compactJson(agent().status()); });
}

char* GetLogs(int32_t offset)
{
    return answer([offset] { return vantrel::compactJson(agent().logs(static_cast<uint32_t>(offset))); });
}

char* GetVersion(void)
{
    return answer([] { return std::string(vantrel::kAgentVersion); });
}

void FreeCString(char* s)
{
    vantrel::releaseCString(s);
}

} // extern "C"
