// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/logo_painter.h"

#include "logo/child_limits.h"
#include "logo/logo_frame.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

namespace {

#if defined(Q_OS_WIN)
const QString executable = QStringLiteral("vantrel-logo-painter.exe");
#else
const QString executable = QStringLiteral("vantrel-logo-painter");
#endif

// The folder of the library this code is in: the launcher sits elsewhere (bin),
// and tests link the library from their own folders.
QString ownFolder()
{
#if defined(Q_OS_LINUX)
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void *>(&LogoPainter::program), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

}

namespace LogoPainter {

QString program()
{
    return ownFolder() + u'/' + executable;
}

QCoro::Task<QImage> paint(QByteArray bytes, QSize box, std::chrono::milliseconds deadline)
{
    if (box.isEmpty() || box.width() > LogoFrame::maxSide || box.height() > LogoFrame::maxSide)
        co_return QImage();
    QProcess process;
    process.setProgram(program());
    process.setArguments({ QString::number(box.width()), QString::number(box.height()) });
    process.setStandardErrorFile(QProcess::nullDevice());
    ChildLimits::apply(process);

    // Read as it comes, and never more than the largest frame that fits.
    QByteArray frame;
    bool overflowed = false;
    const qsizetype cap = LogoFrame::maxBytes(box);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
        frame += process.read(cap + 1 - frame.size());
        if (frame.size() > cap) {
            overflowed = true;
            process.kill();
        }
    });
    // The wall clock, from the start: past it the painter is killed, whatever it does.
    const QDeadlineTimer wallClock(deadline);
    const auto left = [&] { return std::chrono::milliseconds(qMax<qint64>(1, wallClock.remainingTime())); };
    process.start();
    const bool started = co_await qCoro(process).waitForStarted(left()) && ChildLimits::hold(process);
    if (started) {
        process.write(bytes);
        process.closeWriteChannel();
        co_await qCoro(process).waitForFinished(left());
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // SIGKILL cannot be ignored: this ends at once, and the process is reaped.
        co_await qCoro(process).waitForFinished(deadline);
        co_return QImage();
    }
    frame += process.read(cap + 1 - frame.size());
    if (overflowed || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return QImage();
    co_return LogoFrame::decode(frame, box);
}

}
