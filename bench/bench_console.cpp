// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "bench_console.h"

#include "bench_child.h"

#include "common/build_settings.h"

#include <QUrl>

// Ends the process and waits for it while _data still exists, since the console keeps its data in
// that directory and the member's destructor removes it.
BenchConsole::~BenchConsole()
{
    stop();
}

bool BenchConsole::start()
{
    const QUrl url(BuildSettings::consoleBaseUrl());
    _console.setProcessChannelMode(QProcess::MergedChannels);
    _console.start(QStringLiteral(VANTREL_DEV_CONSOLE_EXE),
        { QStringLiteral("--listen"), url.host() + u':' + QString::number(url.port()), QStringLiteral("--data"),
            _data.path(), QStringLiteral("--demo-account"), BenchChild::email + u':' + BenchChild::password });
    QByteArray output;
    while (!output.contains("listening on")) {
        // The ten seconds limit each wait for more output, not the whole start. A process that
        // fails to start or exits early also ends here.
        if (!_console.waitForReadyRead(10000))
            return false;
        // Appending lets the phrase be found even when it arrives split over two reads.
        output += _console.readAll();
    }
    // Its log must not fill a pipe nobody empties, over an hour's soak.
    QObject::connect(&_console, &QProcess::readyRead, &_console, [this] { _console.readAll(); });
    return true;
}

void BenchConsole::stop()
{
    if (_console.state() == QProcess::NotRunning)
        return;
    _console.kill();
    _console.waitForFinished();
    // Without this, a second start() would have the old handler empty the output before its loop
    // could see "listening on".
    QObject::disconnect(&_console, &QProcess::readyRead, nullptr, nullptr);
}
