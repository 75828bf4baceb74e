// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console_paths.h"
#include "fake_console.h"

#include <QByteArray>

// The console paths the login screen reaches, and a console on which every way
// in succeeds, for the screen's state and view tests.
namespace LoginConsole {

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
