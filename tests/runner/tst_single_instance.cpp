// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

// One copy per user: a later launch is refused, reaches the running copy to raise
// its window, and a lock or socket left by a copy that ended blocks nobody.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    // A later launch runs in its own thread, as it would in its own process: its
    // blocking wait for the answer needs this thread's event loop to serve it.
    static std::future<bool> launchAgain(const QString &folder)
    {
        return std::async(std::launch::async, [folder] {
            SingleInstance later(folder);
            return !later.claim() && later.activateRunning(10000);
        });
    }

    static bool finished(std::future<bool> &launch) { return launch.wait_for(0s) == std::future_status::ready; }

private Q_SLOTS:
    void secondLaunchIsRefusedAndRaisesTheFirst()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);

        auto second = launchAgain(folder.path());
        QVERIFY(raised.wait());
        QTRY_VERIFY(finished(second));
        QVERIFY(second.get());
        QCOMPARE(raised.size(), 1);
    }

    // The lock is held for the life of the app, which may be days.
    void oldLockOfARunningCopyStillHolds()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QFile lock(folder.filePath(QStringLiteral("vantrel.lock")));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        lock.close();

        SingleInstance second(folder.path());
        QVERIFY(!second.claim());
    }

    // A copy that crashed leaves its lock and its socket file behind.
    void leftoversOfAnEndedCopyAreTakenOver()
    {
        QTemporaryDir folder;
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QFile lock(folder.filePath(QStringLiteral("vantrel.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\ntst_single_instance\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        lock.close();
        QFile socket(folder.filePath(QStringLiteral("vantrel.socket")));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QVERIFY(first._server.isListening());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        auto second = launchAgain(folder.path());
        QVERIFY(raised.wait());
        QTRY_VERIFY(finished(second));
        QVERIFY(second.get());
    }

    // A running copy that does not answer (still starting, or hung) costs the later
    // launch its deadline, never a second agent.
    void unansweredRequestGivesUp()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        first._server.close();

        SingleInstance second(folder.path());
        QVERIFY(!second.claim());
        QVERIFY(!second.activateRunning(200));
    }

    void strangerOnTheSocketRaisesNothing()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        QLocalSocket stranger;
        stranger.connectToServer(folder.filePath(QStringLiteral("vantrel.socket")));
        QVERIFY(stranger.waitForConnected());
        stranger.write("open sesame\n");
        QVERIFY(stranger.waitForBytesWritten());
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
