// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The sign-in secrets (cookies, agent token) of this user. They live in the
// credential store; an older installation may still hold one in the preferences
// store, and a read moves it over so that no secret stays in the clear (also one
// left behind by an earlier move that could not remove it).
namespace StoredCredentials {
QCoro::Task<std::optional<QString>> read(QString key);
QCoro::Task<> write(QString key, QString value);
// Removes the entry from both stores.
QCoro::Task<> remove(QString key);
}
