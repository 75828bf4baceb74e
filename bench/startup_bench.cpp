// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// Start-up time, memory and idle CPU of the real launcher against two floors of
// its toolkit, an empty Qt Quick window (bench_floor) and the fair floor of an app
// of this kind (bench_fair_floor), all started the same way and alternately. Each
// figure comes from a child process; run it through scripts/bench, which gives it
// a display, a private keyring and a temporary home.
//
//   bench_startup [--runs N] [--quiet-seconds S] [--opengl]
//   bench_startup --soak [--soak-seconds S] [--soak-cycle S]
//   bench_startup <child mode> [seconds]      one child run (bench_child.h)

#include "bench_child.h"
#include "bench_console.h"
#include "frame_probe.h"

#include "common/build_settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Figures = std::map<std::string, double>;

// Every `name=value` line of the child's output; first_frame_at becomes the
// milliseconds from just before the child was started.
std::optional<Figures> runChild(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken before start() so that process creation and library loading count too. The subtraction
    // below needs the child to report first_frame_at on this same monotonic clock: started at
    // 5000, first frame at 5180, gives 180 ms.
    const double started = FrameProbe::monotonicMs();
    child.start(program, arguments);
    // False on a timeout and also when the program could not be started, so both end as nullopt.
    // Output that arrives during the wait is buffered by QProcess and read in one go afterwards.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        // Waits for the killed process to be gone, so that it cannot overlap with the next
        // measured start.
        child.waitForFinished();
        return std::nullopt;
    }
    // A crash or a non-zero exit code discards the whole output, so figures from a child that
    // failed halfway never reach a median.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    Figures figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // Skips lines without a name before the '=' and lines with a space in them, such as the
        // "sample t=..." lines of the soak. A name printed twice keeps its last value, and a value
        // that is no number becomes 0.
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0 || line.contains(' '))
            continue;
        figures[line.left(equals).toStdString()] = line.mid(equals + 1).toDouble();
    }
    if (figures.contains("first_frame_at"))
        figures["first_frame_at"] -= started;
    return figures;
}

// The middle, lowest and highest of one figure over all its runs; all zero when nothing was
// measured.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spreadOf(std::vector<double> values)
{
    // Sorting the by-value copy puts the lowest first, the highest last and the median in the
    // middle, and leaves the caller's order alone.
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    // With 7 values this takes index 3, the true middle; with an even count it takes the upper of
    // the two middle values, index 2 of 4, and does not average them.
    return { values[values.size() / 2], values.front(), values.back() };
}

// The child modes live in this same executable, so it starts itself again. The path needs a
// QCoreApplication, which main creates before it calls drive.
const QString self()
{
    return QCoreApplication::applicationFilePath();
}

// Runs a short child mode for its effect on the keyring alone: its figures are dropped, and only
// success within 30 seconds counts.
bool prepare(const char *mode, const QProcessEnvironment &environment)
{
    return runChild(self(), { QString::fromLatin1(mode) }, environment, 30000).has_value();
}

// One start of each, in turn, `runs` times: a slow minute on the shared machine
// falls on all of them alike.
struct StartRound {
    const char *name; // null for a run with other libraries: named by its mode and folder
    QString program;
    QStringList arguments;
    const char *storeBefore; // the child mode that prepares the keyring, or null
    std::string libraries = {}; // a folder searched first for libraries, or empty

    // The key under which startFigures files the results. A run with other libraries gets for
    // example "login, /opt/before", and the show calls must build exactly the same text to find
    // it.
    std::string label() const { return name ? std::string(name) : arguments.value(0).toStdString() + ", " + libraries; }
};

