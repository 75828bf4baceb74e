// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// What polling the agent costs the UI thread: each poll through the bridge and the
// service against the floor of the bare C call and release, in one run.
#include "agent_service_probe.h"
#include "fake_core.h"
#include "fake_stores.h"
#include "ratio_reporter.h"

#include "agent/agent_answers.h"
#include "agent/agent_core_ffi.h"
#include "agent/agent_service.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <string>

namespace {

// The label "log poll (20 lines)" in main repeats this number as text; change both together.
constexpr int linesPerAnswer = 20;

const QByteArray statusAnswer = R"({"running":true,"connected":true})";

QByteArray logsAnswer()
{
    Json lines = Json::array();
    for (int i = 0; i < linesPerAnswer; ++i)
        lines.push_back("2026-01-01 12:00:00 heartbeat " + std::to_string(i) + ": connected to 控制台, 200 OK");
    return QByteArray::fromStdString(Json { { "logs", lines }, { "offset", 4242 } }.dump());
}

// One instance serves every benchmark, and its two answers are set again on each call. The
// benchmarks call this before their timed loops, so building the answers is not measured.
FakeCore &fakeCore()
{
    static FakeCore core;
    core.setAnswer("GetStatus", statusAnswer);
    core.setAnswer("GetLogs", logsAnswer());
    return core;
}

using NoArgument = char *(*)();
using GetLogs = char *(*)(std::int32_t);
using FreeCString = void (*)(char *);

void statusFloor(benchmark::State &state)
{
    const FakeCore &core = fakeCore();
    // The symbols are looked up once, outside the loop, which leaves only the call and the release
    // in the measured time.
    const auto getStatus = reinterpret_cast<NoArgument>(core.symbol("GetStatus"));
    const auto release = reinterpret_cast<FreeCString>(core.symbol("FreeCString"));
    for (auto _ : state)
        release(getStatus());
}

void statusBridge(benchmark::State &state)
{
    // Called for its effect alone: the answers have to be set before the bridge asks for them.
    fakeCore();
    AgentCoreFFI &bridge = AgentCoreFFI::instance();
    for (auto _ : state) {
        const Json answer = bridge.getStatus();
        // DoNotOptimize keeps the compiler from dropping reads whose result nobody uses. Both
        // flags are true in statusAnswer, so the && does not stop at the first and both lookups
        // are timed.
        benchmark::DoNotOptimize(AgentAnswers::isTrue(answer, "running") && AgentAnswers::isTrue(answer, "connected"));
    }
}

void logsFloor(benchmark::State &state)
{
    const FakeCore &core = fakeCore();
    const auto getLogs = reinterpret_cast<GetLogs>(core.symbol("GetLogs"));
    const auto release = reinterpret_cast<FreeCString>(core.symbol("FreeCString"));
    for (auto _ : state)
        release(getLogs(0));
}

void logsBridge(benchmark::State &state)
{
    fakeCore();
    AgentCoreFFI &bridge = AgentCoreFFI::instance();
    for (auto _ : state) {
        const Json answer = bridge.getLogs(0);
        benchmark::DoNotOptimize(AgentAnswers::logLines(answer));
        // The next offset is computed, as a poll needs it, but not carried over: each pass asks
        // from 0 again, as logsFloor does, so the two stay comparable.
        benchmark::DoNotOptimize(AgentAnswers::nextOffset(answer, 0));
    }
}

// The whole tick as the timers run it: bridge, flags or lines kept (at the 1000-line
// bound once warm), notification.
template <void (*poll)(AgentService &)> void servicePoll(benchmark::State &state)
{
    fakeCore();
    FakePlatform platform;
    AgentService service(QStringLiteral("http://127.0.0.1:9"), {});
    int notified = 0;
    service.addListener([&] { ++notified; });
    // Waits, with the event loop running, for the first notification, so that the start-up load is
    // over before timing begins. SkipWithError only records the failure; the return is what keeps
    // the loop from running.
    if (!QTest::qWaitFor([&] { return notified > 0; })) {
        state.SkipWithError("the configuration load did not finish");
        return;
    }
    for (auto _ : state)
        poll(service);
}
void statusPoll(benchmark::State &state)
{
    servicePoll<&AgentServiceProbe::pollStatus>(state);
}
void logPoll(benchmark::State &state)
{
    servicePoll<&AgentServiceProbe::pollLogs>(state);
}

// The reporter is asked for results by these names, as strings in main. The last two go by the
// names given with Name(), not by their functions; a renamed benchmark needs its string changed
// too.
BENCHMARK(statusFloor);
BENCHMARK(statusBridge);
BENCHMARK(logsFloor);
BENCHMARK(logsBridge);
BENCHMARK(statusPoll)->Name("serviceStatusPoll");
BENCHMARK(logPoll)->Name("serviceLogPoll");

void printRatio(const RatioReporter &reporter, const char *what, const char *ours, const char *floor)
{
    const double floorNs = reporter.nanoseconds(floor);
    // Both times must be positive, which also keeps a zero floor out of the division. A floor of
    // 500 ns against 1500 ns prints 3.00x.
    if (floorNs > 0 && reporter.nanoseconds(ours) > 0)
        std::printf("%-42s %6.2fx the bare call and release\n", what, reporter.nanoseconds(ours) / floorNs);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Comes before the benchmarks run, and so before any of them reaches AgentCoreFFI::instance().
    FakeCore::useAsAgentCore();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n");
    printRatio(reporter, "status poll through AgentCoreFFI:", "statusBridge", "statusFloor");
    printRatio(reporter, "log poll (20 lines) through AgentCoreFFI:", "logsBridge", "logsFloor");
    const double status = reporter.nanoseconds("serviceStatusPoll");
    const double logs = reporter.nanoseconds("serviceLogPoll");
    if (status > 0 && logs > 0) {
        // Per second of polling: one log tick and half a status tick.
        const double fraction = (logs + status / 2) / 1e9;
        // With 20000 ns per log tick and 10000 ns per status tick the fraction is 25000 / 1e9 =
        // 0.000025, printed as 0.0025% and 25.0 us.
        std::printf("UI thread per second of polling: %.3g%% (%.1f us of 1 s)\n", fraction * 100, fraction * 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
