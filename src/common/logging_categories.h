// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLoggingCategory>

// Every line the application writes goes through one of these categories, so a
// user or a test can turn each on or off by name (QT_LOGGING_RULES="vantrel.*=false").
// A line never carries a credential.

// An error that nobody waited for: a detached task or a timer callback.
Q_DECLARE_LOGGING_CATEGORY(lcUncaught) // vantrel.uncaught
// A platform backend that could not be set up at start-up.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // vantrel.platform
// The launcher: the single-instance lock and the request to raise the window.
Q_DECLARE_LOGGING_CATEGORY(lcRunner) // vantrel.runner
