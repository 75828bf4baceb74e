// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "vantrel_agent.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <atomic>

// The agent core opened through the platform loader, as the app opens it.
// Every answer is copied and handed back to FreeCString at once.
class AgentLibrary {
public:
    explicit AgentLibrary(const char* path);
    AgentLibrary(const AgentLibrary&) = delete;
    AgentLibrary& operator=(const AgentLibrary&) = delete;

    bool isLoaded() const { return loadError_.isEmpty(); }
    QString loadError() const { return loadError_; }

    QJsonObject start(const QByteArray& config);
    QJsonObject startWithNull();
    QJsonObject stop();
    QJsonObject status();
    QJsonObject logs(qint32 offset);
    QByteArray version();
    void freeNull();

    // Answers that were NULL or not a JSON object where one was due.
    int badAnswers() const { return badAnswers_.load(); }

private:
    QByteArray take(char* answer);
    QJsonObject takeObject(char* answer);

    QString loadError_;
    decltype(&::StartAgent) start_ = nullptr;
    decltype(&::StopAgent) stop_ = nullptr;
    decltype(&::GetStatus) status_ = nullptr;
    decltype(&::GetLogs) logs_ = nullptr;
    decltype(&::GetVersion) version_ = nullptr;
    decltype(&::FreeCString) free_ = nullptr;
    std::atomic<int> badAnswers_ { 0 };
};
