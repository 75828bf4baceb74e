// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "fake_console.h"

#include <QByteArray>

// The console paths the login screen reaches, and a console on which every way
// in succeeds, for the screen's state and view tests.
namespace LoginConsole {

inline const QByteArray sitePath = "/api/system/config/site";
inline const QByteArray signInPath = "/api/auth/sign-in/email";
inline const QByteArray signUpPath = "/api/auth/sign-up/email";
inline const QByteArray sendOtpPath = "/api/auth/email-otp/send-verification-otp";
inline const QByteArray otpSignInPath = "/api/auth/sign-in/email-otp";
inline const QByteArray nodeGroupPath = "/api/node/group/local";

inline void scriptSuccess(FakeConsole &console)
{
    const ScriptedAnswer signedIn = ScriptedAnswer::json(200, R"({"user":{}})", { "Set-Cookie: sid=abc; Path=/" });
    console.script(signInPath, signedIn);
    console.script(signUpPath, signedIn);
    console.script(otpSignInPath, signedIn);
    console.script(sendOtpPath, ScriptedAnswer::json(200, R"({"success":true})"));
    console.script(nodeGroupPath, ScriptedAnswer::json(200, R"({"token":"agent-token"})"));
}

}
