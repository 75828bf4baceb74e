// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The console refused a request: any response but 200. `message` is for the user,
// either the console's own text or a fixed text with the status code.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message);

    const char *what() const noexcept override;

    QString message;

private:
    QByteArray _utf8;
};
