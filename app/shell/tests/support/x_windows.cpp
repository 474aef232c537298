/*
 * Reads the window tree of the X server afresh on each call, over an xcb connection that lives no
 * longer than the call. The listing starts at each screen's root and recurses, and both the count
 * and the close request filter that listing by exact title and viewability. The close request
 * holds a second connection of its own for sending, so the ids it uses come from a snapshot taken
 * just before.
 */
#include "x_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace XWindows {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// xcb hands replies over as malloc memory that the caller frees. A null reply is fine here, since
// unique_ptr skips its deleter for null.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 is only_if_exists, so an unknown name is created, and XCB_ATOM_NONE comes back only
    // when the request itself fails.
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString title(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmName,
              xcb_atom_t utf8) {
    // A missing property, or one of another type, yields an empty value, so the loop falls through
    // to WM_NAME. The length 1024 counts 32-bit units, which caps a title at 4096 bytes.
    for (const auto& [property, type] :
         {std::pair{netWmName, utf8},
          std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        const auto reply = own(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0) {
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
        }
    }
    return {};
}

void collect(xcb_connection_t* connection, xcb_window_t parent, xcb_atom_t netWmName,
             xcb_atom_t utf8, QList<Window>& windows) {
    const auto tree =
        own(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        // The window may be destroyed after the tree was read; it is then still listed, but as not
        // viewable.
        const auto attributes = own(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, child), nullptr));
        windows.append({child, title(connection, child, netWmName, utf8),
                        attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE});
        // Depth first: a window comes before its descendants, and those before its next sibling.
        collect(connection, child, netWmName, utf8, windows);
    }
}

} // namespace

QList<Window> all() {
    const Connection connection(xcb_connect(nullptr, nullptr));
    // xcb_connect reports failure through the connection object, not by null, and that object
    // still has to be disconnected.
    if (xcb_connection_has_error(connection.get()))
        return {};
    const xcb_atom_t netWmName = atom(connection.get(), "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection.get(), "UTF8_STRING");
    QList<Window> windows;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
         screen.rem; xcb_screen_next(&screen))
        collect(connection.get(), screen.data->root, netWmName, utf8, windows);
    return windows;
}

int viewableCount(const QString& wanted) {
    int count = 0;
    for (const Window& window : all())
        count += window.viewable && window.title == wanted;
    return count;
}

bool requestClose(const QString& wanted) {
    const Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_atom_t protocols = atom(connection.get(), "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection.get(), "WM_DELETE_WINDOW");
    bool sent = false;
    for (const Window& window : all()) {
        if (!window.viewable || window.title != wanted)
            continue;
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window.id;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection.get(), 0, window.id, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        sent = true;
    }
    // xcb_send_event only queues the message, so it must be flushed before the connection closes
    // on return.
    xcb_flush(connection.get());
    return sent;
}

} // namespace XWindows
