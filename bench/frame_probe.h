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
// User plus system time of this process (utime + stime of /proc/self/stat).
double cpuSeconds();

// Prints `first_frame_at` at the first frame swapped while `shows()` holds, then
// `rss_mib` once the window has settled for a second, and quits the application.
void reportFirstFrame(QQuickWindow *window, std::function<bool()> shows);

} // namespace FrameProbe
