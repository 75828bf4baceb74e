// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// Start-up time, memory and idle CPU of the app against the floor of its toolkit:
// a minimal Qt Quick window (bench_floor) started the same way. Each figure comes
// from a child process; run it through scripts/bench, which gives it a display, a
// private keyring and a temporary home.
//
//   bench_startup                  every figure, for both scene graph backends
//   bench_startup login|home|idle  one child run: prints its figures and ends

#include "frame_probe.h"

#include "app/entry_point.h"
#include "app/vantrel_app_state.h"
#include "common/build_settings.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "platform/stored_keys.h"

#include <QCoroSignal>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int runsPerFigure = 5;
constexpr int idleSeconds = 30;
const QString benchEmail = QStringLiteral("bench@vantrel.local");
const QString benchPassword = QStringLiteral("vantrel-bench");

// ---- the child runs ----

// The app's screens sit in loaders, so they are found through the scene.
const QQuickItem *findInScene(const QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (const QQuickItem *child : item->childItems()) {
        if (const QQuickItem *found = findInScene(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickWindow *rootWindow(QQmlApplicationEngine &engine)
{
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}

// Runs the event loop until the task ends, for the few stored values a run sets
// up or removes around its measurement.
void finish(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_startup: %s\n", e.what());
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    if (!done)
        loop.exec();
}

// As the launcher starts the app: real platform services, then the entry point.
int runApp(bool signedIn)
{
    registerPlatformServices();
    CredentialStore &credentials = PlatformServices::credentialStore();
    if (signedIn)
        finish(credentials.write(StoredKeys::token, QStringLiteral("bench-token")));
    int status = 1;
    {
        QQmlApplicationEngine engine;
        if (Vantrel::start(engine)) {
            QQuickWindow *window = rootWindow(engine);
            const QString screen = signedIn ? QStringLiteral("signedInView") : QStringLiteral("signedOutView");
            FrameProbe::reportFirstFrame(window, [window, screen] {
                const QQuickItem *item = findInScene(window->contentItem(), screen);
                return item && item->isVisible();
            });
            status = QGuiApplication::exec();
        }
    }
    // The next login run must find nobody signed in.
    finish(credentials.remove(StoredKeys::token));
    return status;
}

QCoro::Task<> idle(VantrelAppState *appState)
{
    while (!appState->initialized())
        co_await qCoro(appState, &VantrelAppState::stateChanged);
    co_await appState->apiService()->loginAndConfigure(benchEmail, benchPassword);
    appState->_onLoginSuccess();
    AgentService *agent = appState->agentService();
    co_await agent->reloadConfig();
    co_await agent->start();
    QTimer poll;
    poll.start(100);
    while (!agent->isConnected())
        co_await qCoro(&poll, &QTimer::timeout);
    poll.stop();
    const double before = FrameProbe::cpuSeconds();
    QTimer measured;
    measured.setSingleShot(true);
    measured.start(idleSeconds * 1000);
    co_await qCoro(&measured, &QTimer::timeout);
    std::printf("idle_cpu_percent=%.3f\n", (FrameProbe::cpuSeconds() - before) * 100.0 / idleSeconds);
    std::fflush(stdout);
    agent->stop();
    co_await appState->apiService()->clearAuth();
    QGuiApplication::quit();
}

int runIdle()
{
    registerPlatformServices();
    QQmlApplicationEngine engine;
    if (!Vantrel::start(engine))
        return 1;
    auto *appState = rootWindow(engine)->findChild<VantrelAppState *>();
    if (!appState)
        return 1;
    auto task = idle(appState);
    return QGuiApplication::exec();
}

// ---- the driver ----

struct Child {
    double firstFrameMs = 0;
    double rssMiB = 0;
    double idleCpu = 0;
};

std::optional<Child> runChild(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double started = FrameProbe::monotonicMs();
    child.start(program, arguments);
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    Child figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QByteArray value = line.mid(line.indexOf('=') + 1);
        if (line.startsWith("first_frame_at="))
            figures.firstFrameMs = value.toDouble() - started;
        else if (line.startsWith("rss_mib="))
            figures.rssMiB = value.toDouble();
        else if (line.startsWith("idle_cpu_percent="))
            figures.idleCpu = value.toDouble();
    }
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Medians {
    double ms = 0;
    double mib = 0;
};

std::optional<Medians> measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    std::vector<double> ms;
    std::vector<double> mib;
    for (int run = 0; run < runsPerFigure; ++run) {
        const auto child = runChild(program, arguments, env, 60000);
        if (!child)
            return std::nullopt;
        ms.push_back(child->firstFrameMs);
        mib.push_back(child->rssMiB);
    }
    return Medians { median(ms), median(mib) };
}

// The development console at the build's console URL, with the bench's account.
class BenchConsole
{
public:
    bool start()
    {
        const QUrl url(BuildSettings::consoleBaseUrl());
        _console.setProcessChannelMode(QProcess::MergedChannels);
        _console.start(QStringLiteral(VANTREL_DEV_CONSOLE_EXE),
            { QStringLiteral("--listen"), url.host() + u':' + QString::number(url.port()), QStringLiteral("--data"),
                _data.path(), QStringLiteral("--demo-account"), benchEmail + u':' + benchPassword });
        QByteArray output;
        while (!output.contains("listening on")) {
            if (!_console.waitForReadyRead(10000))
                return false;
            output += _console.readAll();
        }
        return true;
    }
    ~BenchConsole()
    {
        _console.kill();
        _console.waitForFinished();
    }

private:
    QTemporaryDir _data;
    QProcess _console;
};

int drive()
{
    struct Backend {
        const char *name;
        const char *quickBackend; // null: Qt's default, OpenGL
    };
    const Backend backends[] = {
        { "OpenGL (QT_QUICK_BACKEND unset; Mesa llvmpipe without a GPU)", nullptr },
        { "software (QT_QUICK_BACKEND=software)", "software" },
    };
    BenchConsole console;
    const bool consoleUp = console.start();
    const QString self = QCoreApplication::applicationFilePath();
    std::printf(
        "%d runs each, medians; ratios against a minimal Qt Quick window started the same way\n\n", runsPerFigure);
    for (const Backend &backend : backends) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        if (backend.quickBackend)
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QString::fromLatin1(backend.quickBackend));
        const auto floor = measure(QStringLiteral(VANTREL_BENCH_FLOOR_EXE), {}, environment);
        const auto login = measure(self, { QStringLiteral("login") }, environment);
        const auto home = measure(self, { QStringLiteral("home") }, environment);
        std::printf("%s\n", backend.name);
        if (!floor || !login || !home) {
            std::printf("  a run failed\n\n");
            continue;
        }
        std::printf("  start to first frame: floor %.0f ms, login screen %.0f ms, ratio %.2f\n", floor->ms, login->ms,
            login->ms / floor->ms);
        std::printf("  resident memory:      floor %.1f MiB, home screen %.1f MiB, ratio %.2f\n", floor->mib, home->mib,
            home->mib / floor->mib);
        const auto idle = consoleUp ? runChild(self, { QStringLiteral("idle") }, environment, (idleSeconds + 60) * 1000)
                                    : std::nullopt;
        if (idle)
            std::printf("  CPU over %d s, agent connected: %.3f %% of one core\n\n", idleSeconds, idle->idleCpu);
        else
            std::printf("  CPU while connected: no run (could the development console serve %s?)\n\n",
                qUtf8Printable(BuildSettings::consoleBaseUrl()));
        std::fflush(stdout);
    }
    return 0;
}

}

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode.isEmpty()) {
        QCoreApplication app(argc, argv);
        return drive();
    }
    // Named as the launcher names the app: the preferences and keychain entries are its own.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantrel"));
    if (mode == u"login" || mode == u"home")
        return runApp(mode == u"home");
    if (mode == u"idle")
        return runIdle();
    std::fprintf(stderr, "usage: bench_startup [login|home|idle]\n");
    return 2;
}
