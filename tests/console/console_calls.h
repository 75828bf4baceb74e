// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The console client's requests by name and how they ended, for the tables of
// the console tests.
#include "await_task.h"
#include "console_paths.h"

#include "console/answer_error.h"
#include "console/api_exception.h"
#include "console/api_service.h"
#include "console/decoding_error.h"
#include "console/network_error.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// How a task ended: "none", "api", "network", "answer", "decoding" or "other"; the
// exception's text (an ApiException's message) and its what().
struct Outcome {
    QString kind;
    QString text;
    QString what;
};

template <typename T> Outcome outcomeOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const ApiException &e) {
        return { QStringLiteral("api"), e.message, QString::fromUtf8(e.what()) };
    } catch (const NetworkError &e) {
        return { QStringLiteral("network"), QString::fromUtf8(e.what()), QString::fromUtf8(e.what()) };
    } catch (const AnswerError &e) {
        return { QStringLiteral("answer"), QString::fromUtf8(e.what()), QString::fromUtf8(e.what()) };
    } catch (const DecodingError &e) {
        return { QStringLiteral("decoding"), QString::fromUtf8(e.what()), QString::fromUtf8(e.what()) };
    } catch (const std::exception &e) {
        return { QStringLiteral("other"), QString::fromUtf8(e.what()), QString::fromUtf8(e.what()) };
    }
    return { QStringLiteral("none"), {}, {} };
}

// Runs one request by name, so that a table can name the operation.
inline QCoro::Task<> run(ApiService &api, QString operation)
{
    if (operation == u"getSiteConfig")
        co_await api.getSiteConfig();
    else if (operation == u"signIn")
        co_await api.signIn(QStringLiteral("李雷@example.com"), QStringLiteral("pä\"ss"));
    else if (operation == u"signUp")
        co_await api.signUp(QStringLiteral("li@example.com"), QStringLiteral("secret12"), QStringLiteral("小明 Ming"));
    else if (operation == u"sendEmailOtp")
        co_await api.sendEmailOtp(QStringLiteral("li@example.com"));
    else if (operation == u"signInWithOtp")
        co_await api.signInWithOtp(QStringLiteral("li@example.com"), QStringLiteral("123456"));
    else if (operation == u"getOrCreateLocalNodeGroup")
        co_await api.getOrCreateLocalNodeGroup();
    else if (operation == u"loginAndConfigure")
        co_await api.loginAndConfigure(QStringLiteral("li@example.com"), QStringLiteral("secret12"));
    else
        throw std::logic_error("no such operation");
}
