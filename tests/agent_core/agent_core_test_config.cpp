// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent_core_test_config.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <algorithm>

// Leaves retry_max_ms out, so a test whose result depends on the cap has to insert that key
// itself.
QJsonObject configFor(const QByteArray& server)
{
    return {
        { "server", QString::fromUtf8(server) },
        { "token", kToken },
        { "node_id", kNodeId },
        { "connect_ip", QJsonArray { "127.0.0.1" } },
        { "debug", false },
        { "heartbeat_interval_ms", 20 },
        { "retry_initial_ms", 20 },
    };
}

QByteArray toJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray loopbackUrl(quint16 port)
{
    return "http://127.0.0.1:" + QByteArray::number(port);
}

// Listening on port 0 makes the system pick a free port. The number is read while the probe still
// listens; its destructor closes the listener on return, which is what makes later connections
// fail.
quint16 refusingPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool anyContains(const QStringList& lines, const QString& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
}
