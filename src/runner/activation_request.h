// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>

#include <optional>

// What a later launch sends the running copy: one line, "activate", with the
// launch's activation token after a space when the desktop gave it one. The
// desktop lets a window take the focus only with the token of a launch the user
// made, so the running copy raises its window with the later launch's token.
// The token comes from another process: only a bounded run of printable ASCII
// passes, and it is never written to the log.
class ActivationRequest
{
public:
    // The longest line a peer may send before it is dropped as a stranger.
    static constexpr int maxLineLength = 1024;
    // Longer tokens than any desktop hands out are dropped, the request kept.
    static constexpr int maxTokenLength = 512;

    // The line to send; without the token when it is not one this side would accept.
    static QByteArray format(const QByteArray &token);
    // The token of a request line (without its newline), empty when it carries
    // none or one that is not acceptable; nothing when the line is no request.
    static std::optional<QByteArray> parse(const QByteArray &line);
    static bool isAcceptableToken(const QByteArray &token);
    // This launch's token, from the environment the desktop started it with:
    // XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11. Read before the
    // application object exists, whose X11 connection takes the startup id away.
    static QByteArray launchToken();
};
