// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "clock.h"

#include <functional>
#include <string>

namespace httplib {
// Declares the sign-up and sign-in handlers, with the shared stores they work on, the clock they
// take and the sink that receives an e-mail address and a code.
struct Request;
struct Response;
}

namespace vantrel::devconsole {

class AccountStore;
class OtpCodes;
class SiteConfig;
struct User;

using CodeSink = std::function<void(const std::string &email, const std::string &code)>;

// The /api/auth/* endpoints: e-mail and password, and one-time codes.
class AuthApi
{
public:
    AuthApi(AccountStore &accounts, OtpCodes &codes, const SiteConfig &site, Clock clock, CodeSink codeSink);

    void signUp(const httplib::Request &req, httplib::Response &res);
    void signIn(const httplib::Request &req, httplib::Response &res);
    void sendCode(const httplib::Request &req, httplib::Response &res);
    void signInWithCode(const httplib::Request &req, httplib::Response &res);

private:
    void answerSignedIn(httplib::Response &res, const User &user);

    // The accounts, codes and site configuration are held by reference, so their owner must keep
    // them alive for as long as this object handles requests.
    AccountStore &m_accounts;
    OtpCodes &m_codes;
    const SiteConfig &m_site;
    Clock m_clock;
    CodeSink m_codeSink;
};

} // namespace vantrel::devconsole
