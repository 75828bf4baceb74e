// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "x11_activation.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {
// The X server's time of the user's action that made the launch, which the
// launcher put into the id as "_TIME<milliseconds>".
std::optional<quint32> launchTime(const QByteArray &startupId)
{
    // The last "_TIME" counts, since the text before it may hold the same letters:
    // "a_TIME5_TIME1234" gives 1234.
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const quint32 time = startupId.mid(at + 5).toUInt(&ok);
    // No digits, trailing text or a number beyond 32 bits clears ok. Zero is X's "current time",
    // which names no user action, so it counts as no time.
    return ok && time != 0 ? std::optional(time) : std::nullopt;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 asks the server to create the atom if it does not exist yet.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name);
    // The caller owns an xcb reply and must release it with free(). Waiting for it is a round trip
    // to the server, and a failed request gives null.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

void askForFocus(xcb_connection_t *connection, xcb_window_t window, quint32 time)
{
    // Zeroed, so the fields not set below, such as the requester's currently active window, read
    // as "none".
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1; // asked by the application itself
    event.data.data32[1] = time;
    // Sent to the root window with the substructure masks, because that is where the window
    // manager listens for such requests.
    xcb_send_event(connection, 0, rootOf(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&event));
}

// The startup-notification "remove" message, as Qt sends it for its own id: in
// pieces of 20 bytes up to and with the closing zero byte.
void endStartupFeedback(xcb_connection_t *connection, const QByteArray &startupId)
{
    QByteArray quoted = startupId;
    // Backslashes go first: the other way round, those added before the quotes would be doubled
    // too. The id a"b becomes a\"b.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + quoted + '"';
    const xcb_window_t root = rootOf(connection);
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = root;
    event.type = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // The extra byte is the zero that QByteArray keeps after its data. A message of 45 characters
    // makes a length of 46, sent as pieces of 20, 20 and 6 bytes.
    const qsizetype length = message.size() + 1;
    for (qsizetype sent = 0; sent < length; sent += sizeof event.data.data8) {
        // The last piece may be shorter, and would otherwise carry bytes of the piece before it.
        std::memset(event.data.data8, 0, sizeof event.data.data8);
        std::memcpy(event.data.data8, message.constData() + sent,
            std::min<size_t>(sizeof event.data.data8, size_t(length - sent)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
        // Only the first piece has the BEGIN type, which marks where a message starts.
        event.type = more;
    }
}
}
#endif

void X11Activation::activate(QWindow &window, const QByteArray &startupId)
{
#if QT_CONFIG(xcb)
    // Qt's offscreen platform answers for X11 too, without a connection.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || startupId.isEmpty())
        return;
    // An id without a usable time asks for no focus, but its startup feedback is still ended
    // below.
    if (const std::optional<quint32> time = launchTime(startupId))
        askForFocus(connection, xcb_window_t(window.winId()), *time);
    endStartupFeedback(connection, startupId);
    // xcb buffers requests, and nothing after the last send waits for a reply that would push them
    // out.
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(startupId);
#endif
}
