/*
 * Brings a window to the front with the launch token as proof of the user's request. The token
 * comes from the environment at start or from platform data passed in later, and its path then
 * splits by platform: on X11 it is written to the window and sent to the root window by hand,
 * elsewhere it goes into the environment for Qt to pick up. Without a token, Qt's plain activation
 * request is all that happens.
 */
#include "app/shell/window_activation.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

const QString kActivationToken = QStringLiteral("activation-token");
const QString kStartupID = QStringLiteral("desktop-startup-id");

// Asks the server for the atom and waits for the reply. The 0 lets the server create a name it
// doesn't know yet, so XCB_ATOM_NONE comes back only when the request fails. xcb replies are
// allocated with malloc, hence the deleter.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Queries the server rather than assuming the first screen, since a display can have several
// roots.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The startup-notification protocol: a text sent to the root in 20-byte pieces, the first with
// the _BEGIN type, and ending with a zero byte.
void sendStartupMessage(xcb_connection_t* connection, xcb_window_t root, xcb_window_t from,
                        const QByteArray& text) {
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    const QByteArray bytes = text + '\0';
    // A text of 45 characters makes 46 bytes with its zero, sent as 20, 20 and 6. One of 40
    // characters still needs a third piece, for the zero alone.
    for (qsizetype offset = 0; offset < bytes.size(); offset += 20) {
        // Zeroed for each piece, so the unused tail of the last one holds no stray bytes.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.constData() + offset,
                    std::min<qsizetype>(20, bytes.size() - offset));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// X11: the window carries the id as _NET_STARTUP_ID, which tells the window manager which launch
// it answers, then asks for the focus with the launch's time instead of the last time this
// process saw input, which would be older than whatever the user did since.
void activateX11(xcb_connection_t* connection, QWindow* window, const QString& token) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    const QByteArray startupID = token.toUtf8();
    // Set before the activation request below, so the window manager can already match the window
    // to its launch when the request arrives.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_STARTUP_ID"),
                        atom(connection, "UTF8_STRING"), 8, startupID.size(),
                        startupID.constData());
    const xcb_window_t root = rootOf(connection, id);
    if (root != XCB_WINDOW_NONE) {
        // A time of 0 means the token carries none, and then no activation is requested here; the
        // launch is still ended below.
        if (const quint32 time = WindowActivation::timestampOf(token)) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = id;
            event.type = atom(connection, "_NET_ACTIVE_WINDOW");
            event.data.data32[0] = 1; // from an application
            event.data.data32[1] = time;
            // Sent to the root with the substructure masks, which is how a window manager receives
            // requests about windows it manages.
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        }
        sendStartupMessage(connection, root, id, WindowActivation::removeMessage(token));
    }
    // xcb buffers requests; without the flush the last ones could sit unsent while the event loop
    // idles.
    xcb_flush(connection);
}

} // namespace

namespace WindowActivation {

QVariantMap platformDataAtStart() {
    // Filled on the first call and kept, so the variable that `activate` sets later doesn't show
    // up here. The first call therefore has to come early.
    static const QVariantMap data = [] {
        QVariantMap tokens;
        const std::pair<const char*, QString> variables[] = {
            {"XDG_ACTIVATION_TOKEN", kActivationToken},
            {"DESKTOP_STARTUP_ID", kStartupID},
        };
        for (const auto& [variable, key] : variables) {
            const QString token = qEnvironmentVariable(variable);
            if (!token.isEmpty())
                tokens.insert(key, token);
        }
        return tokens;
    }();
    return data;
}

QString tokenFrom(const QVariantMap& platformData) {
    const QString wayland = platformData.value(kActivationToken).toString();
    return wayland.isEmpty() ? platformData.value(kStartupID).toString() : wayland;
}

quint32 timestampOf(const QString& token) {
    // Anchored at the end: "host_TIME4567" gives 4567, while "host_TIME4567x" gives 0. A number
    // too large for 32 bits also gives 0, as toUInt fails.
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]+)$"));
    const QRegularExpressionMatch match = time.match(token);
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

QByteArray removeMessage(const QString& token) {
    QByteArray quoted;
    for (const char c : token.toUtf8()) {
        if (c == ' ' || c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "remove: ID=" + quoted;
}

void activate(QWindow* window, const QString& token) {
    window->show();
    window->raise();
    if (!token.isEmpty()) {
        // Null unless Qt runs on X11, which selects the Wayland way below.
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            activateX11(x11->connection(), window, token);
            return;
        }
        // Qt's Wayland client takes the launcher's token from the environment when it asks the
        // compositor to activate a window.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    }
    window->requestActivate();
}

} // namespace WindowActivation
