// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "agent/agent_service.h"
#include "console/update_info.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSignalSpy>

#include <memory>

// The agent service the home screen's tests drive over the scriptable agent core,
// and a stand-in for its start-up update check.
namespace HomeAgent {

// What GetStatus answers for these flags.
inline QByteArray statusAnswer(bool running, bool connected)
{
    return QByteArray(R"({"running":)") + (running ? "true" : "false") + R"(,"connected":)"
        + (connected ? "true" : "false") + '}';
}

// A service whose first configuration load has completed; null if it never did.
inline std::unique_ptr<AgentService> loadedService(const QString &server, AgentService::PollIntervals intervals)
{
    auto service = std::make_unique<AgentService>(server, intervals);
    QSignalSpy loaded(service.get(), &AgentService::changed);
    if (!loaded.wait())
        return nullptr;
    return service;
}

// An update check that finds `latest` published, without a server.
inline QCoro::Task<UpdateInfo> published(QString current, QString latest)
{
    const bool differs = latest != current;
    co_return UpdateInfo { .currentVersion = current,
        .latestVersion = latest,
        .hasUpdate = differs,
        .downloadUrl = differs ? QStringLiteral("https://download.vantrel.example/app/vantrel.deb") : QString() };
}

}