// Other builds of the libraries (`--other-core DIR`, repeatable): the app's starts
// once more for each, with the libraries of that folder found first (the agent
// core, the app library), so that a change is measured against its before in one run.
bool startFigures(const QProcessEnvironment &environment, int runs, const QStringList &others)
{
    // The two floors need no keyring state. The login screen is measured without a stored token
    // and the home screen with one, so each of these rounds names the mode that sets this up.
    std::vector<StartRound> rounds = {
        { "empty window", QStringLiteral(VANTREL_BENCH_FLOOR_EXE), {}, nullptr },
        { "fair floor", QStringLiteral(VANTREL_BENCH_FAIR_FLOOR_EXE), {}, nullptr },
        { "login screen", self(), { QStringLiteral("login") }, "clear-token" },
        { "home screen", self(), { QStringLiteral("home") }, "store-token" },
    };
    std::vector<std::string> labels;
    for (const QString &other : others)
        labels.push_back(other.toStdString());
    // Adds a login and a home start for each folder. The floors are not repeated, so the rows of
    // other libraries are compared with the same floor figures as the app's own.
    for (const std::string &label : labels) {
        rounds.push_back({ nullptr, self(), { QStringLiteral("login") }, "clear-token", label });
        rounds.push_back({ nullptr, self(), { QStringLiteral("home") }, "store-token", label });
    }
    // Round label, then figure name, then one value per run.
    std::map<std::string, std::map<std::string, std::vector<double>>> taken;
    // The runs are the outer loop, so one start of every round is made before any round gets its
    // second.
    for (int run = 0; run < runs; ++run) {
        for (const StartRound &round : rounds) {
            // The keyring is shared by all rounds, and a login round clears the token that the
            // next home round needs. It must therefore be prepared again before each such start,
            // not once at the beginning.
            if (round.storeBefore && !prepare(round.storeBefore, environment))
                return false;
            // A fresh copy per round keeps the library folder of one round out of the next. The
            // dynamic loader reads LD_LIBRARY_PATH when a process starts, so it has to be in the
            // child's environment, where it replaces any inherited value.
            QProcessEnvironment childEnvironment = environment;
            if (!round.libraries.empty())
                childEnvironment.insert(QStringLiteral("LD_LIBRARY_PATH"), QString::fromStdString(round.libraries));
            const auto figures = runChild(round.program, round.arguments, childEnvironment, 60000);
            // One failed start gives up the whole table, so every median printed below rests on
            // the full number of runs.
            if (!figures)
                return false;
            for (const auto &[name, value] : *figures)
                taken[round.label()][name].push_back(value);
        }
    }
    // The last round is always a home start, which leaves its token stored; this clears it before
    // the quiet measurements begin.
    prepare("clear-token", environment);

    // Prints one row: both floors, the run named by `measured`, and its median divided by each
    // floor's. Medians of 300 for the app, 100 for the empty window and 150 for the fair floor
    // give 3.00x and 2.00x. A figure that no child printed comes out as an empty list, and so as
    // zeros.
    auto show = [&](const char *label, const char *figure, const char *unit, const std::string &measured) {
        const Spread emptyFloor = spreadOf(taken["empty window"][figure]);
        const Spread fairFloor = spreadOf(taken["fair floor"][figure]);
        const Spread app = spreadOf(taken[measured][figure]);
        std::printf("  %-22s empty window %7.1f (%.1f-%.1f) %s | fair floor %7.1f (%.1f-%.1f) | %s %7.1f "
                    "(%.1f-%.1f) | ratio %.2fx empty, %.2fx fair\n",
            label, emptyFloor.median, emptyFloor.low, emptyFloor.high, unit, fairFloor.median, fairFloor.low,
            fairFloor.high, measured.c_str(), app.median, app.low, app.high, app.median / emptyFloor.median,
            app.median / fairFloor.median);
    };
    std::printf("  medians of %d alternating starts, (lowest-highest)\n", runs);
    show("first frame", "first_frame_at", "ms", "login screen");
    show("CPU to first frame", "first_frame_cpu_ms", "ms", "login screen");
    show("first frame", "first_frame_at", "ms", "home screen");
    show("resident memory", "rss_mib", "MiB", "home screen");
    show("private dirty memory", "private_dirty_mib", "MiB", "home screen");
    for (const std::string &label : labels) {
        std::printf("  with the libraries of %s:\n", label.c_str());
        // The text before the folder is the child mode, not the screen name used above, because
        // label() builds its key from the first argument.
        show("first frame", "first_frame_at", "ms", "login, " + label);
        show("CPU to first frame", "first_frame_cpu_ms", "ms", "login, " + label);
        show("resident memory", "rss_mib", "MiB", "home, " + label);
        show("private dirty memory", "private_dirty_mib", "MiB", "home, " + label);
    }
    // Piped output is buffered while the children's errors go straight through, so flushing here
    // keeps the two roughly in order.
    std::fflush(stdout);
    return true;
}

