// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "await_task.h"
#include "captured_log.h"
#include "screenshots.h"
#include "scripted_agent.h"

#include "app/tray_model.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

#include <memory>

// The tray's model over a real agent service and the scriptable agent core: what
// it shows for each state, its start/stop entry with the home screen's rules, and
// quitting.
class TestTrayModel : public QObject
{
    Q_OBJECT

    ScriptedAgent _agent;
    // It is handed a raw pointer to _agent.service, so cleanup() and toggle() reset it before that
    // service is unloaded or replaced.
    std::unique_ptr<TrayModel> _model;
    // What the tray asked for, in order: "message:<title>:<text>", "window", "quit".
    QStringList _asked;

    // Needs a loaded _agent.service. The signals are connected before the service and the sign-in
    // flag are set, so a request raised by either step would already land in _asked. The model
    // starts signed in; toggle() sets the flag again afterwards for the rows that want otherwise.
    void makeModel()
    {
        _model = std::make_unique<TrayModel>();
        connect(_model.get(), &TrayModel::messageRequested, this, [this](const QString &title, const QString &text) {
            _asked << QStringLiteral("message:") + title + u':' + text;
        });
        connect(_model.get(), &TrayModel::windowRequested, this, [this] { _asked << QStringLiteral("window"); });
        connect(_model.get(), &TrayModel::quitRequested, this, [this] { _asked << QStringLiteral("quit"); });
        _model->setAgentService(_agent.service.get());
        _model->setSignedIn(true);
    }

private Q_SLOTS:
    // The service must exist before makeModel() passes it on. The list is emptied first because
    // the one test object, and so _asked, lives through all test functions and data rows.
    void init()
    {
        _asked.clear();
        QVERIFY(_agent.load());
        makeModel();
    }
    // Undoes init() in reverse: the model goes first, while the service it points to still exists.
    void cleanup()
    {
        _model.reset();
        _agent.unload();
    }

