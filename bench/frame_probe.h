// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>

class QQuickWindow;

// What a child process of bench_startup reports about itself, one `name=value`
// line each on standard output, read by the driver.
namespace FrameProbe {

// Milliseconds on the system's monotonic clock, which parent and child share.
double monotonicMs();
// Resident set (VmRSS) of this process.
double residentMiB();
// Sum of Private_Dirty over every mapping (smaps_rollup): what this process alone
// costs the machine, shared libraries' clean pages left out.
double privateDirtyMiB();
// CPU time of every thread of this process, to the nanosecond (a clock tick of
// /proc/self/stat is 10 ms, a third of what a quiet minute may cost).
double cpuSeconds();
// Open file descriptors and threads of this process.
int openDescriptors();
int threads();
// Times the UI thread (the main thread) went to sleep and was woken since it started.
long uiThreadWakeups();

// Prints `first_frame_at` and `first_frame_cpu_ms` (this process's CPU time so
// far) at the first frame swapped while `shows()` holds, then,
// once the window has settled for a second, `rss_mib` and `private_dirty_mib`,
// and quits the application.
void reportFirstFrame(QQuickWindow *window, std::function<bool()> shows);

// Measures `seconds` of quiet after `settle` seconds: CPU of the whole process, the
// UI thread's wakeups and the frames drawn; prints `<prefix>_cpu_percent`,
// `<prefix>_ui_wakeups_per_s` and `<prefix>_frames`, then calls `done`.
void reportQuiet(QQuickWindow *window, int settle, int seconds, const char *prefix, std::function<void()> done);

} // namespace FrameProbe
