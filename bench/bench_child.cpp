// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "bench_child.h"

#include "frame_probe.h"
#include "launcher.h"

#include "agent/agent_service.h"
#include "app/vantrel_app_state.h"
#include "console/api_service.h"
#include "platform/platform_registration.h"
#include "platform/platform_services.h"
#include "platform/stored_keys.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <exception>

using namespace std::chrono_literals;

namespace BenchChild {
namespace {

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

// Runs a task to its end; a failure ends the child with status 1.
void detach(QCoro::Task<> task)
{
    auto run = [](QCoro::Task<> inner) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_startup: %s\n", e.what());
            QCoreApplication::exit(1);
        }
    };
    run(std::move(task));
}

// The stored token, set or removed outside any measured run.
int prepareStore(bool store, int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantrel"));
    registerPlatformServices();
    CredentialStore &credentials = PlatformServices::credentialStore();
    detach([&]() -> QCoro::Task<> {
        if (store)
            co_await credentials.write(StoredKeys::token, QStringLiteral("bench-token"));
        else
            co_await credentials.remove(StoredKeys::token);
        QCoreApplication::exit(0);
    }());
    return QGuiApplication::exec();
}

QCoro::Task<> settled(VantrelAppState *app)
{
    while (!app->initialized())
        co_await qCoro(app, &VantrelAppState::stateChanged);
}

// Signs in to the bench's console and starts the agent, as a user does.
QCoro::Task<AgentService *> signInAndStart(VantrelAppState *app)
{
    co_await settled(app);
    co_await app->apiService()->loginAndConfigure(email, password);
    app->_onLoginSuccess();
    AgentService *agent = app->agentService();
    co_await agent->reloadConfig();
    co_await agent->start();
    co_return agent;
}

// CPU of the whole process, the UI thread's wakeups and the frames drawn over a
// quiet stretch of `seconds`, after three to settle.
QCoro::Task<> measureQuiet(QQuickWindow *window, int seconds, const char *prefix)
{
    QTimer measured;
    measured.setSingleShot(true);
    FrameProbe::reportQuiet(window, 3, seconds, prefix, [&measured] { measured.start(0); });
    co_await qCoro(&measured, &QTimer::timeout);
}

// Connected and idle on the home screen.
QCoro::Task<> idle(QQuickWindow *window, VantrelAppState *app, int seconds)
{
    AgentService *agent = co_await signInAndStart(app);
    while (!agent->isConnected())
        co_await QCoro::sleepFor(100ms);
    co_await measureQuiet(window, seconds, "idle");
    agent->stop();
    co_await app->apiService()->clearAuth();
    QCoreApplication::exit(0);
}

// Hidden in the tray while the console cannot be reached: a stored token, no
// console listening, the agent connecting and backing off.
QCoro::Task<> hiddenConnecting(QQuickWindow *window, VantrelAppState *app, int seconds)
{
    co_await settled(app);
    AgentService *agent = app->agentService();
    co_await agent->reloadConfig();
    co_await agent->start();
    window->hide();
    co_await QCoro::sleepFor(3s);
    std::printf("tray_running=%d\ntray_connected=%d\n", int(agent->isRunning()), int(agent->isConnected()));
    co_await measureQuiet(window, seconds, "tray");
    agent->stop();
    QCoreApplication::exit(0);
}

// Connected for as long as the driver lets it run, one sample per period; the
// driver takes the console away and brings it back meanwhile.
QCoro::Task<> soak(VantrelAppState *app, int period)
{
    AgentService *agent = co_await signInAndStart(app);
    const double started = FrameProbe::monotonicMs();
    for (;;) {
        std::printf("sample t=%.0f rss_kib=%.0f private_dirty_kib=%.0f fds=%d threads=%d connected=%d cpu_s=%.3f\n",
            (FrameProbe::monotonicMs() - started) / 1000.0, FrameProbe::residentMiB() * 1024.0,
            FrameProbe::privateDirtyMiB() * 1024.0, FrameProbe::openDescriptors(), FrameProbe::threads(),
            int(agent->isConnected()), FrameProbe::cpuSeconds());
        co_await QCoro::sleepFor(std::chrono::seconds(period));
    }
}

} // namespace

int run(const QString &mode, int seconds, int argc, char *argv[])
{
    // The driver reads the lines as they come, during an hour's soak too.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (mode == u"store-token" || mode == u"clear-token")
        return prepareStore(mode == u"store-token", argc, argv);
    Launcher::WindowReady ready;
    if (mode == u"login" || mode == u"home") {
        const QString screen = mode == u"home" ? QStringLiteral("signedInView") : QStringLiteral("signedOutView");
        ready = [screen](QQuickWindow &window, VantrelAppState *) {
            FrameProbe::reportFirstFrame(&window, [&window, screen] {
                const QQuickItem *item = findInScene(window.contentItem(), screen);
                return item && item->isVisible();
            });
        };
    } else if (mode == u"idle") {
        ready = [seconds](QQuickWindow &window, VantrelAppState *app) { detach(idle(&window, app, seconds)); };
    } else if (mode == u"tray") {
        ready = [seconds](
                    QQuickWindow &window, VantrelAppState *app) { detach(hiddenConnecting(&window, app, seconds)); };
    } else if (mode == u"soak") {
        ready = [seconds](QQuickWindow &, VantrelAppState *app) { detach(soak(app, seconds)); };
    } else {
        return 2;
    }
    return Launcher::run(argc, argv, ready);
}

} // namespace BenchChild
