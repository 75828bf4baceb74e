// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "console_paths.h"
#include "fake_console.h"
#include "fake_stores.h"

#include "console/api_service.h"
#include "pages/login_page_state.h"

#include <memory>

// What the login screen's state and view tests sign in against: a fresh platform, a
// console on loopback and the API service over it, and the sign-ins the screen
// reported. A test class holds one, load()s it in init() and unload()s it in cleanup().
struct LoginConsole {
    std::unique_ptr<FakePlatform> platform;
    std::unique_ptr<FakeConsole> console;
    std::unique_ptr<ApiService> api;
    int successes = 0;

    void load()
    {
        platform = std::make_unique<FakePlatform>();
        console = std::make_unique<FakeConsole>();
        api = std::make_unique<ApiService>(console->url());
        successes = 0;
    }
    void unload()
    {
        api.reset();
        console.reset();
        platform.reset();
    }

    // The screen's sign-ins, counted in `successes`.
    void countSuccesses(LoginPageState &state)
    {
        state.setOnLoginSuccess([this] { ++successes; });
    }

    // Every way in succeeds.
    void scriptSuccess()
    {
        const ScriptedAnswer signedIn = ScriptedAnswer::json(200, R"({"user":{}})", { "Set-Cookie: sid=abc; Path=/" });
        console->script(signInPath, signedIn);
        console->script(signUpPath, signedIn);
        console->script(otpSignInPath, signedIn);
        console->script(sendOtpPath, ScriptedAnswer::json(200, R"({"success":true})"));
        console->script(nodeGroupPath, ScriptedAnswer::json(200, R"({"token":"agent-token"})"));
    }
};
