// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "auth_api.h"

#include "account_rules.h"
#include "account_store.h"
#include "json_body.h"
#include "json_reply.h"
#include "otp_codes.h"
#include "secure_random.h"
#include "session_cookie.h"
#include "site_config.h"

#include <httplib.h>

namespace vantrel::devconsole {

namespace {

constexpr std::string_view kRegistrationClosed = "本站暂未开放注册";
constexpr std::string_view kBadEmail = "邮箱格式不正确";

// Turns a failed check into the text shown to the user. Missing gets the general answer at the
// end; signInWithCode never passes Accepted, which is listed only to make the switch complete.
std::string_view codeRefusal(OtpCodes::Check check)
{
    switch (check) {
    case OtpCodes::Check::Wrong:
        return "验证码错误";
    case OtpCodes::Check::Expired:
        return "验证码已过期，请重新获取";
    case OtpCodes::Check::Used:
        return "验证码已使用，请重新获取";
    case OtpCodes::Check::TooManyTries:
        return "验证码错误次数过多，请重新获取";
    case OtpCodes::Check::Missing:
    case OtpCodes::Check::Accepted:
        break;
    }
    return "验证码无效，请重新获取";
}

} // namespace

// Accounts, codes and site are kept by reference and must outlive this object; the clock and the
// sink are moved in and owned.
AuthApi::AuthApi(AccountStore &accounts, OtpCodes &codes, const SiteConfig &site, Clock clock, CodeSink codeSink)
    : m_accounts(accounts)
    , m_codes(codes)
    , m_site(site)
    , m_clock(std::move(clock))
    , m_codeSink(std::move(codeSink))
{ }

// Checks run from cheap to costly: closed registration is refused before the body is read, and the
// password is hashed, inside create, only once every field has passed.
void AuthApi::signUp(const httplib::Request &req, httplib::Response &res)
{
    if (!m_site.allowsRegistration())
        return refuse(res, 403, kRegistrationClosed);
    const auto body = JsonBody::read(req, res, { "email", "password", "name" });
    if (!body)
        return;
    // E-mail and name are cleaned up before they are checked, so a name of spaces counts as empty.
    // The password is used exactly as typed.
    const std::string email = normalizeEmail(body->text("email"));
    const std::string name = trimmed(body->text("name"));
    if (!looksLikeEmail(email))
        return refuse(res, 400, kBadEmail);
    if (!passwordLongEnough(body->text("password")))
        return refuse(res, 400, "密码至少需要 " + std::to_string(kMinPasswordLength) + " 个字符");
    if (name.empty())
        return refuse(res, 400, "昵称不能为空");
    // No look-up for an existing account comes first; create reports a taken address through its
    // empty result.
    const auto user = m_accounts.create(email, name, body->text("password"));
    if (!user)
        return refuse(res, 409, "该邮箱已被注册");
    answerSignedIn(res, *user);
}

void AuthApi::signIn(const httplib::Request &req, httplib::Response &res)
{
    const auto body = JsonBody::read(req, res, { "email", "password" });
    if (!body)
        return;
    // An unknown address and a wrong password both give an empty result, so the reply cannot tell
    // them apart.
    const auto user = m_accounts.checkPassword(normalizeEmail(body->text("email")), body->text("password"));
    if (!user)
        return refuse(res, 401, "邮箱或密码错误");
    answerSignedIn(res, *user);
}

void AuthApi::sendCode(const httplib::Request &req, httplib::Response &res)
{
    const auto body = JsonBody::read(req, res, { "email", "type" });
    if (!body)
        return;
    const std::string email = normalizeEmail(body->text("email"));
    if (!looksLikeEmail(email))
        return refuse(res, 400, kBadEmail);
    if (body->text("type") != "sign-in")
        return refuse(res, 400, "不支持的验证码类型");
    // Codes go out whether or not the account exists, so this endpoint does not
    // reveal who has one; the sign-in step decides.
    const std::string code = m_codes.issue(email, unixSeconds(m_clock()));
    // The sink is optional. Without one the code is still issued and the reply is the same.
    if (m_codeSink)
        m_codeSink(email, code);
    replyJson(res, { { "success", true } });
}

void AuthApi::signInWithCode(const httplib::Request &req, httplib::Response &res)
{
    const auto body = JsonBody::read(req, res, { "email", "otp" });
    if (!body)
        return;
    const std::string email = normalizeEmail(body->text("email"));
    // The code is looked up under the same normalized address that sendCode issued it for, so
    // different capitals in the two requests do not matter.
    const auto check = m_codes.check(email, trimmed(body->text("otp")), unixSeconds(m_clock()));
    if (check != OtpCodes::Check::Accepted)
        return refuse(res, 401, codeRefusal(check));

    // Accounts are looked up only after the code was accepted, so whether an address has one shows
    // only to somebody who holds its code.
    auto user = m_accounts.findByEmail(email);
    if (!user) {
        if (!m_site.allowsRegistration())
            return refuse(res, 403, kRegistrationClosed);
        // A proven address without an account signs up on the spot, with a
        // random password nobody knows; codes remain its way in.
        const std::string name = email.substr(0, email.find('@'));
        user = m_accounts.create(email, name, randomHex(32));
        if (!user)
            user = m_accounts.findByEmail(email); // created concurrently
        // Reached without a user only if the insert was refused and the second look-up found
        // nothing either.
        if (!user)
            return refuse(res, 500, "服务器内部错误");
    }
    answerSignedIn(res, *user);
}

// The common end of all three ways to sign in. The session is stored before the reply is built,
// and the raw token leaves only in the cookie, not in the JSON.
void AuthApi::answerSignedIn(httplib::Response &res, const User &user)
{
    const std::string token = m_accounts.openSession(user.id, unixSeconds(m_clock()));
    res.set_header("Set-Cookie", sessionCookieHeader(token));
    replyJson(res, { { "user", { { "id", user.id }, { "email", user.email }, { "name", user.name } } } });
}

} // namespace vantrel::devconsole
