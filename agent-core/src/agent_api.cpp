// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "vantrel_agent.h"

#include "agent.h"
#include "agent_version.h"
#include "c_string.h"
#include "json_text.h"

#include <exception>

namespace {

std::string errorJson(const std::string& message)
{
    return vantrel::compactJson(nlohmann::ordered_json { { "error", message } });
}

vantrel::Agent& agent()
{
    static vantrel::Agent instance;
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
        return vantrel::compactJson(agent().start(config_json));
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
    return answer([offset] { return vantrel::compactJson(agent().logs(offset)); });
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