// Measures the timers' floor first, as the idle and tray figures are given as multiples of it. The
// idle runs need the console up and the tray run needs it away, so the order of the steps matters;
// the console is started again at the end.
void quietFigures(const QProcessEnvironment &environment, BenchConsole &console, int seconds, const QStringList &others)
{
    // The child gets its measuring time plus 90 seconds for starting and stopping: 60 seconds make
    // a limit of 150000 ms.
    const int timeout = (seconds + 90) * 1000;
    // What waking the UI thread for the two polls costs on this machine, doing nothing.
    const auto floor = runChild(QStringLiteral(VANTREL_BENCH_FAIR_FLOOR_EXE),
        { QStringLiteral("quiet"), QString::number(seconds) }, environment, timeout);
    // Stays 0 when the floor run failed. The rows below then print 0.0x as their multiple and do
    // not divide by it.
    const double floorCpu = floor ? floor->at("floor_cpu_percent") : 0;
    if (floor)
        std::printf("  fair floor with the two poll timers (1 s, 2 s) doing nothing, %d s: %.4f %% of one core, UI "
                    "thread woken %.2f times/s\n",
            seconds, floorCpu, floor->at("floor_ui_wakeups_per_s"));
    // Without a console there is nothing to connect to, so the run is skipped and reported as
    // missing.
    const auto idle = console.running()
        ? runChild(self(), { QStringLiteral("idle"), QString::number(seconds) }, environment, timeout)
        : std::nullopt;
    if (idle)
        std::printf("  connected, idle, home screen, %d s: %.4f %% of one core (goal <= 0.05; %.1fx the timers' "
                    "floor), UI thread woken %.2f times/s, %.0f frames drawn\n",
            seconds, idle->at("idle_cpu_percent"), floorCpu > 0 ? idle->at("idle_cpu_percent") / floorCpu : 0,
            idle->at("idle_ui_wakeups_per_s"), idle->at("idle_frames"));
    else
        std::printf("  connected, idle: no run (could the development console serve %s?)\n",
            qUtf8Printable(BuildSettings::consoleBaseUrl()));
    // The other libraries are measured for the idle case only, each with its own copy of the
    // environment. A run that fails simply prints no row.
    for (const QString &other : others) {
        QProcessEnvironment withOtherCore = environment;
        withOtherCore.insert(QStringLiteral("LD_LIBRARY_PATH"), other);
        if (const auto otherRun
            = runChild(self(), { QStringLiteral("idle"), QString::number(seconds) }, withOtherCore, timeout))
            std::printf("  connected, idle, with the libraries of %s: %.4f %% of one core, UI thread woken %.2f "
                        "times/s\n",
                qUtf8Printable(other), otherRun->at("idle_cpu_percent"), otherRun->at("idle_ui_wakeups_per_s"));
    }
    // The console taken away: the agent keeps trying while the window sits in the tray.
    console.stop();
    // Stays empty both when the token could not be stored and when the child failed; both print
    // the same message.
    std::optional<Figures> tray;
    if (prepare("store-token", environment))
        tray = runChild(self(), { QStringLiteral("tray"), QString::number(seconds) }, environment, timeout);
    // Clears the token whether or not the run worked, so that a failed run does not leave it
    // behind for later children.
    prepare("clear-token", environment);
    // The figures count as "connecting" only if the agent was running and had not connected.
    // Otherwise the row is still printed, but with a mark at its end, since a stopped agent would
    // look cheap for the wrong reason.
    if (tray)
        std::printf("  hidden in the tray, connecting (console unreachable), %d s: %.4f %% of one core (goal <= "
                    "0.05; %.1fx the timers' floor), UI thread woken %.2f times/s, %.0f frames drawn (goal 0)%s\n",
            seconds, tray->at("tray_cpu_percent"), floorCpu > 0 ? tray->at("tray_cpu_percent") / floorCpu : 0,
            tray->at("tray_ui_wakeups_per_s"), tray->at("tray_frames"),
            tray->at("tray_running") > 0 && tray->at("tray_connected") == 0 ? "" : " [agent not connecting!]");
    else
        std::printf("  hidden in the tray, connecting: a run failed\n");
    // drive uses one console for all backends, so the next pass needs it up again for its idle
    // run.
    console.start();
    std::fflush(stdout);
}

