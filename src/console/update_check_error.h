// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <stdexcept>

// The download server answered, but published no version: an error page (its
// status) or an empty file. Never offered to the user as a version to install.
class UpdateCheckError : public std::runtime_error
{
public:
    static UpdateCheckError notPublished(int status);
    static UpdateCheckError emptyVersion();

private:
    explicit UpdateCheckError(const QString &text);
};
