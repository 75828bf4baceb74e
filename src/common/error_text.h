// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <exception>

// The text of any error, for a screen or a log line: what() of a standard
// exception, a fixed Chinese text for anything else or an empty what(), so
// that a failure never shows as nothing. Never the bytes a JSON parser last read:
// they may be a credential from the answer being parsed.
QString errorText(std::exception_ptr error);