// Starts from the caller's environment but drops both renderer variables first, so the shell's own
// settings cannot decide what is measured. A leftover QT_QUICK_BACKEND=software would also keep
// the OpenGL choice from taking effect.
QProcessEnvironment backendEnvironment(bool opengl)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
    if (opengl)
        environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    else
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return environment;
}

// One reading from the soak child, with t in seconds. soak also uses it to hold the peaks of a
// cycle, where `connected` is left unset.
struct Sample {
    double t = 0;
    double rssKiB = 0;
    double dirtyKiB = 0;
    double fds = 0;
    double threads = 0;
    bool connected = false;
};

// Turns a line such as "sample t=12 rss_kib=81920 fds=40" into a Sample; other lines give nullopt.
// Fields are found by name, so their order is free, and a missing one reads as 0.
std::optional<Sample> parseSample(const QByteArray &line)
{
    if (!line.startsWith("sample "))
        return std::nullopt;
    std::map<QByteArray, double> values;
    for (const QByteArray &pair : line.mid(7).trimmed().split(' '))
        values[pair.left(pair.indexOf('='))] = pair.mid(pair.indexOf('=') + 1).toDouble();
    return Sample { values["t"], values["rss_kib"], values["private_dirty_kib"], values["fds"], values["threads"],
        values["connected"] > 0 };
}

