// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The development console's executable and its command line.
#include "command_line.h"
#include "console_fixture.h"
#include "console_process_environment.h"
#include "listen_address.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <signal.h>

using namespace vantrel::devconsole;
using namespace console_test;
using nlohmann::json;

namespace {

// Covers the command line from the inside out: parsing of a listen address, parsing of the whole
// argument list, then the built executable as a separate process. The process tests judge the
// program by its output, exit code and HTTP replies alone. This helper returns the next full line
// of output, trimmed. It loops because a read may bring only part of a line, waits up to 15
// seconds for each new piece, and returns an empty array if time runs out or the process ends
// first.
QByteArray readLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(15000))
            return {};
    }
    return process.readLine().trimmed();
}

} // namespace

class DevConsoleCommandLineTest : public QObject, public ConsoleFixture
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(prepare()); }
    void cleanup() { finish(); }

    // Only loopback is accepted: a full dotted 127.x.y.z address, localhost or [::1], with a port
    // from 0 to 65535. Names that merely begin like a loopback address, the short form 127.1 and
    // unbracketed IPv6 are refused. In "::1:8787" nothing marks where the address ends and the
    // port begins.
    void listenAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("bindHost");
        QTest::addColumn<int>("port");
        QTest::newRow("default") << "127.0.0.1:8787" << true << "127.0.0.1" << 8787;
        QTest::newRow("other loopback") << "127.4.5.6:80" << true << "127.4.5.6" << 80;
        QTest::newRow("localhost") << "localhost:9000" << true << "127.0.0.1" << 9000;
        QTest::newRow("IPv6 loopback") << "[::1]:8787" << true << "::1" << 8787;
        QTest::newRow("ephemeral port") << "127.0.0.1:0" << true << "127.0.0.1" << 0;
        QTest::newRow("highest port") << "127.0.0.1:65535" << true << "127.0.0.1" << 65535;
        QTest::newRow("any address") << "0.0.0.0:8787" << false << "" << 0;
        QTest::newRow("private address") << "10.0.0.1:1" << false << "" << 0;
        QTest::newRow("IPv6 any") << "[::]:8787" << false << "" << 0;
        QTest::newRow("host name") << "example.com:80" << false << "" << 0;
        QTest::newRow("loopback-looking name") << "127.0.0.1.example.com:80" << false << "" << 0;
        QTest::newRow("short IPv4 form") << "127.1:80" << false << "" << 0;
        QTest::newRow("bare IPv6") << "::1:8787" << false << "" << 0;
        QTest::newRow("no port") << "127.0.0.1" << false << "" << 0;
        QTest::newRow("empty port") << "127.0.0.1:" << false << "" << 0;
        QTest::newRow("port too big") << "127.0.0.1:65536" << false << "" << 0;
        QTest::newRow("negative port") << "127.0.0.1:-1" << false << "" << 0;
        QTest::newRow("port with sign") << "127.0.0.1:+80" << false << "" << 0;
    }
    // The error text is empty exactly when an address is returned, so callers can rely on either
    // one.
    void listenAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, bindHost);
        QFETCH(int, port);
        std::string error;
        const auto address = ListenAddress::parse(text.toStdString(), error);
        QCOMPARE(address.has_value(), accepted);
        QCOMPARE(error.empty(), accepted);
        if (accepted) {
            QCOMPARE(QString::fromStdString(address->bindHost), bindHost);
            QCOMPARE(address->port, port);
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("outcome");
        using O = CommandLine::Outcome;
        QTest::newRow("no options") << QStringList() << int(O::Run);
        QTest::newRow("all options") << QStringList { "--listen", "127.0.0.1:0", "--data", "/tmp/d", "--site", "s.json",
            "--downloads", "/tmp/f", "--demo-account", "a@b.co:pass:word" }
                                     << int(O::Run);
        QTest::newRow("option=value") << QStringList { "--listen=localhost:1" } << int(O::Run);
        // A request for help decides the outcome even after other valid options.
        QTest::newRow("help") << QStringList { "--listen", "127.0.0.1:1", "--help" } << int(O::Help);
        QTest::newRow("unknown option") << QStringList { "--verbose" } << int(O::Refused);
        QTest::newRow("positional argument") << QStringList { "serve" } << int(O::Refused);
        QTest::newRow("missing value") << QStringList { "--data" } << int(O::Refused);
        // An explicitly empty value is refused just as an absent one is.
        QTest::newRow("empty value") << QStringList { "--data", "" } << int(O::Refused);
        QTest::newRow("public listen") << QStringList { "--listen", "0.0.0.0:8787" } << int(O::Refused);
        QTest::newRow("demo account without password") << QStringList { "--demo-account", "a@b.co" } << int(O::Refused);
        QTest::newRow("demo account, short password")
            << QStringList { "--demo-account", "a@b.co:short" } << int(O::Refused);
    }
    // The arguments are passed without the program name, since parse() takes the options alone.
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, outcome);
        std::vector<std::string> list;
        for (const QString &arg : args)
            list.push_back(arg.toStdString());
        const CommandLine line = CommandLine::parse(list);
        QCOMPARE(int(line.outcome), outcome);
        // Only a refusal carries an error text; Run and Help leave it empty.
        QCOMPARE(line.error.empty(), outcome != int(CommandLine::Outcome::Refused));
        // The extra checks are chosen by row name. Renaming the row in commandLine_data() without
        // changing this string would silently skip them.
        if (QTest::currentDataTag() == QLatin1String("all options")) {
            QCOMPARE(line.listen.port, 0);
            QCOMPARE(line.dataDir, std::filesystem::path("/tmp/d"));
            QCOMPARE(line.demoAccount->email, std::string("a@b.co"));
            QCOMPARE(line.demoAccount->password, std::string("pass:word"));
        }
        // Pins the defaults used when nothing is given. Only the last part of the data folder is
        // compared, because the part before it may differ between machines.
        if (QTest::currentDataTag() == QLatin1String("no options")) {
            QCOMPARE(line.listen.bindHost, std::string("127.0.0.1"));
            QCOMPARE(line.listen.port, 8787);
            QCOMPARE(line.dataDir.filename(), std::filesystem::path("vantrel-dev-console"));
        }
    }

    // Runs the real program through both kinds of sign-in and a shutdown by signal, then searches
    // its remaining output for secrets.
    void executableEndToEnd()
    {
        // The fixture's own console is not needed here; the process started below is the one under
        // test and keeps its data in the subfolder "exe".
        m_console.reset();
        const QString demoPassword = QStringLiteral("demo-secret-password");
        QProcess process;
        process.setProcessEnvironment(consoleProcessEnvironment());
        process.start(QStringLiteral(VANTREL_DEV_CONSOLE_EXE),
            { "--listen", "127.0.0.1:0", "--data", m_dataDir->filePath(QStringLiteral("exe")), "--demo-account",
                "demo@example.com:" + demoPassword });
        QVERIFY(process.waitForStarted());

        // Port 0 lets the system choose a free port, so this line is the only way to learn which
        // one was taken. Waiting for it also means that no request is sent before the program
        // reports that it is listening.
        const QByteArray ready = readLine(process);
        const auto match = QRegularExpression(QStringLiteral("^vantrel-dev-console listening on "
                                                             "http://127\\.0\\.0\\.1:([0-9]+)$"))
                               .match(QString::fromUtf8(ready));
        QVERIFY2(match.hasMatch(), ready.constData());
        const int port = match.captured(1).toInt();
        QVERIFY(port > 0);

        httplib::Client c = loopbackClient(port);
        const auto signedIn = postJson(c, "/api/auth/sign-in/email",
            { { "email", "demo@example.com" }, { "password", demoPassword.toStdString() } });
        // A request that got no reply has no response to look into, so this check must come before
        // the status is read; it prints the transport error if it fails.
        QVERIFY2(signedIn, httplib::to_string(signedIn.error()).c_str());
        QCOMPARE(signedIn->status, 200);
        const std::string session = cookieValue(signedIn);
        const auto group
            = c.Post("/api/node/group/local", { { "Cookie", "vantrel_session=" + session } }, "", "application/json");
        QCOMPARE(group->status, 200);
        const std::string agentToken = bodyOf(group).value("token", "");

        QCOMPARE(postJson(c, "/api/auth/email-otp/send-verification-otp",
                     { { "email", "Demo@Example.com" }, { "type", "sign-in" } })
                     ->status,
            200);
        const QByteArray codeLine = readLine(process);
        const auto codeMatch = QRegularExpression(QStringLiteral("^one-time code for demo@example\\.com: ([0-9]{6})$"))
                                   .match(QString::fromUtf8(codeLine));
        QVERIFY2(codeMatch.hasMatch(), codeLine.constData());
        const auto byCode = postJson(c, "/api/auth/sign-in/email-otp",
            { { "email", "demo@example.com" }, { "otp", codeMatch.captured(1).toStdString() } });
        QCOMPARE(byCode->status, 200);

        ::kill(pid_t(process.processId()), SIGTERM);
        // An exit code of 0 with NormalExit requires the program to handle SIGTERM and leave by
        // itself. Ended by the signal's default action, it would be reported as CrashExit.
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        // Holds what readLine() has not already taken. The two lines read earlier need no search,
        // since their patterns are anchored at both ends and leave no room for anything else.
        const QByteArray everything = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY(!everything.contains(demoPassword.toUtf8()));
        QVERIFY(!everything.contains(QByteArray::fromStdString(session)));
        QVERIFY(!everything.contains(QByteArray::fromStdString(cookieValue(byCode))));
        QVERIFY(!everything.contains(QByteArray::fromStdString(agentToken)));
    }

    // Help ends with exit code 0, every refusal with 2. The text {dir} stands for the test's data
    // folder, whose path is filled in when the row runs.
    void executableRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("help") << QStringList { "--help" } << 0;
        QTest::newRow("any address") << QStringList { "--listen", "0.0.0.0:8787" } << 2;
        QTest::newRow("private address") << QStringList { "--listen", "10.0.0.1:1" } << 2;
        QTest::newRow("IPv6 any") << QStringList { "--listen", "[::]:8787" } << 2;
        QTest::newRow("port out of range") << QStringList { "--listen", "127.0.0.1:70000" } << 2;
        QTest::newRow("unknown option") << QStringList { "--port", "8787" } << 2;
        QTest::newRow("missing value") << QStringList { "--listen" } << 2;
        QTest::newRow("missing site file") << QStringList { "--site", "{dir}/missing.json" } << 2;
        QTest::newRow("site file not an object") << QStringList { "--site", "{dir}/array.json" } << 2;
        QTest::newRow("downloads not a folder") << QStringList { "--downloads", "{dir}/array.json" } << 2;
    }
    void executableRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        // One file serves two rows: as a site file that is valid JSON but not an object, and as a
        // downloads path that is not a folder. Nothing creates missing.json, which the "missing
        // site file" row depends on.
        QFile array(m_dataDir->filePath(QStringLiteral("array.json")));
        QVERIFY(array.open(QIODevice::WriteOnly));
        array.write("[]");
        array.close();
        args.replaceInStrings(QStringLiteral("{dir}"), m_dataDir->path());

        QProcess process;
        // The data folder is appended after the row's arguments. In the "missing value" row the
        // program therefore sees --listen followed by another option, not by the end of the line.
        process.start(QStringLiteral(VANTREL_DEV_CONSOLE_EXE),
            args + QStringList { "--data", m_dataDir->filePath(QStringLiteral("exe")) });
        // The program has to end by itself. If it accepted the arguments and began to serve, this
        // wait would run out and fail the row.
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        // Help is the requested result and goes to standard output. A refusal leaves that channel
        // empty and gives its reason on standard error, so a script reading the output never
        // mistakes an error for a result.
        if (exitCode == 0) {
            QVERIFY(out.contains("usage: vantrel-dev-console"));
        } else {
            QVERIFY2(out.isEmpty(), out.constData());
            QVERIFY(!err.trimmed().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(DevConsoleCommandLineTest)
#include "tst_dev_console_command_line.moc"
