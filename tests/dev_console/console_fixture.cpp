// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console_fixture.h"

using nlohmann::json;

namespace console_test {

const QRegularExpression &sessionCookiePattern()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The anchors make the whole header count: a missing attribute or another order is no
    // match.
    static const QRegularExpression pattern(
        QStringLiteral("^vantrel_session=([0-9a-f]{64}); Path=/; HttpOnly; SameSite=Lax$"));
    return pattern;
}

const QRegularExpression &hex64Pattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern;
}

json bodyOf(const httplib::Result &result)
{
    // With exceptions turned off, broken JSON gives a discarded value that is no object. The
    // result must hold an answer, since it is dereferenced unchecked.
    return json::parse(result->body, nullptr, false);
}

bool hasMessage(const httplib::Result &result)
{
    const json body = bodyOf(result);
    // Each test guards the next: indexing a const object by a key it lacks is undefined, and get()
    // throws on a value of another type.
    return body.is_object() && body.contains("message") && body["message"].is_string()
        && !body["message"].get<std::string>().empty();
}

QString messageOf(const httplib::Result &result)
{
    // value() throws unless the body is an object, so ask hasMessage() first where that is in
    // doubt.
    return QString::fromStdString(bodyOf(result).value("message", std::string()));
}

std::string cookieValue(const httplib::Result &result)
{
    const auto match = sessionCookiePattern().match(QString::fromStdString(result->get_header_value("Set-Cookie")));
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

httplib::Result postJson(
    httplib::Client &client, const std::string &path, const json &body, const httplib::Headers &headers)
{
    return client.Post(path.c_str(), headers, body.dump(), "application/json");
}

} // namespace console_test

using namespace console_test;

bool ConsoleFixture::prepare()
{
    m_dataDir = std::make_unique<QTemporaryDir>();
    if (!m_dataDir->isValid())
        return false;
    // The folder, the clock and the code book must exist before restart(), because settings()
    // dereferences all three.
    m_clock = std::make_unique<ManualClock>();
    m_codes = std::make_unique<CodeBook>();
    restart();
    return true;
}

void ConsoleFixture::finish()
{
    // The console goes first, since it works in the folder that the next line deletes.
    m_console.reset();
    m_dataDir.reset();
}

vantrel::devconsole::DevConsoleSettings ConsoleFixture::settings() const
{
    vantrel::devconsole::DevConsoleSettings s;
    s.dataDir = m_dataDir->filePath(QStringLiteral("data")).toStdString();
    s.passwordIterations = kFastIterations;
    s.clock = m_clock->function();
    s.codeSink = m_codes->sink();
    return s;
}

void ConsoleFixture::start(vantrel::devconsole::DevConsoleSettings s)
{
    // The old console must have stopped before a new one opens the same data folder; plain
    // assignment would construct the new one first.
    m_console.reset();
    m_console = std::make_unique<RunningConsole>(std::move(s));
}

bool ConsoleFixture::stillServing()
{
    auto c = client();
    const auto result = c.Get("/api/system/config/site");
    return result && result->status == 200;
}

httplib::Result ConsoleFixture::signUp(const std::string &email, const std::string &password, const std::string &name)
{
    auto c = client();
    return postJson(c, "/api/auth/sign-up/email", { { "email", email }, { "password", password }, { "name", name } });
}

std::string ConsoleFixture::sessionFor(const std::string &email, const std::string &password)
{
    auto c = client();
    const auto result = postJson(c, "/api/auth/sign-in/email", { { "email", email }, { "password", password } });
    // A refusal and a missing answer both give an empty text.
    return result && result->status == 200 ? cookieValue(result) : std::string();
}

httplib::Result ConsoleFixture::nodeGroup(const std::string &cookieHeader)
{
    auto c = client();
    httplib::Headers headers;
    // An empty text means no Cookie header at all, not an empty one.
    if (!cookieHeader.empty())
        headers.emplace("Cookie", cookieHeader);
    return c.Post("/api/node/group/local", headers, "", "application/json");
}

httplib::Result ConsoleFixture::requestCode(const std::string &email)
{
    auto c = client();
    return postJson(c, "/api/auth/email-otp/send-verification-otp", { { "email", email }, { "type", "sign-in" } });
}

httplib::Result ConsoleFixture::signInWithCode(const std::string &email, const std::string &code)
{
    auto c = client();
    return postJson(c, "/api/auth/sign-in/email-otp", { { "email", email }, { "otp", code } });
}