    void showsTheAgentState_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("darkPanel");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("toggleText");
        QTest::newRow("stopped, light panel") << false << false << false << "未连接"
                                              << "tray-stopped-light"
                                              << "启动";
        QTest::newRow("stopped, dark panel") << false << false << true << "未连接"
                                             << "tray-stopped-dark"
                                             << "启动";
        // Running outranks connected: with running false and connected true the model must still
        // show 未连接, the stopped icon and 启动.
        QTest::newRow("stopped, connected flag left on") << false << true << false << "未连接"
                                                         << "tray-stopped-light"
                                                         << "启动";
        QTest::newRow("connecting, light panel") << true << false << false << "连接中..."
                                                 << "tray-connecting-light"
                                                 << "停止";
        QTest::newRow("connecting, dark panel") << true << false << true << "连接中..."
                                                << "tray-connecting-dark"
                                                << "停止";
        QTest::newRow("connected, light panel") << true << true << false << "已连接"
                                                << "tray-connected-light"
                                                << "停止";
        QTest::newRow("connected, dark panel") << true << true << true << "已连接"
                                               << "tray-connected-dark"
                                               << "停止";
    }
    void showsTheAgentState()
    {
        QFETCH(bool, running);
        QFETCH(bool, connected);
        QFETCH(bool, darkPanel);
        QFETCH(QString, statusText);
        QFETCH(QString, icon);
        QFETCH(QString, toggleText);
        _model->setDarkPanel(darkPanel);
        // Leave the initial flags first, so that every row is a change the service notifies.
        _agent.pollStatus(true, !connected);
        // Made after the priming poll, so it counts the second poll alone. The "stopped, light
        // panel" row goes from true/true to false/false: two flags change, yet one changed() is
        // expected, so the tray redraws once per status and not once per flag.
        QSignalSpy redrawn(_model.get(), &TrayModel::changed);
        _agent.pollStatus(running, connected);
        QCOMPARE(redrawn.count(), 1);
        QCOMPARE(_model->statusText(), statusText);
        QCOMPARE(_model->iconName(), icon);
        QCOMPARE(_model->toggleText(), toggleText);
        QVERIFY(_model->toggleEnabled());
        QCOMPARE(TrayModel::openText(), QStringLiteral("打开 Vantrel"));
        QCOMPARE(TrayModel::quitText(), QStringLiteral("退出"));
        // The icon is there to draw, and is not another state's.
        QSvgRenderer renderer(_model->iconPath());
        // A missing or broken resource leaves the renderer invalid, which the name checks alone
        // would not show.
        QVERIFY2(renderer.isValid(), qPrintable(_model->iconPath()));
        QVERIFY(_model->iconPath().endsWith(icon + QStringLiteral(".svg")));
    }

    void everyIconDiffers()
    {
        // A set keeps equal contents once, so its size reaches 6 just when three statuses in two
        // tones give six different drawings; one file copied under a second name would give 5.
        QSet<QByteArray> drawings;
        for (const char *status : { "stopped", "connecting", "connected" }) {
            for (const char *tone : { "light", "dark" }) {
                QFile file(
                    QStringLiteral(":/vantrel/tray/tray-%1-%2.svg").arg(QLatin1String(status), QLatin1String(tone)));
                QVERIFY(file.open(QIODevice::ReadOnly));
                drawings.insert(file.readAll());
            }
        }
        QCOMPARE(drawings.size(), 6);
    }

    // The starts and stops columns count calls that reach the agent core, refused ones included,
    // while runningAfter tells whether the call took effect. The answer is scripted for the call
    // that fits the running column, so in rows with 0 starts and 0 stops it goes unused.
    void toggle_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("stops");
        QTest::addColumn<bool>("runningAfter");

        const QString server = ScriptedAgent::serverUrl;
        const QStringList nothing;
        const QByteArray started = R"({"status":"started"})";
        QTest::newRow("running: stopped")
            << server << "t" << true << true << QByteArray(R"({"status":"stopped"})") << nothing << 0 << 1 << false;
        QTest::newRow("running: stop refused")
            << server << "t" << true << true << QByteArray(R"({"error":"代理未运行"})")
            << QStringList { "message:无法停止代理:代理未运行" } << 0 << 1 << true;
        // Being signed out blocks starting but not stopping, so an agent that is still running can
        // be stopped from the tray.
        QTest::newRow("running, signed out: still stopped")
            << server << "t" << false << true << QByteArray(R"({"status":"stopped"})") << nothing << 0 << 1 << false;
        QTest::newRow("stopped: started") << server << "t" << true << false << started << nothing << 1 << 0 << true;
        QTest::newRow("stopped: start refused")
            << server << "t" << true << false << QByteArray(R"({"error":"令牌无效"})")
            << QStringList { "message:无法启动代理:令牌无效" } << 1 << 0 << false;
        // An error that is not a string still means the start failed, so the agent stays stopped,
        // but it holds no text to show and no message is asked for.
        QTest::newRow("stopped: error not a text")
            << server << "t" << true << false << QByteArray(R"({"error":42})") << nothing << 1 << 0 << false;
        // A missing server or token is caught before the core is called, hence 0 starts. The
        // message comes first and the window request second, and _asked is compared in that order.
        const QStringList configureFirst { "message:无法启动代理:请先配置服务器和令牌", "window" };
        QTest::newRow("no token") << server << "" << true << false << started << configureFirst << 0 << 0 << false;
        QTest::newRow("no server") << ""
                                   << "t" << true << false << started << configureFirst << 0 << 0 << false;
        // The last account's token may still be in the service after signing out.
        QTest::newRow("stopped, signed out: nothing")
            << server << "t" << false << false << started << nothing << 0 << 0 << false;
    }
    void toggle()
    {
        QFETCH(QString, server);
        QFETCH(QString, token);
        QFETCH(bool, signedIn);
        QFETCH(bool, running);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, asked);
        QFETCH(int, starts);
        QFETCH(int, stops);
        QFETCH(bool, runningAfter);
        // The model built by init() points to the service that loadService() is about to replace,
        // so it has to go first.
        _model.reset();
        // The store is emptied before the new service is loaded, so that it finds no token. The
        // column is looked at for emptiness alone: the "t" of the other rows is never written
        // anywhere.
        if (token.isEmpty())
            _agent.platform->credentials->values.clear();
        QVERIFY(_agent.loadService(server));
        makeModel();
        if (running)
            _agent.pollStatus(true, true);
        _model->setSignedIn(signedIn);
        // Either flag is enough: signed out but running gives true, signed out and stopped gives
        // false. The rows without a server or token are signed in and so stay enabled, which lets
        // toggle() answer with the configuration message.
        QCOMPARE(_model->toggleEnabled(), signedIn || running);
        _agent.core.setAnswer(running ? "StopAgent" : "StartAgent", answer);

        _model->toggle();
        // Nothing is awaited here, so the core call and the message that follows its answer are
        // polled for. The separate counts are checked afterwards, since the sum would not tell a
        // start from a stop.
        QTRY_COMPARE(_agent.core.callCount("StartAgent") + _agent.core.callCount("StopAgent"), starts + stops);
        QTRY_COMPARE(_asked, asked);
        QCOMPARE(_agent.core.callCount("StartAgent"), starts);
        QCOMPARE(_agent.core.callCount("StopAgent"), stops);
        QCOMPARE(_agent.service->isRunning(), runningAfter);
        QCOMPARE(_model->toggleText(), runningAfter ? QStringLiteral("停止") : QStringLiteral("启动"));
    }

    // Sign-out has begun and the stored sign-in is still being cleared: the root
    // still counts as signed in, yet the entry is off, and a menu that was already
    // open when sign-out began starts nothing either.
    void nothingStartsWhileSigningOut()
    {
        QSignalSpy changed(_model.get(), &TrayModel::changed);
        _agent.service->beginSignOut();
        QVERIFY(changed.count() > 0);
        QVERIFY(!_model->toggleEnabled());
        // The menu entry's toggle() and a direct, awaited _toggle() both run while sign-out is
        // under way. Together they may leave one message and no StartAgent call.
        _model->toggle();
        QTest::qWait(0);
        awaitTask(_model->_toggle());
        QCOMPARE(_agent.core.callCount("StartAgent"), 0);
        QCOMPARE(_asked, QStringList { "message:无法启动代理:已退出登录，请重新登录后再启动" });

        // Cancelling brings the entry back without a new load or sign-in, and the next toggle()
        // reaches the core.
        _agent.service->cancelSignOut();
        QVERIFY(_model->toggleEnabled());
        _model->toggle();
        QTRY_COMPARE(_agent.core.callCount("StartAgent"), 1);
    }

    void noAgentServiceNoAction()
    {
        // A null service is a valid state for the model: the entry is off, the status reads as
        // stopped and toggle() does nothing.
        _model->setAgentService(nullptr);
        QVERIFY(!_model->toggleEnabled());
        QCOMPARE(_model->statusText(), QStringLiteral("未连接"));
        _model->toggle();
        // Gives queued work a turn, so that a start or message posted by toggle() would show in
        // the checks below.
        QTest::qWait(0);
        QCOMPARE(_agent.core.callCount("StartAgent"), 0);
        QVERIFY(_asked.isEmpty());
    }

    void quitStopsARunningAgentOnce_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("stops");
        QTest::newRow("running") << true << 1;
        QTest::newRow("stopped") << false << 0;
    }
    void quitStopsARunningAgentOnce()
    {
        QFETCH(bool, running);
        QFETCH(int, stops);
        // The agent counts as running through a polled status, not through a start, so the
        // StartAgent count can be expected to be 0 further down.
        if (running)
            _agent.pollStatus(true, true);
        _model->quit();
        // Checked without waiting: by the time quit() returns, the stop has been made and the quit
        // request raised.
        QCOMPARE(_agent.core.callCount("StopAgent"), stops);
        QCOMPARE(_asked, QStringList { QStringLiteral("quit") });
        QVERIFY(!_agent.service->isRunning());
        // A second choice while the process ends neither stops again nor asks again,
        // and the menu takes no other action meanwhile.
        _model->quit();
        QVERIFY(!_model->toggleEnabled());
        _model->toggle();
        QTest::qWait(0);
        QCOMPARE(_agent.core.callCount("StopAgent"), stops);
        QCOMPARE(_agent.core.callCount("StartAgent"), 0);
        QCOMPARE(_asked, QStringList { QStringLiteral("quit") });
    }

    void quitEndsEvenWhenTheStopFails()
    {
        _agent.pollStatus(true, true);
        _agent.core.setNullAnswer("StopAgent");
        // Has to exist before quit(), whose failed stop is expected as a single log line instead
        // of holding back the quit request.
        CapturedLog log;
        _model->quit();
        QCOMPARE(_agent.core.callCount("StopAgent"), 1);
        QCOMPARE(_asked, QStringList { QStringLiteral("quit") });
        QCOMPARE(log.lines.size(), 1);
        QCOMPARE(log.lines.first().category, QStringLiteral("vantrel.uncaught"));
    }

    // The tray cannot be captured where there is none: the model is drawn instead,
    // every state's icon and menu, on a light and on a dark desktop.
    void preview_data() { Screenshots::addAppearances(); }
    void preview()
    {
        QFETCH(bool, dark);
        const QString suffix = Screenshots::useAppearance(dark);
        _model->setDarkPanel(dark);
        QVariantList states;
        // Three pairs cover what the model can show; the fourth, stopped with the connected flag
        // on, looks the same as plain stopped. Icon and texts are copied out after each poll,
        // because the next poll changes what the model returns.
        for (const auto &[running, connected] : { std::pair { false, false }, { true, false }, { true, true } }) {
            _agent.pollStatus(running, connected);
            QFile icon(_model->iconPath());
            QVERIFY2(icon.open(QIODevice::ReadOnly), qPrintable(_model->iconPath()));
            states << QVariantMap { { "svg", QString::fromUtf8(icon.readAll()) }, { "status", _model->statusText() },
                { "toggle", _model->toggleText() }, { "open", TrayModel::openText() },
                { "quit", TrayModel::quitText() } };
        }
        QQuickView view;
        // Initial properties take effect when the root object is created, so they must be set
        // before setSource().
        view.setInitialProperties({ { "states", states }, { "dark", dark } });
        view.setSource(QUrl::fromLocalFile(QStringLiteral(VANTREL_TRAY_PREVIEW)));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Every icon drawn from its file.
        QList<QQuickItem *> icons;
        // Walks the whole item tree with a stack instead of findChildren(), since items made by a
        // view's delegates are visual children and need not be QObject children of the root.
        QList<QQuickItem *> pending { view.rootObject() };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->objectName() == u"trayIcon")
                icons << item;
            pending << item->childItems();
        }
        // Three states are passed in and six icons expected, two for each state. The count also
        // keeps the loop below from passing on an empty list.
        QCOMPARE(icons.size(), 6);
        for (QQuickItem *icon : icons)
            QVERIFY(icon->property("valid").toBool());
        QVERIFY(Screenshots::save(&view, QStringLiteral("tray") + suffix));
        Screenshots::setDark(false);
    }

    void openingAsksForTheWindow()
    {
        _model->openWindow();
        QCOMPARE(_asked, QStringList { QStringLiteral("window") });
    }
};

// Needs a GUI application object, because preview() shows a QQuickView.
QTEST_MAIN(TestTrayModel)
#include "tst_tray_model.moc"
