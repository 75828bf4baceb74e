// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <stdexcept>

// The console or the download server could not be reached, did not respond in
// time, sent more than a response may hold, or the connection broke before a
// complete response arrived; or the request never went out, as no application
// ran, or its response came when nobody was left to take it. The text names which of them failed, and never carries a
// cookie, a token or any byte of a response.
class NetworkError : public std::runtime_error
{
public:
    // Who was asked: the user is told which server to look at.
    enum class Peer { Console, DownloadServer };

    // Qt's own reason, after a fixed Chinese lead.
    static NetworkError unreachable(Peer peer, const QString &reason);
    static NetworkError timedOut(Peer peer);
    static NetworkError tooLarge(Peer peer);
    // Nothing was sent: the application has not started or is ending.
    static NetworkError noApplication();
    // The client that sent it went away before the response came: the window
    // closed while it ran, so nothing of the response is kept.
    static NetworkError abandoned();

private:
    explicit NetworkError(const QString &text);
};
