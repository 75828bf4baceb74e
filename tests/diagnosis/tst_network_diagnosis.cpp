// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "closed_port.h"
#include "connect_proxy.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_probes.h"
#include "fake_resolver.h"

#include "diagnosis/network_diagnosis.h"

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using State = DiagnosisStep::State;

// The diagnosis steps against local fakes: a resolver, a closed port, TLS servers
// with untrusted and expired certificates, a proxy, the fake console.
class TestNetworkDiagnosis : public QObject
{
    Q_OBJECT

    FakeResolver _resolver;
    // Handed to the probes together with the resolver. init() does not reset it, so its value
    // carries over between tests; they check elapsedMs for presence, not for a number.
    qint64 _now = 0;

    // The default limit leaves room for a slow machine. Tests in which a step has to run into its
    // limit pass a short one, 50 or 100 ms.
    NetworkDiagnosis::Probes probes(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return fakeProbes(_resolver, _now, limit);
    }

    // A snapshot in step order, so a position in the list is also the NetworkDiagnosis step
    // number. Tests can count states or look one up with indexOf.
    static QList<State> states(const NetworkDiagnosis &diagnosis)
    {
        QList<State> states;
        for (const DiagnosisStep &step : diagnosis.steps())
            states << step.state;
        return states;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each row. Assigning a fresh resolver also drops hold, severalNames and
        // lookups left over from the test before. The two names added next lead to the loopback
        // address; console.invalid is left out on purpose of the lookup failures.
        _resolver = {};
        _resolver.names.insert(QStringLiteral("localhost"), QHostAddress::LocalHost);
        _resolver.names.insert(QStringLiteral("vantrel.test"), QHostAddress::LocalHost);
    }

    // Each step's failure ends the run there, with its reason and what it means
    // for the user; the steps after it are not run and the console is not asked.
    void failureStopsTheRun_data()
    {
        // The text columns are QString, which is what Qt Test makes of a bare literal, so the rows
        // need no wrapping. The step enumerators need int() to fit the int column.
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("server"); // "closed", a certificate's name, or a console answer
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("advice");

        // The server value plays no part in this row: the run ends at the lookup, and the test
        // checks that the console got no request.
        QTest::newRow("name does not resolve") << "http"
                                               << "console.invalid"
                                               << "500" << int(NetworkDiagnosis::Resolve) << "无法解析 console.invalid"
                                               << "无法解析控制台地址，请检查网络或 DNS 设置";
        QTest::newRow("closed port") << "http"
                                     << "127.0.0.1"
                                     << "closed" << int(NetworkDiagnosis::Connect) << "连接被拒绝"
                                     << "无法连接到控制台，请检查网络、防火墙或代理设置";
        const QString tlsAdvice
            = QStringLiteral("无法与控制台建立安全连接，请检查系统时间，或网络中是否有拦截 HTTPS 的设备");
        QTest::newRow("untrusted certificate")
            << "https"
            << "localhost"
            << "untrusted" << int(NetworkDiagnosis::Handshake) << "证书的签发者不受信任" << tlsAdvice;
        // Two certificate errors are expected in one detail, joined by "；": expired first, then
        // the untrusted issuer. A change in their order or separator fails this row.
        QTest::newRow("expired certificate")
            << "https"
            << "localhost"
            << "expired" << int(NetworkDiagnosis::Handshake) << "证书已过期；证书的签发者不受信任" << tlsAdvice;
        // init() maps vantrel.test to loopback, so the connection reaches the TLS server. The same
        // certificate raises no name error for localhost in the first TLS row; here the mismatch
        // is added in front of the issuer error.
        QTest::newRow("certificate for another name") << "https"
                                                      << "vantrel.test"
                                                      << "untrusted" << int(NetworkDiagnosis::Handshake)
                                                      << "证书与控制台地址不符；证书的签发者不受信任" << tlsAdvice;
        const QString answerAdvice = QStringLiteral("控制台没有正常应答，请稍后重试或联系管理员");
        // The scripted body is a valid JSON object, so the status code alone has to fail the step.
        QTest::newRow("500") << "http"
                             << "127.0.0.1"
                             << "500" << int(NetworkDiagnosis::Answer) << "控制台返回 HTTP 500" << answerAdvice;
        QTest::newRow("not JSON") << "http"
                                  << "127.0.0.1"
                                  << "html" << int(NetworkDiagnosis::Answer) << "控制台的应答不是 JSON" << answerAdvice;
        // The array parses as JSON, yet the expected detail is the same as for the HTML page: the
        // step accepts an object and nothing else.
        QTest::newRow("JSON but not an object")
            << "http"
            << "127.0.0.1"
            << "array" << int(NetworkDiagnosis::Answer) << "控制台的应答不是 JSON" << answerAdvice;
        // The 100 in the text is the limit the test passes to probes() for this row; the two must
        // change together.
        QTest::newRow("stall") << "http"
                               << "127.0.0.1"
                               << "stall" << int(NetworkDiagnosis::Answer) << "超时：100 毫秒内没有完成"
                               << answerAdvice;
    }
    void failureStopsTheRun()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(QString, server);
        QFETCH(int, failing);
        QFETCH(QString, detail);
        QFETCH(QString, advice);

