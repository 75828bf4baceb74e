// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QProcess>
#include <QTemporaryDir>

// The development console at the build's console URL, with the bench's account;
// it can be taken away and brought back with the same accounts and tokens.
class BenchConsole
{
public:
    BenchConsole() = default;
    ~BenchConsole();
    BenchConsole(const BenchConsole &) = delete;
    BenchConsole &operator=(const BenchConsole &) = delete;

    bool start();
    void stop();
    bool running() const { return _console.state() != QProcess::NotRunning; }

private:
    QTemporaryDir _data;
    QProcess _console;
};
