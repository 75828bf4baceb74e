// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_core_test_case.h"
#include "agent_core_test_config.h"
#include "connect_proxy.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_hosts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fault = ConnectionFault;

constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";

QString fixture(const QString& name)
{
    return QStringLiteral(VANTREL_TLS_FIXTURES "/") + name;
}

// A listener on [::1]:port whose one-place queue is already full: the kernel
// drops every further SYN, so a connection to it stalls until its time runs out.
class StalledListener {
public:
    explicit StalledListener(quint16 port)
        : listener_(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0))
        , filler_(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in6 address {};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(port);
        const int on = 1;
        setsockopt(listener_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        ready_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && listen(listener_, 0) == 0
            && ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~StalledListener()
    {
        close(filler_);
        close(listener_);
    }
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;
    bool ready() const { return ready_; }

private:
    int listener_;
    int filler_;
    bool ready_ = false;
};

// Every socket of this process (the test's Qt sockets are close-on-exec too) that
// a program started now would inherit.
QStringList inheritableSockets()
{
    QStringList found;
    for (const QString& entry : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) {
        const int descriptor = entry.toInt();
        struct stat status { };
        if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        const int flags = fcntl(descriptor, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
            found << QFile::symLinkTarget("/proc/self/fd/" + entry);
    }
    return found;
}

} // namespace

// The heartbeat over a network that drops, resets, stalls and streams, through
// proxies and over names with more than one address.
class TestAgentCoreNetwork : public AgentCoreTestCase {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void survivesDroppedConnection_data();
    void survivesDroppedConnection();
    void stopIsPromptWhateverThePeerDoes_data();
    void stopIsPromptWhateverThePeerDoes();
    void fallsBackToTheNextAddress();
    void goesThroughTheProxy_data();
    void goesThroughTheProxy();
    void socketsAreCloseOnExec();
};

void TestAgentCoreNetwork::initTestCase()
{
    AgentCoreTestCase::initTestCase();
    qputenv("SSL_CERT_FILE", VANTREL_TLS_FIXTURES "/trusted.pem");
}

void TestAgentCoreNetwork::cleanup()
{
    AgentCoreTestCase::cleanup();
    FakeHosts::clear();
    for (const char* name : { "https_proxy", "ALL_PROXY", "no_proxy" })
        qunsetenv(name);
}

void TestAgentCoreNetwork::survivesDroppedConnection_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("tls");
    for (const bool tls : { false, true }) {
        const char* scheme = tls ? "https" : "http";
        QTest::addRow("%s, half-closed", scheme) << Fault::HalfClose << tls;
        QTest::addRow("%s, reset", scheme) << Fault::Reset << tls;
        QTest::addRow("%s, half-closed then reset", scheme) << Fault::HalfCloseThenReset << tls;
    }
}

// A kept connection the console or the path dropped between two heartbeats: the
// next heartbeat goes on a new one, is accepted, and the process lives on.
void TestAgentCoreNetwork::survivesDroppedConnection()
{
    QFETCH(Fault, fault);
    QFETCH(bool, tls);
    FakeConsole console({ .certificate = tls ? fixture("console.pem") : QString(),
        .key = tls ? fixture("console.key") : QString(),
        .keepAlive = true,
        .fault = fault });
    console.scriptEveryPath(ScriptedAnswer::verbatim(kAnswer));
    // Qt ignores SIGPIPE once its first socket is made, as the console's was just
    // now; the default action comes back, as in a host without Qt (or one that
    // set its own): a write that raises SIGPIPE ends this test.
    std::signal(SIGPIPE, SIG_DFL);
    struct sigaction pipe { };
    QCOMPARE(sigaction(SIGPIPE, nullptr, &pipe), 0);
    QVERIFY(pipe.sa_handler == SIG_DFL);
    QJsonObject config = configFor(console.url().toUtf8());
    // Long enough for the drop to land between two heartbeats.
    config.insert("heartbeat_interval_ms", 150);
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(config)).value("status").toString(), "started");

    QTRY_VERIFY_WITH_TIMEOUT(console.requests().size() >= 4, kWaitMs);
    QVERIFY(connected());
    QVERIFY2(!anyContains(logsFrom(before), "连接失败"), qPrintable(logsFrom(before).join('\n')));
    QVERIFY(console.connections() >= 3);
}

void TestAgentCoreNetwork::stopIsPromptWhateverThePeerDoes_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("reason");
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("endless trailer") << Fault::EndlessTrailer << false << chunked + "0\r\n"
                                     << "等待应答超时";
    QTest::newRow("endless chunk extensions") << Fault::EndlessChunkExtension << false << chunked + "2"
                                              << "等待应答超时";
    QTest::newRow("stalled body") << Fault::StalledBody << false
                                  << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{") << "等待应答超时";
    QTest::newRow("stalled handshake") << Fault::Silent << true << QByteArray() << "TLS 握手超时";
}

