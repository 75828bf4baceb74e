// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "hostile_pictures.h"
#include "tick_gaps.h"
#include "watched_path.h"

#include "logo/child_limits.h"
#include "logo/logo_painter.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <chrono>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;
using HostilePictures::svgAround;

namespace {

const QSize box(64, 64);

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12
        && qAbs(a.alpha() - b.alpha()) < 12;
}

// Keeps Qt's renderer busy for half a minute: 250 uses of 250 uses of 250 rectangles.
QByteArray runaway()
{
    return HostilePictures::svgUseFanOut(250, 3);
}

QByteArray encoded(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x25, 0x63, 0xEB));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage paint(const QByteArray &bytes, std::chrono::milliseconds deadline = ChildLimits::wallClock)
{
    return awaitTask(LogoPainter::paint(bytes, box, deadline), 60000);
}

// A line of /proc/<pid>/<file> that starts with `key`.
QByteArray procLine(qint64 pid, const char *file, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.simplified();
    }
    return {};
}

// A painter this process started, once it has shut itself in.
std::optional<qint64> runningPainter()
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || procLine(pid, "status", "PPid:") != "PPid: " + QByteArray::number(getpid()))
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(u"vantrel-logo-painter")
            && procLine(pid, "status", "Seccomp:") == "Seccomp: 2")
            return pid;
    }
    return std::nullopt;
}

}

// The painter really started for each picture, as the app starts it: what it
// draws, what it cannot reach, and how a runaway one ends.
class TestLogoPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(LogoPainter::program()).isExecutable(), qPrintable(LogoPainter::program()));
    }

    void drawsFittedToTheBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");
        const QColor blue(0x25, 0x63, 0xEB);
        QTest::newRow("png, proportions kept") << encoded(32, 16, "png") << QSize(64, 32) << blue;
        QTest::newRow("jpeg") << encoded(16, 16, "jpeg") << QSize(64, 64) << blue;
        QTest::newRow("svg by its view box")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 20\"><rect width=\"10\" "
                          "height=\"20\" fill=\"#2563EB\"/></svg>")
            << QSize(32, 64) << blue;
    }
    void drawsFittedToTheBox()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        const QImage picture = paint(bytes);
        QCOMPARE(picture.size(), size);
        QVERIFY2(near(picture.pixelColor(size.width() / 2, size.height() / 2), colour),
            qPrintable(picture.pixelColor(size.width() / 2, size.height() / 2).name(QColor::HexArgb)));
    }

    void nothingForWhatIsNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a picture");
        QTest::newRow("png cut short") << HostilePictures::flatPng(8, 0xFF2563EB).left(40);
        QTest::newRow("svg of no size") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\"/>");
        QTest::newRow("svg of a size that is no number")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 NaN 1e400\"/>");
        QTest::newRow("longer than a logo is") << QByteArray(1024 * 1024 + 1, ' ');
    }
    void nothingForWhatIsNoPicture()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(paint(bytes).isNull());
    }

    // The walk is not asked here: the painter meets an SVG that names a local file,
    // draws what it can, and the file stays shut.
    void filesStayShut_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("picture") << false;
        QTest::newRow("FIFO") << true;
    }
    void filesStayShut()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        WatchedPath file(
            dir.filePath(QStringLiteral("logo.png")), fifo ? WatchedPath::Kind::Fifo : WatchedPath::Kind::Png);
        const QImage picture = paint(svgAround("<rect width=\"8\" height=\"8\" fill=\"#2563EB\"/><image xlink:href=\""
            + QFile::encodeName(file.path()) + "\" width=\"8\" height=\"8\"/>"));
        QCOMPARE(file.whyOpened(), QString());
        QVERIFY(!picture.isNull());
        QVERIFY2(
            near(picture.pixelColor(32, 32), QColor(0x25, 0x63, 0xEB)), qPrintable(picture.pixelColor(32, 32).name()));
    }

    // A picture that keeps a renderer busy for many seconds ends by the processor
    // limit while the app's own deadline is far, and by that deadline when it is near.
    void runawayEnds_data()
    {
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<int>("endsWithinMs");
        QTest::newRow("processor time") << 60000 << 5000;
        QTest::newRow("wall clock") << 400 << 1500;
    }
    void runawayEnds()
    {
        QFETCH(int, deadlineMs);
        QFETCH(int, endsWithinMs);
        const TickGaps ticks;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(paint(runaway(), std::chrono::milliseconds(deadlineMs)).isNull());
        QVERIFY2(clock.elapsed() < endsWithinMs, qPrintable(QString::number(clock.elapsed())));
        // All the while the app's own thread went on.
        QVERIFY2(ticks.longestMs() < TickGaps::responsiveMs(300), qPrintable(QString::number(ticks.longestMs())));
    }

    // What the kernel says of a painter at work: the limits, hard as soft; no file
    // or socket open but its pipes, though the app had a file open to inherit; no
    // way to gain privileges; a seccomp filter.
    void painterIsHeld()
    {
        QTemporaryFile kept;
        QVERIFY(kept.open());
        const int inheritable = ::open(QFile::encodeName(kept.fileName()).constData(), O_RDONLY);
        QVERIFY(inheritable >= 0);
        const auto closeIt = qScopeGuard([&] { ::close(inheritable); });
        auto running = LogoPainter::paint(runaway(), box, 10s);
        std::optional<qint64> pid;
        QTRY_VERIFY_WITH_TIMEOUT((pid = runningPainter()).has_value(), 5000);
        const QByteArray addressSpace = QByteArray::number(ChildLimits::addressSpaceBytes);
#if !defined(__SANITIZE_ADDRESS__)
        QCOMPARE(procLine(*pid, "limits", "Max address space"),
            "Max address space " + addressSpace + " " + addressSpace + " bytes");
#endif
        QCOMPARE(procLine(*pid, "limits", "Max cpu time"), QByteArray("Max cpu time 2 3 seconds"));
        QCOMPARE(procLine(*pid, "limits", "Max core file size"), QByteArray("Max core file size 0 0 bytes"));
        QCOMPARE(procLine(*pid, "status", "NoNewPrivs:"), QByteArray("NoNewPrivs: 1"));
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(*pid));
        for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System)) {
            char link[256] = {};
            const ssize_t length
                = ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), link, sizeof link - 1);
            const QString target = QString::fromLocal8Bit(link, qMax<ssize_t>(0, length));
            // Its own event notifiers are fine; what came from the app or the disk is not.
            if (fd.toInt() > 2)
                QVERIFY2(target.isEmpty() || target.startsWith(u"anon_inode:"), qPrintable(fd + u' ' + target));
        }
        QVERIFY(awaitTask(std::move(running), 15000).isNull());
    }
};

QTEST_MAIN(TestLogoPainter)
#include "tst_logo_painter.moc"
