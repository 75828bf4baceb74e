// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_core_test_case.h"
#include "agent_core_test_config.h"
#include "fake_console.h"
#include "fake_hosts.h"

#include <QTest>

// The heartbeat over https: the console's certificate is checked against the trust
// store (here a file of the fixtures' certificates, through OpenSSL's
// SSL_CERT_FILE, which the agent reads for every connection) and against the name
// or address the URL gives.
class TestAgentCoreTls : public AgentCoreTestCase {
    Q_OBJECT

private slots:
    void initTestCase();
    void checksTheConsoleCertificate_data();
    void checksTheConsoleCertificate();
};

void TestAgentCoreTls::initTestCase()
{
    qputenv("SSL_CERT_FILE", VANTREL_TLS_FIXTURES "/trusted.pem");
    FakeHosts::set("console.wild.test", { "127.0.0.1" });
}

void TestAgentCoreTls::checksTheConsoleCertificate_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("trusted, by address") << "console" << QByteArray("127.0.0.1") << true;
    QTest::newRow("trusted, by name") << "console" << QByteArray("localhost") << true;
    QTest::newRow("not trusted") << "stranger" << QByteArray("127.0.0.1") << false;
    QTest::newRow("trusted, for another name") << "other-name" << QByteArray("127.0.0.1") << false;
    QTest::newRow("address in its short form") << "console" << QByteArray("127.1") << true;
    // A name that only the certificate's common name gives is no name: the
    // subject's alternative names alone count once there are any.
    QTest::newRow("name only in the common name") << "name-only-in-common-name" << QByteArray("localhost") << false;
    QTest::newRow("address written as a DNS name") << "ip-as-name" << QByteArray("127.0.0.1") << false;
    QTest::newRow("address in the common name, no alternative names")
        << "ip-in-common-name" << QByteArray("127.0.0.1") << true;
    // A wildcard stands for a whole label or for nothing.
    QTest::newRow("partial wildcard") << "partial-wildcard" << QByteArray("console.wild.test") << false;
}

void TestAgentCoreTls::checksTheConsoleCertificate()
{
    QFETCH(QString, certificate);
    QFETCH(QByteArray, host);
    QFETCH(bool, accepted);
    const QString files = QStringLiteral(VANTREL_TLS_FIXTURES "/") + certificate;
    FakeConsole console({ .certificate = files + ".pem", .key = files + ".key", .keepAlive = true });
    console.scriptEveryPath(ScriptedAnswer::verbatim("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    const qint64 before = nextLogOffset();

    QCOMPARE(agent.start(toJson(configFor(console.url(host).toUtf8()))).value("status").toString(), "started");

    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(connected(), kWaitMs);
        QVERIFY(console.requests().size() >= 1);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(anyContains(logsFrom(before), "证书无效"), kWaitMs);
        QVERIFY(!connected());
        QVERIFY(console.requests().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestAgentCoreTls)
#include "tst_agent_core_tls.moc"
