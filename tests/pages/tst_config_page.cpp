// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "fake_core.h"
#include "fake_stores.h"
#include "page_window.h"
#include "user_input.h"

#include "agent/agent_service.h"
#include "pages/config_page_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The settings screen offscreen, driven as a user drives it.
class TestConfigPage : public QObject
{
    Q_OBJECT

    FakeCore _fake;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<AgentService> _agent;
    PageWindow _shown;

    QQuickWindow *window() const { return _shown.window(); }
    QQuickItem *page() const { return _shown.page(); }
    ConfigPageState *state() const { return page()->property("state").value<ConfigPageState *>(); }

    void show()
    {
        const QString why
            = _shown.load(QStringLiteral("ConfigPage.qml"), { { "agentService", QVariant::fromValue(_agent.get()) } });
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init()
    {
        _fake.reset();
        _platform = std::make_unique<FakePlatform>();
        _agent = std::make_unique<AgentService>(QStringLiteral("http://127.0.0.1:9"), AgentService::PollIntervals {});
    }
    void cleanup()
    {
        _shown.reset();
        _agent.reset();
        _platform.reset();
    }

    void backControlAsksToClose()
    {
        show();
        QCOMPARE(state()->agentService(), _agent.get());
        QSignalSpy back(page(), SIGNAL(backRequested()));
        CLICK_ITEM(window(), "backButton");
        QCOMPARE(back.size(), 1);
    }
};

QTEST_MAIN(TestConfigPage)
#include "tst_config_page.moc"
