// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The development console's request bodies, handed to its handlers as httplib would
// hand them over. Input: one byte choosing the endpoint, the Cookie or Authorization
// value up to the first NUL, then the body. In both texts "@session", "@token" and
// "@code" stand for the session, agent token and one-time code of a known account,
// so that inputs reach past the checks a guess cannot pass.
#include "account_store.h"
#include "auth_api.h"
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "node_api.h"
#include "node_store.h"
#include "otp_codes.h"
#include "site_config.h"
#include "sqlite_database.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <string>

namespace {

using namespace vantrel::devconsole;

constexpr const char *knownEmail = "known@example.com";

struct Console {
    SqliteDatabase db { ":memory:" };
    // One round of hashing: the handlers' logic is under test, not the hash.
    AccountStore accounts { db, PasswordHash(1) };
    OtpCodes codes { db };
    NodeStore nodes { db };
    SiteConfig site = SiteConfig::defaults();
    Clock clock = [] { return std::chrono::system_clock::time_point(std::chrono::hours(500000)); };
    std::string lastCode;
    AuthApi auth { accounts, codes, site, clock,
        [this](const std::string &, const std::string &code) { lastCode = code; } };
    NodeApi nodeApi { accounts, nodes, clock };
    std::string session;
    std::string token;

    Console()
    {
        const auto user = accounts.create(knownEmail, "known", "known-password");
        session = accounts.openSession(user->id, unixSeconds(clock()));
        token = nodes.localGroupFor(user->id).token;
        lastCode = codes.issue(knownEmail, unixSeconds(clock()));
    }
};

Console *console = nullptr;

std::string withSecrets(std::string_view text)
{
    std::string result(text);
    const std::array<std::pair<std::string_view, const std::string *>, 3> secrets { { { "@session", &console->session },
        { "@token", &console->token }, { "@code", &console->lastCode } } };
    for (const auto &[mark, secret] : secrets) {
        for (std::size_t at = result.find(mark); at != std::string::npos; at = result.find(mark, at + secret->size()))
            result.replace(at, mark.size(), *secret);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    console = new Console;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t endpoint = input.byte() % 6;
    const std::string header = withSecrets(input.until('\0'));
    httplib::Request req;
    req.method = "POST";
    req.body = withSecrets(input.rest());
    req.set_header("Cookie", std::string("vantrel_session=") + header);
    req.set_header("Authorization", header);
    httplib::Response res;

    // Whatever the body, the handler answers: no exception reaches the server.
    switch (endpoint) {
    case 0:
        console->auth.signUp(req, res);
        break;
    case 1:
        console->auth.signIn(req, res);
        break;
    case 2:
        console->auth.sendCode(req, res);
        break;
    case 3:
        console->auth.signInWithCode(req, res);
        break;
    case 4:
        console->nodeApi.localGroup(req, res);
        break;
    default:
        console->nodeApi.heartbeat(req, res);
        break;
    }

    // Every answer is a JSON object; a refusal is a 4xx with a message for the user.
    const nlohmann::json answer = nlohmann::json::parse(res.body, nullptr, false);
    FUZZ_CHECK(answer.is_object());
    FUZZ_CHECK(res.get_header_value("Content-Type") == "application/json; charset=utf-8");
    if (res.status != 200) {
        FUZZ_CHECK(res.status >= 400 && res.status < 500);
        FUZZ_CHECK(answer.contains("message") && answer["message"].is_string());
        FUZZ_CHECK(!answer["message"].get<std::string>().empty());
        FUZZ_CHECK(!res.has_header("Set-Cookie"));
    }
    // A body that is not a JSON object never gets past the first check.
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() && endpoint != 4)
        FUZZ_CHECK(res.status == 400 || res.status == 401);
    return 0;
}