        // Created for every row, including those that never reach it, so that the check at the end
        // can show that no request arrived.
        FakeConsole console;
        if (server == QLatin1String("500"))
            console.script(sitePath, ScriptedAnswer::json(500, R"({"message":"boom"})"));
        else if (server == QLatin1String("html"))
            console.script(sitePath, { 200, { "Content-Type: text/html" }, "<html>portal</html>" });
        else if (server == QLatin1String("array"))
            console.script(sitePath, ScriptedAnswer::json(200, "[1,2]"));
        else if (server == QLatin1String("stall"))
            console.script(sitePath, ScriptedAnswer::stalling());
        // Declared outside the branch so that the TLS server lives until the run is over.
        std::unique_ptr<FakeConsole> tls;
        quint16 port = QUrl(console.url()).port();
        if (server == QLatin1String("closed")) {
            port = closedLoopbackPort();
        } else if (scheme == QLatin1String("https")) {
            tls = std::make_unique<FakeConsole>(withTestCertificate(server));
            QVERIFY(tls->isListening());
            port = tls->port();
        }

        // Only the stall waits for its limit; the others have time for a handshake on
        // a loaded machine, so that a slow step is never taken for the failing one.
        const bool stalls = server == QLatin1String("stall");
        NetworkDiagnosis diagnosis(QUrl(QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port)), nullptr,
            stalls ? probes(std::chrono::milliseconds(100)) : probes());
        // Connected before run(), so that a finish is counted however early it comes.
        QSignalSpy finished(&diagnosis, &NetworkDiagnosis::finished);
        diagnosis.run();
        // The wait is longer than the 5 seconds a single step may take, since several steps run
        // one after another.
        QTRY_VERIFY_WITH_TIMEOUT(!diagnosis.running(), 30000);
        // The run ends once, also when its limit ended a request that then answered
        // with its own abort.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);

        const QList<DiagnosisStep> &steps = diagnosis.steps();
        // NotApplicable counts as success here because the handshake step has nothing to do for an
        // http address.
        for (int i = 0; i < failing; ++i)
            QVERIFY2(
                steps[i].state == State::Passed || steps[i].state == State::NotApplicable, qPrintable(steps[i].title));
        QCOMPARE(steps[failing].state, State::Failed);
        QCOMPARE(steps[failing].detail, detail);
        QCOMPARE(steps[failing].advice, advice);
        // A failed step still reports how long it took, while the steps after it must have no time
        // at all.
        QVERIFY(steps[failing].elapsedMs.has_value());
        for (int i = failing + 1; i < NetworkDiagnosis::StepCount; ++i) {
            QCOMPARE(steps[i].state, State::Waiting);
            QVERIFY(!steps[i].elapsedMs);
        }
        // The rows that fail at Answer do send a request, so they are left out of this check.
        if (failing < NetworkDiagnosis::Answer)
            QVERIFY(console.requestsTo(sitePath).isEmpty());
    }

    // A name that never resolves is ended by the step's limit.
    void lookupThatNeverEnds()
    {
        // With hold set, the resolver keeps the lookup open, so the 50 ms limit is what ends the
        // step. Port 9 is never contacted, because the run does not get past Resolve.
        _resolver.hold = true;
        NetworkDiagnosis diagnosis(
            QUrl(QStringLiteral("http://localhost:9")), nullptr, probes(std::chrono::milliseconds(50)));
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].state, State::Failed);
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail, QStringLiteral("超时：50 毫秒内没有完成"));
        // Resolve has failed and the other five of the six steps were never begun.
        QCOMPARE(states(diagnosis).count(State::Waiting), NetworkDiagnosis::StepCount - 1);
    }

    // All steps in their order, each begun after the one before ended, and what
    // each found.
    void passesInOrder()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, R"({"site_name":"Vantrel"})"));
        NetworkDiagnosis diagnosis(QUrl(console.url()), nullptr, probes());
        QList<int> begun;
        // Notes the running step at each change. A step that announced itself twice while running
        // would appear twice, and a step that overlapped another would be skipped, so the exact
        // list 0 to 5 below rules out both.
        connect(&diagnosis, &NetworkDiagnosis::changed, this, [&] {
            const QList<State> now = states(diagnosis);
            if (now.count(State::Running) == 1)
                begun << int(now.indexOf(State::Running));
        });
        QSignalSpy finished(&diagnosis, &NetworkDiagnosis::finished);
        diagnosis.run();
        QTRY_COMPARE(finished.size(), 1);

        QCOMPARE(begun, QList<int>({ 0, 1, 2, 3, 4, 5 }));
        const QList<DiagnosisStep> &steps = diagnosis.steps();
        // The third entry is the handshake, not applicable because the fake console's address is
        // plain http.
        QCOMPARE(states(diagnosis),
            QList<State>(
                { State::Passed, State::Passed, State::NotApplicable, State::Passed, State::Passed, State::Passed }));
        QCOMPARE(steps[NetworkDiagnosis::Resolve].detail, QStringLiteral("127.0.0.1"));
        QCOMPARE(steps[NetworkDiagnosis::Agent].detail, QStringLiteral("已停止；代理核心版本 2.3.4"));
        QCOMPARE(steps[NetworkDiagnosis::Addresses].detail, QStringLiteral("192.168.1.20, 10.0.0.5"));
        // The diagnosis asks the console once, in the Answer step; the connect step before it must
        // not send a request of its own.
        QCOMPARE(console.requestsTo(sitePath).size(), 1);
        QCOMPARE(console.requestsTo(sitePath).constFirst().method, QByteArray("GET"));
    }

    // A name the resolver gives is where the connection goes.
    void resolvedAddressesAreShown()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        // The .test ending is reserved and ordinary DNS does not know it, so a passed connection
        // depends on the address the fake resolver gave.
        NetworkDiagnosis diagnosis(
            QUrl(QStringLiteral("http://vantrel.test:%1").arg(QUrl(console.url()).port())), nullptr, probes());
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail, QStringLiteral("127.0.0.1"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Connect].state, State::Passed);
    }

    // A name whose first address refuses: the connection goes on to the next, as
    // sign-in's requests do, and the handshake and the request follow it there.
    void everyAddressIsTried()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        const quint16 port = QUrl(console.url()).port();
        // The order matters: the refusing address comes first, so the step passes only by going on
        // to the second.
        _resolver.severalNames.insert(QStringLiteral("two.test"),
            { QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QHostAddress::LocalHost) });
        NetworkDiagnosis diagnosis(QUrl(QStringLiteral("http://two.test:%1").arg(port)), nullptr, probes());
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail, QStringLiteral("127.0.0.2, 127.0.0.1"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Connect].state, State::Passed);
        // The detail names the address that accepted the connection, not the first one in the
        // list.
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Connect].detail, QStringLiteral("127.0.0.1 端口 %1").arg(port));
    }

    // With the system's proxy set, as sign-in's requests take it: the console's
    // name is left to the proxy, and the connection and the request go through it.
    void goesThroughTheSystemProxy()
    {
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        ConnectProxy proxy;
        qputenv("http_proxy", proxy.url());
        // The variable holds for the whole process. The guard removes it even when a failed check
        // returns early, so that later tests do not go through a proxy that is gone.
        const auto unset = qScopeGuard([] { qunsetenv("http_proxy"); });
        const QByteArray target = "console.invalid:" + QByteArray::number(QUrl(console.url()).port());
        NetworkDiagnosis::Probes given = probes();
        // Replaces just the proxy probe, so the real lookup of the system's proxy reads the
        // variable set above while the other probes stay fake.
        given.proxy = NetworkDiagnosis::systemProxy;
        NetworkDiagnosis diagnosis(QUrl(QString::fromLatin1("http://" + target)), nullptr, given);
        diagnosis.run();
        QTRY_VERIFY_WITH_TIMEOUT(!diagnosis.running(), 10000);
        // Agent is step 4, so this takes steps 0 to 3, the ones that concern the network path to
        // the console. The fake resolver does not know console.invalid, so Resolve can pass only
        // because the name is left to the proxy.
        QCOMPARE(states(diagnosis).mid(0, NetworkDiagnosis::Agent),
            QList<State>({ State::Passed, State::Passed, State::NotApplicable, State::Passed }));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].detail,
            QStringLiteral("经代理 127.0.0.1:%1，由代理解析").arg(QUrl(QString::fromLatin1(proxy.url())).port()));
        // Two entries, one for the connect step and one for the request. Both carry the name and
        // not an address, which shows that nothing was resolved locally.
        QCOMPARE(proxy.targets, QByteArrayList({ target, target }));
        QCOMPARE(console.requestsTo(sitePath).size(), 1);
    }

    // A run that was cancelled, or replaced by a new one, leaves no result: its
    // late lookup lands nowhere.
    void earlierRunLandsNowhere()
    {
        // Keeps each lookup open until answer() is called with its number, counted from 0 in the
        // order they were asked for.
        _resolver.hold = true;
        NetworkDiagnosis diagnosis(QUrl(QStringLiteral("http://localhost:9")), nullptr, probes());
        diagnosis.run();
        diagnosis.cancel();
        QVERIFY(!diagnosis.running());
        QCOMPARE(states(diagnosis).count(State::Waiting), NetworkDiagnosis::StepCount);
        // Created after cancel(), so the changes made by the cancel itself are not counted, and
        // any signal seen comes from the late answer.
        QSignalSpy changed(&diagnosis, &NetworkDiagnosis::changed);
        _resolver.answer(0, QStringLiteral("console.invalid"));
        QCOMPARE(changed.size(), 0);

        diagnosis.run();
        // Number 0 still belongs to the cancelled run, so the new run must stay in Running. Number
        // 1 is its own lookup, and that answer fails it because the name is unknown.
        _resolver.answer(0, QStringLiteral("console.invalid"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].state, State::Running);
        _resolver.answer(1, QStringLiteral("console.invalid"));
        QCOMPARE(diagnosis.steps()[NetworkDiagnosis::Resolve].state, State::Failed);
    }

    // The last two steps fail on their own: an agent core that cannot tell its
    // version, a machine with no address the agent could announce.
    void localStepsFail_data()
    {
        QTest::addColumn<bool>("versionFails");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("advice");
        QTest::newRow("version unreadable") << true << int(NetworkDiagnosis::Agent) << "无法读取代理核心版本：库已卸载"
                                            << "无法读取代理状态，请重新安装应用";
        QTest::newRow("loopback only") << false << int(NetworkDiagnosis::Addresses) << "没有找到"
                                       << "本机没有可用的 IPv4 地址，请检查网络连接";
    }
    void localStepsFail()
    {
        QFETCH(bool, versionFails);
        QFETCH(int, failing);
        QFETCH(QString, detail);
        QFETCH(QString, advice);
        FakeConsole console;
        console.script(sitePath, ScriptedAnswer::json(200, "{}"));
        NetworkDiagnosis::Probes given = probes();
        // The return type has to be written out: a lambda that only throws would be deduced as
        // returning void. The exception's text must end up in the step's detail, after the "：".
        if (versionFails)
            given.agentCoreVersion = []() -> QString { throw std::runtime_error("库已卸载"); };
        // Set for both rows. When the version fails, the Addresses step would fail as well if it
        // were run, so the count of one failure at the end also shows that the run stopped at
        // Agent.
        given.addresses = [] { return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("127.0.0.1")) } }; };
        NetworkDiagnosis diagnosis(QUrl(console.url()), nullptr, given);
        diagnosis.run();
        QTRY_VERIFY(!diagnosis.running());
        QCOMPARE(diagnosis.steps()[failing].state, State::Failed);
        QCOMPARE(diagnosis.steps()[failing].detail, detail);
        QCOMPARE(diagnosis.steps()[failing].advice, advice);
        QCOMPARE(states(diagnosis).count(State::Failed), 1);
    }
};

// Creates the application object whose event loop the QTRY waits turn while sockets and timers do
// their work.
QTEST_MAIN(TestNetworkDiagnosis)
#include "tst_network_diagnosis.moc"
