// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "dev_console_server.h"
#include "running_console.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

// Helpers shared by the development console's test files.
namespace console_test {

inline constexpr int kFastIterations = 1000;

// "vantrel_session=<64 hex>; Path=/; HttpOnly; SameSite=Lax", the value captured.
const QRegularExpression &sessionCookiePattern();
const QRegularExpression &hex64Pattern();

nlohmann::json bodyOf(const httplib::Result &result);
// Every refusal must carry {"message": "<non-empty text>"}.
bool hasMessage(const httplib::Result &result);
QString messageOf(const httplib::Result &result);
// The session cookie's value from the answer's Set-Cookie, empty when it has none.
std::string cookieValue(const httplib::Result &result);
httplib::Result postJson(
    httplib::Client &client, const std::string &path, const nlohmann::json &body, const httplib::Headers &headers = {});

} // namespace console_test

// A console in-process on a loopback port, with its own data folder, a clock the
// test moves and a book of the one-time codes it sends. Test classes inherit it
// and call prepare() from init() and finish() from cleanup().
class ConsoleFixture
{
protected:
    bool prepare();
    void finish();

    vantrel::devconsole::DevConsoleSettings settings() const;
    void start(vantrel::devconsole::DevConsoleSettings s);
    void restart() { start(settings()); }
    httplib::Client client() const { return m_console->client(); }
    bool stillServing();

    httplib::Result signUp(const std::string &email, const std::string &password, const std::string &name = "Ann");
    std::string sessionFor(const std::string &email, const std::string &password);
    httplib::Result nodeGroup(const std::string &cookieHeader);
    httplib::Result requestCode(const std::string &email);
    httplib::Result signInWithCode(const std::string &email, const std::string &code);

    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<CodeBook> m_codes;
    std::unique_ptr<RunningConsole> m_console;
};
