// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "accessible_tree.h"
#include "closed_port.h"
#include "console_paths.h"
#include "fake_console.h"
#include "fake_core.h"
#include "fake_resolver.h"
#include "fake_stores.h"
#include "page_window.h"
#include "screenshots.h"
#include "temporary_home.h"
#include "user_input.h"

#include "agent/agent_service.h"
#include "diagnosis/network_diagnosis.h"
#include "pages/diagnosis_page_state.h"

#include <QAccessible>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// Runs the diagnosis page against consoles on loopback and checks the step lines, the clipboard,
// the exported file and the accessible texts that a run leaves behind. show() opens the page, lets
// its automatic first run end, swaps in the test's name lookup, addresses and clock, and starts a
// second run, which is the one the tests look at. showFinished() also waits for that run to end.
// The clock moves 5 ms per reading, which keeps the shown times fixed. cleanup() drops the page
// before the agent service it was given.
const QString nodeId = QStringLiteral("6f1c2a9e-3b7d-4c55-9a1e-2d8b7c4e0f13");

}

// The network diagnosis screen offscreen: the steps as the user sees them while
// they run, pass and fail; rerun, copy and export by click, keyboard and a
// screen reader's actions.
class TestDiagnosisPage : public QObject
{
    Q_OBJECT

    FakeCore _fake;
    FakeResolver _resolver;
    FakeConsole _console;
    // Stays null unless tlsConsole() is called. Held here so that the server outlives the helper
    // and is there for the whole run.
    std::unique_ptr<FakeConsole> _tls;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<AgentService> _agent;
    PageWindow _shown;
    // Not set back between tests: only the difference between two readings shows, never the value
    // itself.
    qint64 _now = 0;

