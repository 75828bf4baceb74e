// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report, plus the real time per iteration of every benchmark of the run,
// so that ratios can be printed from that same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter()
        : benchmark::ConsoleReporter(OO_Tabular)
    { }
    void ReportRuns(const std::vector<Run> &runs) override;

    // Nanoseconds per iteration; 0 when the benchmark did not run (filtered out).
    double nanoseconds(const std::string &name) const;

private:
    std::map<std::string, double> _nanoseconds;
};
