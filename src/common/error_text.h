// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <exception>

// The text of any error, for a screen or a log line: what() of a standard
// exception, a fixed Chinese text for anything else or an empty what(), so
// that a failure never shows as nothing.
QString errorText(std::exception_ptr error);
