// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "common/logging_categories.h"

// Warnings and above are on by default; a line here is one a user should see.
Q_LOGGING_CATEGORY(lcUncaught, "vantrel.uncaught", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "vantrel.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRunner, "vantrel.runner", QtWarningMsg)