// Whatever the console streams or withholds, the heartbeat ends within its limits
// with a line that says why; and a stop in the middle of one, however long its
// limits, returns at once.
void TestAgentCoreNetwork::stopIsPromptWhateverThePeerDoes()
{
    QFETCH(Fault, fault);
    QFETCH(bool, tls);
    QFETCH(QByteArray, answer);
    QFETCH(QString, reason);
    const FakeConsoleOptions options { .certificate = tls ? fixture("console.pem") : QString(),
        .key = tls ? fixture("console.key") : QString(),
        .keepAlive = true,
        .fault = fault };
    FakeConsole console(options);
    console.scriptEveryPath(ScriptedAnswer::verbatim(answer));
    QJsonObject shortLimits = configFor(console.url().toUtf8());
    shortLimits.insert("connect_timeout_ms", 400);
    shortLimits.insert("request_timeout_ms", 600);
    const qint64 before = nextLogOffset();
    QCOMPARE(agent.start(toJson(shortLimits)).value("status").toString(), "started");
    QTRY_VERIFY2_WITH_TIMEOUT(anyContains(logsFrom(before), reason), qPrintable(logsFrom(before).join('\n')), kWaitMs);
    QCOMPARE(agent.stop().value("status").toString(), "stopped");

    // The app's own limits, far longer than a stop may take. A console of its own,
    // so that nothing the first run left on its way counts as this run's heartbeat.
    FakeConsole next(options);
    next.scriptEveryPath(ScriptedAnswer::verbatim(answer));
    QCOMPARE(agent.start(toJson(configFor(next.url().toUtf8()))).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(next.connections() > 0, kWaitMs);
    if (fault != Fault::Silent)
        QTRY_VERIFY_WITH_TIMEOUT(!next.requests().isEmpty(), kWaitMs);
    const qint64 stopping = nextLogOffset();

    QElapsedTimer timer;
    timer.start();
    const QJsonObject stopped = agent.stop();
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(stopped, (QJsonObject { { "status", "stopped" } }));
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("stop took %1 ms").arg(elapsed)));
    QVERIFY(anyContains(logsFrom(stopping), "已中止进行中的心跳"));
    QVERIFY(!connected());
}

// A name whose first address never answers and whose second does: the agent is
// connected in about a second, not after the whole connect limit on every try.
void TestAgentCoreNetwork::fallsBackToTheNextAddress()
{
    FakeConsole console(keptAlive);
    console.script(heartbeatPath, ScriptedAnswer::json(200, "{}"));
    QVERIFY(console.isListening());
    const quint16 port = console.port();
    StalledListener stalled(port);
    if (!stalled.ready())
        QSKIP("no IPv6 loopback here to stall the first address on");
    FakeHosts::set("two-addresses.test", { "::1", "127.0.0.1" });
    const qint64 before = nextLogOffset();

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(agent.start(toJson(configFor("http://two-addresses.test:" + QByteArray::number(port))))
                 .value("status")
                 .toString(),
        "started");

    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QStringLiteral("connected after %1 ms").arg(timer.elapsed())));
    QVERIFY(!anyContains(logsFrom(before), "连接失败"));
}

void TestAgentCoreNetwork::goesThroughTheProxy_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::newRow("https_proxy") << QByteArray("https_proxy");
    QTest::newRow("ALL_PROXY") << QByteArray("ALL_PROXY");
}

// A console whose name only the proxy resolves, as behind a company's proxy: the
// agent reaches it through the proxy the environment names, TLS end to end.
void TestAgentCoreNetwork::goesThroughTheProxy()
{
    QFETCH(QByteArray, variable);
    FakeConsole console(
        { .certificate = fixture("other-name.pem"), .key = fixture("other-name.key"), .keepAlive = true });
    console.scriptEveryPath(ScriptedAnswer::verbatim(kAnswer));
    ConnectProxy proxy;
    qputenv(variable.constData(), proxy.url());
    const QByteArray target = "console.invalid:" + QByteArray::number(console.port());

    QCOMPARE(agent.start(toJson(configFor("https://" + target))).value("status").toString(), "started");

    QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
    QVERIFY(console.requests().size() >= 1);
    QCOMPARE(proxy.targets.value(0), target);
}

// While connected over https, not one socket of the process would pass to a
// program the app starts.
void TestAgentCoreNetwork::socketsAreCloseOnExec()
{
    FakeConsole console({ .certificate = fixture("console.pem"), .key = fixture("console.key"), .keepAlive = true });
    console.scriptEveryPath(ScriptedAnswer::verbatim(kAnswer));
    QCOMPARE(agent.start(toJson(configFor(console.url().toUtf8()))).value("status").toString(), "started");
    QTRY_VERIFY_WITH_TIMEOUT(console.requests().size() >= 2, kWaitMs);

    QCOMPARE(inheritableSockets(), QStringList());
}

QTEST_GUILESS_MAIN(TestAgentCoreNetwork)
#include "tst_agent_core_network.moc"