// An hour (or `seconds`) connected, the console taken away for a third of every
// cycle and brought back; every sample printed, then each cycle's peaks.
int soak(int seconds, int cycle)
{
    BenchConsole console;
    if (!console.start()) {
        std::printf("soak: the development console did not start\n");
        return 1;
    }
    const QProcessEnvironment environment = backendEnvironment(false);
    prepare("clear-token", environment);
    // Six samples per cycle, but at least 1 and at most 10 seconds apart: a cycle of 300 gives 50,
    // cut to 10; a cycle of 12 gives 2; a cycle of 3 gives 0, raised to 1.
    const int period = std::max(1, std::min(10, cycle / 6));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::vector<Sample> samples;
    // Output arrives in arbitrary pieces, so the start of an unfinished line waits here until its
    // newline comes.
    QByteArray pending;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
        pending += child.readAllStandardOutput();
        // Handles every complete line and then removes it with its newline; indexOf returns -1
        // when only an unfinished tail is left.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end);
            // The console state is added when the line is read, so each printed sample shows which
            // phase it fell in.
            std::printf("  %s console=%s\n", line.constData(), console.running() ? "up" : "away");
            std::fflush(stdout);
            if (const auto sample = parseSample(line))
                samples.push_back(*sample);
        }
    });
    std::printf("soak: %d s connected, the console away for the first %d s of every %d s after the first cycle, a "
                "sample every %d s\n",
        seconds, cycle / 3, cycle, period);
    // The child is told only how often to sample, not for how long. The parent's clock decides
    // when it ends, so a child that stops by itself counts as a failure.
    child.start(self(), { QStringLiteral("soak"), QString::number(period) });
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    QEventLoop loop;
    // Runs four times a second inside the event loop, which also delivers the child's output. It
    // ends the loop when the time is up or the child has gone.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 elapsed = clock.elapsed() / 1000;
        if (elapsed >= seconds || child.state() == QProcess::NotRunning) {
            loop.quit();
            return;
        }
        // With a cycle of 300 the console stays up for seconds 0 to 299, is away for 300 to 399,
        // up for 400 to 599 and away again from 600.
        const bool away = elapsed >= cycle && elapsed % cycle < cycle / 3;
        // Acts only when the wanted state differs from the present one, so a tick within a phase
        // does nothing. If the console is still not running after a start, the next tick tries
        // again.
        if (away && console.running())
            console.stop();
        else if (!away && !console.running())
            console.start();
    });
    tick.start(250);
    loop.exec();
    // Must be read before kill(), after which the child is not running in any case.
    const bool crashed = child.state() == QProcess::NotRunning;
    child.kill();
    // Waits until the child is gone, as the output handler writes to locals of this function and
    // the token is cleared next.
    child.waitForFinished();
    prepare("clear-token", environment);

    // Descriptors and threads come and go with the console (a kept connection, the
    // network's helper threads), so each cycle is judged by its peak: the peaks of
    // the last cycle against those of the first after start-up's own.
    std::map<int, Sample> peaks;
    for (const Sample &sample : samples) {
        // Whole-number division gives the cycle: t = 650 with a cycle of 300 falls in cycle 2. A
        // new entry starts at zero, so the first sample sets every peak.
        Sample &peak = peaks[int(sample.t) / cycle];
        peak.t = sample.t;
        peak.rssKiB = std::max(peak.rssKiB, sample.rssKiB);
        peak.dirtyKiB = std::max(peak.dirtyKiB, sample.dirtyKiB);
        peak.fds = std::max(peak.fds, sample.fds);
        peak.threads = std::max(peak.threads, sample.threads);
    }
    // Cycle 0 holds the start-up and never loses the console, so it is no fair base for the later
    // ones.
    peaks.erase(0);
    // With only two cycles left both are kept, as the comparison needs a first and a last.
    if (peaks.size() > 2)
        peaks.erase(std::prev(peaks.end())); // a cycle the end cut short
    // An early end fails the soak even if enough cycles were recorded.
    if (crashed || peaks.size() < 2) {
        std::printf(
            "soak: %s\n", crashed ? "the app ended early" : "too short to compare (run for three cycles or more)");
        return 1;
    }
    std::printf("soak: peaks per cycle (resident KiB, private dirty KiB, descriptors, threads):\n");
    for (const auto &[index, peak] : peaks)
        std::printf("  cycle %d: %.0f %.0f %.0f %.0f\n", index, peak.rssKiB, peak.dirtyKiB, peak.fds, peak.threads);
    // Both refer to entries of `peaks`, which must not be changed from here on.
    const Sample &first = peaks.begin()->second;
    const Sample &last = std::prev(peaks.end())->second;
    bool flat = true;
    auto show = [&](const char *name, double from, double to) {
        // 50000 growing to 50400 is +0.80 % and passes; 40 descriptors growing to 41 is +2.50 %
        // and fails. A fall is negative and passes, and a base of 0 counts as no growth.
        const double grown = from > 0 ? (to - from) * 100.0 / from : 0;
        // Collects the verdict over all the calls below, so `flat` is final only after the last of
        // them.
        flat = flat && grown <= 1.0;
        std::printf("  %-22s %9.0f -> %9.0f: %+.2f %% (goal <= 1 %%)\n", name, from, to, grown);
    };
    std::printf("soak figures, the peak of cycle %d against the peak of cycle %d:\n", peaks.rbegin()->first,
        peaks.begin()->first);
    show("resident memory KiB", first.rssKiB, last.rssKiB);
    show("private dirty KiB", first.dirtyKiB, last.dirtyKiB);
    show("open descriptors", first.fds, last.fds);
    show("threads", first.threads, last.threads);
    std::printf("soak: %s\n", flat ? "flat" : "GROWING");
    return flat ? 0 : 1;
}