    QQuickWindow *window() const { return _shown.window(); }
    QQuickItem *page() const { return _shown.page(); }
    QQuickItem *item(const QString &name) const { return UserInput::findItem(window(), name); }
    DiagnosisPageState *state() const { return page()->property("state").value<DiagnosisPageState *>(); }
    // Missing and hidden texts both read as empty, so comparing with an empty string says that the
    // user sees nothing there.
    QString shownText(const QString &name) const
    {
        QQuickItem *text = item(name);
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

    // The page over a console at this address; its first run, which the page
    // starts as it opens, is left to end; then a run with the test's probes, by
    // the rerun button.
    void show(const QString &console)
    {
        _agent = std::make_unique<AgentService>(console, AgentService::PollIntervals {});
        // The id comes from the stored preferences, so waiting for it makes sure the service has
        // read them before the page opens.
        QTRY_COMPARE(_agent->nodeId(), nodeId);
        const QString why = _shown.load(
            QStringLiteral("DiagnosisPage.qml"), { { "agentService", QVariant::fromValue(_agent.get()) } });
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The first run still uses the engine's own probes, whose speed the test does not control,
        // so it gets a longer limit than usual. The probes are replaced only once this run is
        // over.
        QTRY_VERIFY_WITH_TIMEOUT(!state()->running(), 15000);
        auto *engine = state()->findChild<NetworkDiagnosis *>();
        QVERIFY(engine);
        // Starts from the engine's own set and replaces three entries; the others stay as they
        // were.
        NetworkDiagnosis::Probes probes = engine->probes();
        probes.resolve = _resolver.resolver();
        probes.addresses
            = [] { return LocalAddresses::Interfaces { { QHostAddress(QStringLiteral("192.168.1.20")) } }; };
        // Two readings in a row are 5 apart, such as 100 and 105, so a step timed from one to the
        // next shows "5 毫秒" however long it really took.
        probes.clock = [this] { return _now += 5; };
        engine->setProbes(std::move(probes));
        // Returns with the new run just started, so a test that holds the lookup can look at the
        // page in the middle of it.
        CLICK_ITEM(window(), "rerunButton");
    }

    void showFinished(const QString &console)
    {
        show(console);
        QTRY_VERIFY(!state()->running());
        // Lets updates that are still queued reach the page before its texts are read.
        QCoreApplication::processEvents();
    }

    QString tlsConsole()
    {
        // This certificate makes the TLS step fail for its issuer. The address uses the name
        // localhost, which init() gives to the fake resolver.
        _tls = std::make_unique<FakeConsole>(withTestCertificate(QStringLiteral("untrusted")));
        return QStringLiteral("https://localhost:%1").arg(_tls->port());
    }

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init()
    {
        _fake.reset();
        _fake.setAnswer("GetVersion", "1.0.0");
        // A fresh resolver also drops the hold flag and the held lookups that an earlier test may
        // have left.
        _resolver = {};
        _resolver.names.insert(QStringLiteral("localhost"), QHostAddress::LocalHost);
        _console.script(sitePath, ScriptedAnswer::json(200, R"({"site_name":"Vantrel"})"));
        _platform = std::make_unique<FakePlatform>();
        _platform->preferences->values.insert(QStringLiteral("node_id"), nodeId);
        // A recognisable value, so that the export test can search the written file for it.
        _platform->credentials->values.insert(QStringLiteral("token"), QStringLiteral("tok-secret"));
    }
    void cleanup()
    {
        // The page goes first, then the service it points to, and the servers and stores behind
        // them after that.
        _shown.reset();
        _agent.reset();
        _tls.reset();
        _platform.reset();
    }

    // Every step's line as it ended: passed with its time and what it found, the
    // TLS step not needed over http; no advice anywhere.
    void passingRun()
    {
        showFinished(_console.url());
        QCOMPARE(shownText(QStringLiteral("step1Title")), QStringLiteral("1. 解析控制台地址"));
        QCOMPARE(shownText(QStringLiteral("step1State")), QStringLiteral("通过 · 5 毫秒"));
        QCOMPARE(shownText(QStringLiteral("step1Detail")), QStringLiteral("127.0.0.1"));
        // The address is plain http, so the TLS step is skipped as not applicable and the steps
        // after it still run.
        QCOMPARE(shownText(QStringLiteral("step3State")), QStringLiteral("不适用"));
        QCOMPARE(shownText(QStringLiteral("step4Detail")), QStringLiteral("HTTP 200，JSON"));
        QCOMPARE(shownText(QStringLiteral("step5Detail")), QStringLiteral("已停止；代理核心版本 1.0.0"));
        QCOMPARE(shownText(QStringLiteral("step6Detail")), QStringLiteral("192.168.1.20"));
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(shownText(QStringLiteral("step%1Advice").arg(i)), QString());
        QCOMPARE(
            item(QStringLiteral("step6Mark"))->property("color").value<QColor>(), QColor(QStringLiteral("#22C55E")));
    }

    // The failed step says what it means in red; the later ones were not run.
    void failingRun()
    {
        showFinished(tlsConsole());
        QCOMPARE(shownText(QStringLiteral("step3State")), QStringLiteral("失败 · 5 毫秒"));
        QCOMPARE(shownText(QStringLiteral("step3Detail")), QStringLiteral("证书的签发者不受信任"));
        QCOMPARE(shownText(QStringLiteral("step3Advice")),
            QStringLiteral("无法与控制台建立安全连接，请检查系统时间，或网络中是否有拦截 HTTPS 的设备"));
        QCOMPARE(
            item(QStringLiteral("step3Advice"))->property("color").value<QColor>(), QColor(QStringLiteral("#EF4444")));
        // A failure ends the run: steps 4 to 6 keep their lines but have no detail.
        for (int i = 4; i <= 6; ++i) {
            QCOMPARE(shownText(QStringLiteral("step%1State").arg(i)), QStringLiteral("未运行"));
            QCOMPARE(shownText(QStringLiteral("step%1Detail").arg(i)), QString());
        }
    }

    // While a step runs it turns, and the actions wait for the run's end.
    void running()
    {
        // Set before show(), yet the page's first run is not held, because the fake resolver is
        // put in only after that run has ended.
        _resolver.hold = true;
        show(QStringLiteral("http://localhost:%1").arg(QUrl(_console.url()).port()));
        QTRY_VERIFY(item(QStringLiteral("step1Busy"))->isVisible());
        QVERIFY(!item(QStringLiteral("step1Mark"))->isVisible());
        QCOMPARE(shownText(QStringLiteral("step1State")), QStringLiteral("进行中"));
        for (const char *button : { "rerunButton", "copyReportButton", "exportReportButton" })
            QVERIFY(!UserInput::whyNotClickable(window(), QString::fromLatin1(button)).isEmpty());
        // Answers the newest held lookup, the one this run is waiting for, and so lets the run go
        // on to its end.
        _resolver.answer(_resolver.held.size() - 1, QStringLiteral("localhost"));
        QTRY_VERIFY(!state()->running());
        QCOMPARE(UserInput::whyNotClickable(window(), QStringLiteral("copyReportButton")), QString());
    }

    // Leaving the page while a step runs: the page goes, its lookup lands nowhere.
    void leavingWhileRunning()
    {
        _resolver.hold = true;
        show(QStringLiteral("http://localhost:%1").arg(QUrl(_console.url()).port()));
        QTRY_VERIFY(state()->running());
        // The page's first run may already have asked the console, so the count is taken here and
        // compared later, in place of expecting zero.
        const qsizetype asked = _console.requestsTo(sitePath).size();
        _shown.reset();
        // The lookups under way were tied to the page's run, gone with it.
        for (const auto &lookup : std::as_const(_resolver.held))
            QVERIFY(!lookup.first);
        // Answers the lookups after the page is gone. If one still carried the run on, another
        // request would reach the console and the count would differ.
        for (qsizetype i = 0; i < _resolver.held.size(); ++i)
            _resolver.answer(i, QStringLiteral("localhost"));
        QCoreApplication::processEvents();
        QCOMPARE(_console.requestsTo(sitePath).size(), asked);
    }

    // "复制报告" by a click puts the report on the clipboard and says so.
    void copyByClick()
    {
        // Nothing listens on this port, so the lookup passes and the connection in step 2 is
        // refused.
        showFinished(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
        // Emptied first, so that a report left by an earlier test cannot make the comparison pass.
        QGuiApplication::clipboard()->clear();
        CLICK_ITEM(window(), "copyReportButton");
        QCOMPARE(QGuiApplication::clipboard()->text(), state()->report());
        QVERIFY(state()->report().contains(QStringLiteral("2. 连接控制台端口：失败（5 毫秒） — 连接被拒绝")));
        QTRY_COMPARE(shownText(QStringLiteral("toastText")), QStringLiteral("已复制诊断报告"));
    }

    // "导出诊断报告" by the keyboard: the save dialog, then the file with the
    // report, the environment and the log; a file there is replaced only when
    // the user says so.
    void exportByKeyboard()
    {
        QTemporaryDir home;
        // The returned object has to be kept in a variable, since its lifetime decides how long
        // the temporary home is in force. It is declared after the folder, so it goes before the
        // folder is removed.
        const auto restore = temporaryHome(home);
        showFinished(_console.url());
        const QString path = state()->defaultFile().toLocalFile();
        // Stops the test before anything is written if the proposed file lies outside the
        // temporary folder.
        QVERIFY(path.startsWith(home.path()));
        QObject *dialog = page()->findChild<QObject *>(QStringLiteral("exportDialog"));
        QVERIFY(dialog);
        item(QStringLiteral("exportReportButton"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Space);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // Accepts the dialog by calling its method, which takes the proposed file without
        // operating the dialog's own controls.
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY(written.startsWith(state()->report() + QStringLiteral("\n应用版本：1.0.0\n")));
        // The file is meant to be passed on, so neither the token nor the node id from init() may
        // appear in it.
        QVERIFY(!written.contains(QStringLiteral("tok-secret")));
        QVERIFY(!written.contains(nodeId));
        file.close();

        // The file now exists, so the same export has to ask first. Escape declines, and the call
        // to replaceExisting() after that must leave the size as it was.
        state()->exportTo(QUrl::fromLocalFile(path));
        QObject *replace = page()->findChild<QObject *>(QStringLiteral("replaceDialog"));
        QTRY_VERIFY(replace->property("visible").toBool());
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!replace->property("visible").toBool());
        state()->replaceExisting();
        // Compared in bytes: the Chinese characters take three bytes each in UTF-8, so the length
        // of the string would be too small.
        QCOMPARE(QFile(path).size(), written.toUtf8().size());
    }

    // A screen reader reads each step as one line with the advice as its
    // description, and presses the buttons.
    void readByAScreenReader()
    {
        showFinished(tlsConsole());
        QVERIFY(AccessibleTree::contains(window(), QAccessible::StaticText, QStringLiteral("网络诊断")));
        // The line is put together from title, state, time and finding, so a screen reader gets
        // the whole step in one piece.
        QAccessibleInterface *failed = AccessibleTree::find(window(), QAccessible::StaticText,
            QStringLiteral("3. TLS 握手与证书：失败（5 毫秒） — 证书的签发者不受信任"));
        QVERIFY(failed);
        QCOMPARE(failed->text(QAccessible::Description),
            QStringLiteral("无法与控制台建立安全连接，请检查系统时间，或网络中是否有拦截 HTTPS 的设备"));
        QVERIFY(AccessibleTree::contains(window(), QAccessible::StaticText, QStringLiteral("4. 控制台应答：未运行")));

        QAccessibleInterface *copy = AccessibleTree::find(window(), QAccessible::Button, QStringLiteral("复制报告"));
        QVERIFY(copy);
        QGuiApplication::clipboard()->clear();
        // Goes through the accessibility action and not the mouse. The clipboard was emptied just
        // before, so the report can only come from this press.
        copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), state()->report());
        QVERIFY(AccessibleTree::contains(window(), QAccessible::Button, QStringLiteral("重新诊断")));
        QVERIFY(AccessibleTree::contains(window(), QAccessible::Button, QStringLiteral("导出诊断报告")));
    }

