// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

inline constexpr char kToken[] = "tok-7f3a9c-never-log-me";
inline constexpr char kNodeId[] = "3f1c2a9e-5b7d-4e8a-9c1f-0a2b3c4d5e6f";
inline constexpr int kWaitMs = 5000;

// The short heartbeat period and retry delay keep every test fast.
QJsonObject configFor(const QByteArray& server);
QByteArray toJson(const QJsonObject& object);
QByteArray loopbackUrl(quint16 port);
// A loopback port nobody listens on: connections to it are refused.
quint16 refusingPort();
bool anyContains(const QStringList& lines, const QString& text);
