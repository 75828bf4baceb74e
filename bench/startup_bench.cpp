// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// Start-up time, memory and idle CPU of the app against the floor of its toolkit:
// a minimal Qt Quick window started the same way. Each figure comes from a child
// process of this program; run it on a display (or `xvfb-run -a`).
//
//   bench_startup                  every figure, for both scene graph backends
//   bench_startup floor|login|home one child run: prints its figures and ends
//   bench_startup idle             signs in to the development console on the
//                                  build's console URL, starts the agent, and
//                                  prints the CPU used over 30 s once connected

#include "app/entry_point.h"
#include "app/vantrel_app_state.h"
#include "common/build_settings.h"
#include "fake_stores.h"
#include "user_input.h"

#include <QCoroSignal>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

constexpr int runsPerFigure = 5;
constexpr int idleSeconds = 30;

double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool shows(QQuickWindow *window, const char *objectName)
{
    const auto *item = UserInput::findItem(window, QString::fromLatin1(objectName));
    return item && item->isVisible();
}

// Prints the moment of the first frame that shows the item (or any frame, for
// none), then the resident memory once the window has settled, and quits.
void reportFirstFrame(QQuickWindow *window, const char *objectName)
{
    auto *connection = new QMetaObject::Connection;
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        if (objectName && !shows(window, objectName))
            return;
        QObject::disconnect(*connection);
        delete connection;
        std::printf("first_frame_at=%.3f\n", monotonicMs());
        QTimer::singleShot(1000, window, [] {
            std::printf("rss_mib=%.1f\n", residentMiB());
            std::fflush(stdout);
            QGuiApplication::quit();
        });
    });
}

QQuickWindow *rootWindow(QQmlApplicationEngine &engine)
{
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}

int runFloor(QGuiApplication &app)
{
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 420; height: 720; visible: true; title: \"floor\"\n"
                    "Rectangle { anchors.fill: parent; color: \"white\" } }");
    QQuickWindow *window = rootWindow(engine);
    if (!window)
        return 1;
    reportFirstFrame(window, nullptr);
    return app.exec();
}

int runApp(QGuiApplication &app, bool signedIn)
{
    FakePlatform platform;
    if (signedIn)
        platform.credentials->values.insert(QStringLiteral("token"), QStringLiteral("bench-token"));
    QQmlApplicationEngine engine;
    if (!Vantrel::start(engine))
        return 1;
    reportFirstFrame(rootWindow(engine), signedIn ? "signedInView" : "signedOutView");
    return app.exec();
}

QCoro::Task<> idle(VantrelAppState *appState)
{
    while (!appState->initialized())
        co_await qCoro(appState, &VantrelAppState::stateChanged);
    co_await appState->apiService()->loginAndConfigure(
        QStringLiteral("bench@vantrel.local"), QStringLiteral("vantrel-bench"));
    AgentService *agent = appState->agentService();
    co_await agent->reloadConfig();
    appState->_onLoginSuccess();
    co_await agent->start();
    QTimer poll;
    poll.start(100);
    while (!agent->isConnected())
        co_await qCoro(&poll, &QTimer::timeout);
    const double before = cpuSeconds();
    QTimer::singleShot(idleSeconds * 1000, &poll, [&poll] { poll.stop(); });
    co_await qCoro(&poll, &QTimer::timeout);
    std::printf("idle_cpu_percent=%.3f\n", (cpuSeconds() - before) * 100.0 / idleSeconds);
    std::fflush(stdout);
    agent->stop();
    QGuiApplication::quit();
}

int runIdle(QGuiApplication &app)
{
    FakePlatform platform;
    QQmlApplicationEngine engine;
    if (!Vantrel::start(engine))
        return 1;
    auto *appState = rootWindow(engine)->findChild<VantrelAppState *>();
    if (!appState)
        return 1;
    auto task = idle(appState);
    return app.exec();
}

struct Child {
    double firstFrameMs = 0;
    double rssMiB = 0;
    double idleCpu = 0;
};

std::optional<Child> runChild(const QString &mode, const QProcessEnvironment &environment, int timeoutMs = 60000)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double started = monotonicMs();
    child.start(QCoreApplication::applicationFilePath(), { mode });
    if (!child.waitForFinished(timeoutMs) || child.exitCode() != 0)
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

std::optional<Medians> measure(const QString &mode, const QProcessEnvironment &environment)
{
    std::vector<double> ms;
    std::vector<double> mib;
    for (int run = 0; run < runsPerFigure; ++run) {
        const auto child = runChild(mode, environment);
        if (!child)
            return std::nullopt;
        ms.push_back(child->firstFrameMs);
        mib.push_back(child->rssMiB);
    }
    return Medians { median(ms), median(mib) };
}

int drive()
{
    struct Backend {
        const char *name;
        QStringList variables;
    };
    const Backend backends[] = {
        { "software (QT_QUICK_BACKEND=software)", { QStringLiteral("QT_QUICK_BACKEND=software") } },
        { "OpenGL (QSG_RHI_BACKEND=opengl, software rasterizer)",
            { QStringLiteral("QSG_RHI_BACKEND=opengl"), QStringLiteral("LIBGL_ALWAYS_SOFTWARE=1") } },
    };
    std::printf(
        "%d runs each, medians; ratios against a minimal Qt Quick window started the same way\n\n", runsPerFigure);
    for (const Backend &backend : backends) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        for (const QString &variable : backend.variables)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const auto floor = measure(QStringLiteral("floor"), environment);
        const auto login = measure(QStringLiteral("login"), environment);
        const auto home = measure(QStringLiteral("home"), environment);
        std::printf("%s\n", backend.name);
        if (!floor || !login || !home) {
            std::printf("  a run failed\n\n");
            continue;
        }
        std::printf("  start to first frame: floor %.0f ms, login screen %.0f ms, ratio %.2f\n", floor->ms, login->ms,
            login->ms / floor->ms);
        std::printf("  resident memory:      floor %.1f MiB, home screen %.1f MiB, ratio %.2f\n", floor->mib, home->mib,
            home->mib / floor->mib);
        const auto idle = runChild(QStringLiteral("idle"), environment, (idleSeconds + 60) * 1000);
        if (idle)
            std::printf("  CPU over %d s, agent connected: %.3f %% of one core\n\n", idleSeconds, idle->idleCpu);
        else
            std::printf("  CPU while connected: no run (is vantrel-dev-console serving %s with the account "
                        "bench@vantrel.local / vantrel-bench?)\n\n",
                qUtf8Printable(BuildSettings::consoleBaseUrl()));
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
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantrel"));
    if (mode == u"floor")
        return runFloor(app);
    if (mode == u"login" || mode == u"home")
        return runApp(app, mode == u"home");
    if (mode == u"idle")
        return runIdle(app);
    std::fprintf(stderr, "usage: bench_startup [floor|login|home|idle]\n");
    return 2;
}