    void screenshots_data() { Screenshots::addAppearances(); }
    void screenshots()
    {
        if (!Screenshots::wanted())
            QSKIP("VANTREL_SCREENSHOT_DIR is not set");
        QFETCH(bool, dark);
        const QString suffix = Screenshots::useAppearance(dark);
        showFinished(_console.url());
        QVERIFY(Screenshots::save(window(), QStringLiteral("diagnosis-passed") + suffix));
        // Three scenes share one test, so the fixture is taken down and set up by hand between
        // them. Without this the next scene would start with the previous page and resolver.
        cleanup();
        init();
        showFinished(tlsConsole());
        QVERIFY(Screenshots::save(window(), QStringLiteral("diagnosis-tls-failed") + suffix));
        cleanup();
        init();
        // Must follow init(), which replaces the resolver and would clear the flag. The held
        // lookup keeps step 1 turning while the picture is taken.
        _resolver.hold = true;
        show(QStringLiteral("http://localhost:%1").arg(QUrl(_console.url()).port()));
        QTRY_VERIFY(item(QStringLiteral("step1Busy"))->isVisible());
        QVERIFY(Screenshots::save(window(), QStringLiteral("diagnosis-running") + suffix));
        Screenshots::setDark(false);
    }
};

QTEST_MAIN(TestDiagnosisPage)
#include "tst_diagnosis_page.moc"
