// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent_service_probe.h"
#include "await_task.h"
#include "fake_core.h"

#include "agent/agent_service.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// What the agent service's tests share: the console they name, a service whose first
// load has completed with its notifications counted, and the test class they derive
// from.

const QString serverUrl = QStringLiteral("http://127.0.0.1:9");

// A service whose first load has completed, with its notifications counted both
// through a listener and through the Qt signal.
struct CountedService {
    std::unique_ptr<AgentService> service;
    int notified = 0;
    std::unique_ptr<QSignalSpy> changed;

    explicit CountedService(AgentService::PollIntervals intervals = {})
        : service(std::make_unique<AgentService>(serverUrl, intervals))
    {
        service->addListener([this] { ++notified; });
        changed = std::make_unique<QSignalSpy>(service.get(), &AgentService::changed);
        if (!QTest::qWaitFor([this] { return notified > 0; }))
            qWarning("the first configuration load did not finish");
    }
    // Notifications since the last call; the listener and the signal must agree.
    int take()
    {
        const int count = notified;
        const bool agree = changed->count() == count;
        notified = 0;
        changed->clear();
        return agree ? count : -1;
    }
    void startRunning()
    {
        awaitTask(service->start());
        take();
    }
};

// The agent service's tests over the scriptable core: each test starts from its
// default answers and ends with every string it handed out given back, once.
class AgentServiceTest : public QObject
{
    Q_OBJECT

protected:
    FakeCore _fake;

    // The agent reports this at a status poll, run now.
    void pollStatus(AgentService &service, const char *answer)
    {
        _fake.setAnswer("GetStatus", answer);
        AgentServiceProbe::pollStatus(service);
    }

private Q_SLOTS:
    void initTestCase() { FakeCore::useAsAgentCore(); }
    void init() { _fake.reset(); }
    void cleanup()
    {
        QCOMPARE(_fake.outstandingStrings(), 0);
        QCOMPARE(_fake.badFreeCount(), 0);
    }
};
