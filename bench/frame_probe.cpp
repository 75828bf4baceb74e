// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "frame_probe.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <map>
#include <utility>

namespace FrameProbe {
namespace {

// The value of the first line of a /proc file that starts with `key`, in its own unit.
double procField(const QString &path, const QByteArray &key)
{
    // A file that cannot be opened gives 0, the same as a missing key, so callers cannot tell
    // either from a real zero.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The match is at the line's start, so "voluntary_ctxt_switches:" does not pick up the
        // "nonvoluntary" line. From "VmRSS:   20480 kB" the key is cut, the rest trimmed, and the
        // part before the space gives 20480.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Nanoseconds each thread has run (schedstat's first field), by thread id, with its name.
std::map<QString, std::pair<QString, double>> threadRunTimes()
{
    std::map<QString, std::pair<QString, double>> times;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task) + QStringLiteral("/comm"));
        QFile schedstat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        // A thread that ends between the listing and these reads is left out.
        if (name.open(QIODevice::ReadOnly) && schedstat.open(QIODevice::ReadOnly))
            times[task]
                = { QString::fromUtf8(name.readAll().trimmed()), schedstat.readAll().split(' ').value(0).toDouble() };
    }
    return times;
}

} // namespace

double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are joined as milliseconds: 12 s and 345678900 ns give 12345.6789.
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double residentMiB()
{
    // The kernel gives this field in kB, so 20480 becomes 20 MiB.
    return procField(QStringLiteral("/proc/self/status"), "VmRSS:") / 1024.0;
}

double privateDirtyMiB()
{
    return procField(QStringLiteral("/proc/self/smaps_rollup"), "Private_Dirty:") / 1024.0;
}

double cpuSeconds()
{
    timespec used {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

int threads()
{
    return int(procField(QStringLiteral("/proc/self/status"), "Threads:"));
}

long uiThreadWakeups()
{
    // The main thread's id is the process's; its own status counts its own switches.
    return long(procField(QStringLiteral("/proc/self/task/%1/status").arg(QCoreApplication::applicationPid()),
        "voluntary_ctxt_switches:"));
}

void reportFirstFrame(QQuickWindow *window, std::function<bool()> shows)
{
    // The handler has to disconnect itself, but its connection exists only once connect() has
    // returned. The shared holder is captured first and filled afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        // Frames swapped before the wanted content shows are passed over, and the handler stays
        // connected for the next one.
        if (!shows())
            return;
        // Makes the report happen once; later frames would otherwise print it again and start
        // further timers that quit.
        QObject::disconnect(*connection);
        // CPU time too: on a shared machine the wall clock waits for other work,
        // the process's own CPU time much less so.
        std::printf("first_frame_at=%.3f\nfirst_frame_cpu_ms=%.1f\n", monotonicMs(), cpuSeconds() * 1000.0);
        // Sends the lines on at once, even where standard output is a pipe and would be buffered.
        std::fflush(stdout);
        QTimer::singleShot(1000, window, [] {
            std::printf("rss_mib=%.2f\nprivate_dirty_mib=%.2f\n", residentMiB(), privateDirtyMiB());
            // For the profile: every mapping, to see what the memory is made of.
            if (const QString dump = qEnvironmentVariable("VANTREL_BENCH_SMAPS"); !dump.isEmpty()) {
                QFile smaps(QStringLiteral("/proc/self/smaps"));
                QFile copy(dump);
                if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
                    copy.write(smaps.readAll());
                // The thread names go to a second file beside the dump, one per line, as each comm
                // file ends with a newline.
                QFile threadNames(dump + QStringLiteral(".threads"));
                if (threadNames.open(QIODevice::WriteOnly)) {
                    const QDir tasks(QStringLiteral("/proc/self/task"));
                    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
                        if (comm.open(QIODevice::ReadOnly))
                            threadNames.write(comm.readAll());
                    }
                }
            }
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
}

// Returns at once; the work happens in two nested timers tied to the window, so it needs a running
// event loop. The prefix is kept as a bare pointer and must outlive both delays, as a string
// literal does. `seconds` is a divisor and must be above zero.
void reportQuiet(QQuickWindow *window, int settle, int seconds, const char *prefix, std::function<void()> done)
{
    QTimer::singleShot(settle * 1000, window, [=] {
        // Shared between the frame handler and the closing timer, because this lambda has returned
        // long before the second timer fires.
        auto frames = std::make_shared<int>(0);
        const auto counting = QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; });
        // The starting values are taken only after the settling time, so start-up work does not
        // count.
        const double cpuBefore = cpuSeconds();
        const long wakeupsBefore = uiThreadWakeups();
        const auto threadsBefore = threadRunTimes();
        QTimer::singleShot(seconds * 1000, window, [=] {
            // Both totals are read before the walk over the threads and the printing, which keeps
            // the cost of those out of them.
            const double cpu = cpuSeconds() - cpuBefore;
            const long wakeups = uiThreadWakeups() - wakeupsBefore;
            // Which thread spent it, on standard error so the driver shows it as it is.
            QString perThread;
            for (const auto &[task, run] : threadRunTimes()) {
                const auto before = threadsBefore.find(task);
                // A thread that started during the stretch counts from zero. One that went from
                // 12500000 to 15000000 ns shows 2.50 ms. A thread that ended meanwhile is not
                // listed, though its time is in the process total.
                const double ms = (run.second - (before == threadsBefore.end() ? 0 : before->second.second)) / 1e6;
                // Leaves out threads that did next to nothing, under a twentieth of a millisecond.
                if (ms >= 0.05)
                    perThread += QStringLiteral(" %1 %2 ms;").arg(run.first).arg(ms, 0, 'f', 2);
            }
            std::fprintf(stderr, "    %s, CPU by thread over %d s:%s\n", prefix, seconds, qPrintable(perThread));
            QObject::disconnect(counting);
            // CPU of 0.06 s over 60 s prints 0.1000 percent, and 90 wakeups print 1.50 per second.
            // The share is of one core, so several busy threads can pass 100.
            std::printf("%s_cpu_percent=%.4f\n%s_ui_wakeups_per_s=%.2f\n%s_frames=%d\n", prefix, cpu * 100.0 / seconds,
                prefix, double(wakeups) / seconds, prefix, *frames);
            std::fflush(stdout);
            // Comes last, after the flush, because a callback may quit the application.
            done();
        });
    });
}

} // namespace FrameProbe
