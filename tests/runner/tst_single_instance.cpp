// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "activation_request.h"
#include "single_instance.h"
#include "window_raiser.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <future>
#include <memory>

#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;

// One copy per user: a later launch is refused, reaches the running copy to raise
// its window, and a lock or socket left by a copy that ended blocks nobody.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    // A later launch runs in its own thread, as it would in its own process: its
    // blocking wait for the answer needs this thread's event loop to serve it.
    static std::future<bool> launchAgain(const QString &folder, const QByteArray &token = {})
    {
        return std::async(std::launch::async, [folder, token] {
            SingleInstance later(folder);
            return !later.claim() && later.activateRunning(10000, token);
        });
    }

    // A copy of a version before tokens: it takes exactly "activate\n" and drops
    // a peer that sends anything else.
    static void answerAsOldCopy(QLocalServer &server, int &raised)
    {
        QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, &raised] {
            QLocalSocket *connection = server.nextPendingConnection();
            QObject::connect(connection, &QLocalSocket::readyRead, connection, [connection, &raised] {
                if (connection->bytesAvailable() < 9)
                    return;
                if (connection->read(9) != "activate\n") {
                    connection->abort();
                    return;
                }
                connection->write("ok\n");
                connection->disconnectFromServer();
                ++raised;
            });
        });
    }

    template <typename T> static bool finished(std::future<T> &launch)
    {
        return launch.wait_for(0s) == std::future_status::ready;
    }

    // A lock file as a crash or a power cut leaves it, last written that long ago.
    static void writeLock(const QTemporaryDir &folder, const QByteArray &contents, qint64 secondsAgo)
    {
        QFile lock(folder.filePath(QStringLiteral("vantrel.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        QVERIFY(lock.flush());
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    // Sets or unsets an environment variable until the guard goes.
    static auto environment(const char *name, const QByteArray &value, bool set = true)
    {
        const bool wasSet = qEnvironmentVariableIsSet(name);
        const QByteArray saved = qgetenv(name);
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
        return qScopeGuard([=] { wasSet ? qputenv(name, saved) : qunsetenv(name); });
    }

    static bool ownerOnly(const QString &path)
    {
        const QFileInfo folder(path);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        return folder.isDir() && folder.ownerId() == ::geteuid() && !(folder.permissions() & others);
    }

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

    // An empty or half-written lock names no process: once older than it takes a
    // copy to write it, it was left by a copy that died, and blocks nobody.
    void damagedLockOfACopyThatDiedIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("bytes of another file") << QByteArray("\x00\xff\xfe\x01 not a lock", 16);
        QTest::newRow("no process number") << QByteArray("\nvantrel\nhost\n");
    }
    void damagedLockOfACopyThatDiedIsTakenOver()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        writeLock(folder, contents, 60);

        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        qint64 holder = 0;
        QString host;
        QString application;
        QVERIFY(first._lock.getLockInfo(&holder, &host, &application));
        QCOMPARE(holder, QCoreApplication::applicationPid());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        auto second = launchAgain(folder.path());
        QVERIFY(raised.wait());
        QTRY_VERIFY(finished(second));
        QVERIFY(second.get());
    }

    // The moment between creating the file and writing it, of a copy starting now.
    void freshEmptyLockIsLeftToTheCopyWritingIt()
    {
        QTemporaryDir folder;
        writeLock(folder, QByteArray(), 0);
        SingleInstance second(folder.path());
        QVERIFY(!second.claim());
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("vantrel.lock"))).size() == 0);
    }

    // However old, a file that a live process holds is that process's lock.
    void damagedLockOfALiveHolderStays()
    {
        QTemporaryDir folder;
        writeLock(folder, QByteArray(), 60);
        QFile held(folder.filePath(QStringLiteral("vantrel.lock")));
        QVERIFY(held.open(QIODevice::ReadWrite));
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

        SingleInstance second(folder.path());
        QVERIFY(!second.claim());
        QVERIFY(held.exists());
    }

    // A copy that is ending no longer answers but holds the lock until its process
    // is gone: a launch at that moment starts once it is gone.
    void launchWhileTheRunningCopyEndsStarts()
    {
        QTemporaryDir folder;
        auto ending = std::make_unique<SingleInstance>(folder.path());
        QVERIFY(ending->claim());
        ending->_server.close();

        // A thread of Qt's, since the launch that claims listens on the socket.
        SingleInstance::Outcome outcome = SingleInstance::Outcome::NoAnswer;
        const std::unique_ptr<QThread> later(QThread::create([&outcome, path = folder.path()] {
            SingleInstance launch(path);
            outcome = launch.claimOrRaise(2000);
        }));
        later->start();
        // Gone while the later launch still waits for its first answer.
        QTimer::singleShot(300, this, [&ending] { ending.reset(); });
        QTRY_VERIFY_WITH_TIMEOUT(later->isFinished(), 10000);
        QVERIFY(later->wait());
        QVERIFY(!ending);
        QCOMPARE(outcome, SingleInstance::Outcome::Claimed);
    }

    void launchThatReachesNoOneSaysSo()
    {
        QTemporaryDir folder;
        SingleInstance hung(folder.path());
        QVERIFY(hung.claim());
        hung._server.close();

        SingleInstance later(folder.path());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(later.claimOrRaise(200), SingleInstance::Outcome::NoAnswer);
        QVERIFY2(waited.elapsed() >= 400, "a second try before giving up");

        QVERIFY(hung._server.listen(folder.filePath(QStringLiteral("vantrel.socket"))));
        auto raised = std::async(std::launch::async, [path = folder.path()] {
            SingleInstance launch(path);
            return launch.claimOrRaise(10000);
        });
        QTRY_VERIFY(finished(raised));
        QCOMPARE(raised.get(), SingleInstance::Outcome::Raised);
    }

    // Without a runtime folder of the session Qt would use /tmp/runtime-<user>,
    // which another local user can create first: the app's own data folder, which
    // only this user can use, holds the lock and the socket instead.
    void folderIsPrivateToTheUser_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("usesRuntime");
        QTest::newRow("no XDG_RUNTIME_DIR") << false << QString() << false;
        QTest::newRow("empty XDG_RUNTIME_DIR") << true << QString() << false;
        QTest::newRow("runtime folder open to others") << true << QStringLiteral("shared") << false;
        QTest::newRow("runtime folder missing") << true << QStringLiteral("missing") << false;
        QTest::newRow("the session's runtime folder") << true << QStringLiteral("private") << true;
    }
    void folderIsPrivateToTheUser()
    {
        QFETCH(bool, set);
        QFETCH(QString, runtime);
        QFETCH(bool, usesRuntime);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path())
                    .mkdir(QStringLiteral("shared"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
        QVERIFY(QDir(scratch.path())
                    .mkdir(QStringLiteral("private"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString runtimePath = runtime.isEmpty() ? QString() : scratch.filePath(runtime);
        const auto restoreRuntime = environment("XDG_RUNTIME_DIR", QFile::encodeName(runtimePath), set);
        const auto restoreData
            = environment("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));

        const QString folder = SingleInstance::defaultFolder();
        if (usesRuntime) {
            QCOMPARE(folder, runtimePath);
        } else {
            QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
            QVERIFY2(folder.startsWith(scratch.filePath(QStringLiteral("data/"))), qPrintable(folder));
        }
        QVERIFY2(ownerOnly(folder), qPrintable(folder));

        SingleInstance first(folder);
        QVERIFY(first.claim());
        QCOMPARE(QFileInfo(first._lock.fileName()).absolutePath(), folder);
        QCOMPARE(QFileInfo(first._server.fullServerName()).absolutePath(), folder);
        QVERIFY(!SingleInstance(SingleInstance::defaultFolder()).claim());
    }

    // A data folder made before, by an older version or by hand, is closed to others.
    void dataFolderOpenToOthersIsClosed()
    {
        QTemporaryDir scratch;
        const auto restoreRuntime = environment("XDG_RUNTIME_DIR", QByteArray(), false);
        const auto restoreData = environment("XDG_DATA_HOME", QFile::encodeName(scratch.path()));
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QVERIFY(QDir().mkpath(expected));
        QVERIFY(QFile::setPermissions(expected,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                | QFileDevice::ExeOther));
        QCOMPARE(SingleInstance::defaultFolder(), expected);
        QVERIFY(ownerOnly(expected));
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

    // The line on the socket for the token a later launch sends, and the token
    // the running copy takes from it.
    void requestCarriesOnlyAnAcceptableToken_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("received");
        const QByteArray longest(ActivationRequest::maxTokenLength, 'k');
        QTest::newRow("X11 startup id") << QByteArray("kwin-1234-0-host_TIME56789")
                                        << QByteArray("activate kwin-1234-0-host_TIME56789\n")
                                        << QByteArray("kwin-1234-0-host_TIME56789");
        QTest::newRow("longest token") << longest << QByteArray("activate " + longest + '\n') << longest;
        QTest::newRow("no token") << QByteArray() << QByteArray("activate\n") << QByteArray();
        QTest::newRow("overlong token") << longest + 'k' << QByteArray("activate\n") << QByteArray();
        QTest::newRow("terminal escape") << QByteArray("ab\x1b]0;owned\x07") << QByteArray("activate\n")
                                         << QByteArray();
        QTest::newRow("second line") << QByteArray("ab\nactivate") << QByteArray("activate\n") << QByteArray();
        QTest::newRow("zero byte") << QByteArray("ab\0cd", 5) << QByteArray("activate\n") << QByteArray();
        QTest::newRow("delete") << QByteArray("ab\x7f") << QByteArray("activate\n") << QByteArray();
        QTest::newRow("not ASCII") << QByteArray("t\xc3\xa9") << QByteArray("activate\n") << QByteArray();
        QTest::newRow("space") << QByteArray("a b") << QByteArray("activate\n") << QByteArray();
    }
    void requestCarriesOnlyAnAcceptableToken()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, received);
        QCOMPARE(ActivationRequest::format(sent), line);

        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        auto second = launchAgain(folder.path(), sent);
        QVERIFY(raised.wait());
        QTRY_VERIFY(finished(second));
        QVERIFY(second.get());
        QCOMPARE(raised.constFirst().constFirst().toByteArray(), received);
    }

    // What a peer may write, the running copy reads: a request raises, with its
    // token only when that passes; anything else raises nothing.
    void receivedLineIsReadAsAnAttackerWritesIt_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("raises");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("before tokens") << QByteArray("activate\n") << true << QByteArray();
        QTest::newRow("token") << QByteArray("activate abc\n") << true << QByteArray("abc");
        QTest::newRow("control character") << QByteArray("activate ab\x1b"
                                                         "c\n")
                                           << true << QByteArray();
        QTest::newRow("carriage return") << QByteArray("activate abc\r\n") << true << QByteArray();
        QTest::newRow("two spaces") << QByteArray("activate  abc\n") << true << QByteArray();
        QTest::newRow("overlong token") << "activate " + QByteArray(ActivationRequest::maxTokenLength + 1, 'k') + '\n'
                                        << true << QByteArray();
        QTest::newRow("endless line") << QByteArray(ActivationRequest::maxLineLength + 1, 'a') << false << QByteArray();
        QTest::newRow("another verb") << QByteArray("activatex\n") << false << QByteArray();
        QTest::newRow("empty line") << QByteArray("\n") << false << QByteArray();
    }
    void receivedLineIsReadAsAnAttackerWritesIt()
    {
        QFETCH(QByteArray, written);
        QFETCH(bool, raises);
        QFETCH(QByteArray, received);
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);
        QLocalSocket peer;
        peer.connectToServer(folder.filePath(QStringLiteral("vantrel.socket")));
        QVERIFY(peer.waitForConnected());
        peer.write(written);
        QVERIFY(peer.waitForBytesWritten());
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised.size(), raises ? 1 : 0);
        if (raises) {
            QCOMPARE(peer.readAll(), QByteArray("ok\n"));
            QCOMPARE(raised.constFirst().constFirst().toByteArray(), received);
        }
    }

    // A running copy of a version before tokens drops the request with one: the
    // later launch asks again without it, and that copy comes to the front.
    void runningCopyBeforeTokensIsRaised()
    {
        QTemporaryDir folder;
        SingleInstance holder(folder.path());
        QVERIFY(holder.claim());
        holder._server.close();
        QLocalServer old;
        QVERIFY(old.listen(folder.filePath(QStringLiteral("vantrel.socket"))));
        int raised = 0;
        answerAsOldCopy(old, raised);

        auto second = launchAgain(folder.path(), "launch_TIME42");
        QTRY_VERIFY(finished(second));
        QVERIFY(second.get());
        QCOMPARE(raised, 1);
    }

    // The token of the desktop this launch runs on, as it started the launch.
    void launchTokenComesFromTheDesktop_data()
    {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("Wayland") << QByteArray("wl-token") << QByteArray() << QByteArray("wl-token");
        QTest::newRow("X11") << QByteArray() << QByteArray("host_TIME7") << QByteArray("host_TIME7");
        QTest::newRow("Wayland, with an X11 id for X11 clients")
            << QByteArray("wl") << QByteArray("x_TIME7") << QByteArray("wl");
        QTest::newRow("unusable Wayland token")
            << QByteArray("w\x01") << QByteArray("x_TIME7") << QByteArray("x_TIME7");
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray();
    }
    void launchTokenComesFromTheDesktop()
    {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x11);
        QFETCH(QByteArray, token);
        const auto restoreWayland = environment("XDG_ACTIVATION_TOKEN", wayland, !wayland.isEmpty());
        const auto restoreX11 = environment("DESKTOP_STARTUP_ID", x11, !x11.isEmpty());
        QCOMPARE(ActivationRequest::launchToken(), token);
    }

    // Focus, not only a window on the screen: the window the user last left, or
    // the minimised one, becomes the active window when a later launch asks, and
    // the token, used, is gone for any process started after.
    void laterLaunchMakesTheWindowActive_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("another window of the app active") << false;
        QTest::newRow("minimised") << true;
    }
    void laterLaunchMakesTheWindowActive()
    {
        QFETCH(bool, minimised);
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.claim());
        QWindow window;
        QWindow other;
        connect(&first, &SingleInstance::activationRequested, &window,
            [&window](const QByteArray &token) { WindowRaiser::bringToFront(window, token); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        if (minimised)
            window.showMinimized();
        QVERIFY(!window.isActive());
        const auto restoreWayland = environment("XDG_ACTIVATION_TOKEN", "own-launch");
        const auto restoreX11 = environment("DESKTOP_STARTUP_ID", "own-launch");

        auto second = launchAgain(folder.path(), "later_TIME99");
        QTRY_VERIFY(finished(second));
        QVERIFY(second.get());
        QTRY_COMPARE(QGuiApplication::focusWindow(), &window);
        QVERIFY(window.isActive());
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        QVERIFY(!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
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

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