int drive()
{
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Alternating starts per figure."),
        QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption quiet(QStringLiteral("quiet-seconds"),
        QStringLiteral("Length of the idle and tray measurements."), QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption opengl(QStringLiteral("opengl"),
        QStringLiteral("Also measure Qt's OpenGL backend (Mesa's rasterizer without a GPU)."));
    const QCommandLineOption soakOption(QStringLiteral("soak"), QStringLiteral("Run the soak instead (not in CI)."));
    const QCommandLineOption soakSeconds(QStringLiteral("soak-seconds"), QStringLiteral("Length of the soak."),
        QStringLiteral("s"), QStringLiteral("3600"));
    const QCommandLineOption soakCycle(QStringLiteral("soak-cycle"),
        QStringLiteral("The console is away for a third of every cycle."), QStringLiteral("s"), QStringLiteral("300"));
    const QCommandLineOption otherCore(QStringLiteral("other-core"),
        QStringLiteral("Also start the app with the libraries of this folder found first (repeatable)."),
        QStringLiteral("folder"));
    options.addOptions({ runs, quiet, opengl, soakOption, soakSeconds, soakCycle, otherCore });
    // Handles --help and unknown options itself by printing a message and ending the process.
    options.process(*QCoreApplication::instance());
    // At least 3 seconds, so that a third of the cycle is at least one whole second and the
    // divisions by the cycle never meet a zero. Text that is no number reads as 0 and ends up as
    // 3.
    if (options.isSet(soakOption))
        return soak(options.value(soakSeconds).toInt(), std::max(3, options.value(soakCycle).toInt()));

    BenchConsole console;
    // Not fatal: the start figures are still taken, and quietFigures leaves out the runs that need
    // the console.
    if (!console.start())
        std::printf("the development console did not start on %s\n", qUtf8Printable(BuildSettings::consoleBaseUrl()));
    // The software renderer is always measured, and first; --opengl adds a second full pass.
    std::vector<bool> backends { false };
    if (options.isSet(opengl))
        backends.push_back(true);
    int status = 0;
    for (const bool gl : backends) {
        std::printf("%s\n",
            gl ? "OpenGL (QSG_RHI_BACKEND=opengl; Mesa llvmpipe without a GPU)"
               : "software renderer (the launcher's choice on Linux)");
        const QProcessEnvironment environment = backendEnvironment(gl);
        // At least one run, also for 0 or text that is no number. A failed start sets the exit
        // status to 1, but the quiet figures and the next backend still follow.
        if (!startFigures(environment, std::max(1, options.value(runs).toInt()), options.values(otherCore))) {
            std::printf("  a start failed\n");
            status = 1;
        }
        quietFigures(environment, console, std::max(1, options.value(quiet).toInt()), options.values(otherCore));
        std::printf("\n");
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // No argument or a leading "--" means the driver; anything else is the name of a child mode.
    // Only the driver gets a QCoreApplication here, since a process can hold just one application
    // object.
    if (mode.isEmpty() || mode.startsWith(u"--")) {
        QCoreApplication app(argc, argv);
        return drive();
    }
    // A length in seconds for the quiet modes, but the time between samples when soak starts its
    // child.
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 60;
    return BenchChild::run(mode, seconds, argc, argv);
}
