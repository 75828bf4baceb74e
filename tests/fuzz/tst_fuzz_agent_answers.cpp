// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The agent core's answers as the bridge and the agent service read them, through
// the scriptable fake core. Input: one byte choosing the function (status, logs,
// start, stop, version), then the text the fake returns (up to the first NUL, as a
// C string ends). One service lives across inputs, so polls build on each other.
#include "agent_service_probe.h"
#include "await_task.h"
#include "fake_core.h"
#include "fake_stores.h"
#include "fuzz_input.h"
#include "fuzz_qt.h"
#include "fuzz_target.h"

#include "agent/agent_core_error.h"
#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"

#include <QCoroTask>
#include <QStringDecoder>

#include <cstring>
#include <memory>

namespace {

struct Fixture {
    FakePlatform platform;
    FakeCore core;
    std::unique_ptr<AgentService> service;
};

Fixture *fixture = nullptr;

struct Snapshot {
    bool running;
    bool connected;
    QStringList logs;
    std::int64_t offset;

    explicit Snapshot(const AgentService &service)
        : running(service.isRunning())
        , connected(service.isConnected())
        , logs(service.logs())
        , offset(AgentServiceProbe::logOffset(service))
    { }
    bool operator==(const Snapshot &) const = default;
};

// What the answer holds, read independently of the code under test: a JSON object
// of valid UTF-8, or nothing.
std::optional<Json> parsed(const std::string &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8(QByteArrayView(text.data(), qsizetype(text.size())));
    if (utf8.hasError())
        return std::nullopt;
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    return value;
}

void checkStatus(AgentService &service, const Json &answer)
{
    FUZZ_CHECK(service.isRunning() == (answer.contains("running") && answer["running"] == true));
    FUZZ_CHECK(service.isConnected() == (answer.contains("connected") && answer["connected"] == true));
}

void checkLogs(AgentService &service, const Snapshot &before, const Json &answer)
{
    const QStringList &logs = service.logs();
    FUZZ_CHECK(logs.size() <= AgentService::maxLogLines);
    const auto lines = answer.find("logs");
    const qsizetype count = lines == answer.end() || lines->is_null() ? 0 : qsizetype(lines->size());
    if (count == 0) {
        // An answer without lines moves nothing, not even the offset it carries.
        FUZZ_CHECK(Snapshot(service) == before);
        return;
    }
    FUZZ_CHECK(logs.size() == qMin(before.logs.size() + count, AgentService::maxLogLines));
    FUZZ_CHECK(QString::fromStdString(lines->back().get<std::string>()) == logs.last());
    const auto offset = answer.find("offset");
    if (offset != answer.end() && !offset->is_null())
        FUZZ_CHECK(AgentServiceProbe::logOffset(service) == offset->get<std::int64_t>());
    else
        FUZZ_CHECK(AgentServiceProbe::logOffset(service) == before.offset);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startQtApplication(argc, argv);
    FakeCore::useAsAgentCore();
    fixture = new Fixture;
    fixture->service
        = std::make_unique<AgentService>(QStringLiteral("http://127.0.0.1:9"), AgentService::PollIntervals {});
    // The inputs never spin the event loop: the service's first load must finish
    // here, or its suspended read is still held when the process ends.
    QCoro::waitFor(fixture->service->reloadConfig());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static constexpr const char *functions[] = { "GetStatus", "GetLogs", "StartAgent", "StopAgent", "GetVersion" };
    FuzzInput input(data, size);
    const char *function = functions[input.byte() % std::size(functions)];
    const std::string_view rest = input.rest();
    const std::string text(rest.data(), strnlen(rest.data(), rest.size()));
    FakeCore &core = fixture->core;
    AgentService &service = *fixture->service;
    core.setAnswer(function, QByteArray::fromStdString(text));

    const Snapshot before(service);
    const std::optional<Json> answer = parsed(text);
    try {
        if (function == functions[0]) {
            AgentServiceProbe::pollStatus(service);
            FUZZ_CHECK(answer);
            checkStatus(service, *answer);
        } else if (function == functions[1]) {
            AgentServiceProbe::pollLogs(service);
            FUZZ_CHECK(answer);
            checkLogs(service, before, *answer);
        } else if (function == functions[2]) {
            const Json returned = awaitTask(service.start());
            FUZZ_CHECK(answer && returned == *answer);
            FUZZ_CHECK(service.isRunning() == (before.running || answer->contains("status")));
        } else if (function == functions[3]) {
            const Json returned = service.stop();
            FUZZ_CHECK(answer && returned == *answer);
            FUZZ_CHECK(service.isRunning() == (before.running && !answer->contains("status")));
        } else {
            const QString version = AgentCoreFFI::instance().getVersion();
            // Exactly the text the library returned, a byte order mark included.
            FUZZ_CHECK(version.toUtf8() == QByteArray::fromStdString(text));
        }
    } catch (const AgentCoreAnswerError &) {
        // NULL, not UTF-8, not an object, or a key of the wrong type: nothing changed.
        FUZZ_CHECK(Snapshot(service) == before);
    } catch (const Json::parse_error &) {
        FUZZ_CHECK(!answer && Snapshot(service) == before);
    }
    // Every string the library handed out went back to it, exactly once.
    FUZZ_CHECK(core.outstandingStrings() == 0);
    FUZZ_CHECK(core.badFreeCount() == 0);
    return 0;
}
