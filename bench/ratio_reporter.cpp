// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "ratio_reporter.h"

// Keeps the real time of iteration runs that had no error, in nanoseconds by benchmark name, then
// passes all runs on to the console report. 2.5 ms becomes 2.5 / 1e3 * 1e9 = 2500000.
void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            _nanoseconds[run.benchmark_name()]
                = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::nanoseconds(const std::string &name) const
{
    const auto found = _nanoseconds.find(name);
    return found == _nanoseconds.end() ? 0.0 : found->second;
}
