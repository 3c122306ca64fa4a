/*
 * Small helpers on the xcb connection Qt already holds, so the game opens no second connection to
 * the X server. Each gives an empty result (null, XCB_ATOM_NONE or an empty list) where there is
 * no X11 platform or no reply.
 */
#include "desktop/X11Connection.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name) {
    auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    // A blocking round trip; xcb allocates the reply with malloc, hence std::free below.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::vector<xcb_window_t> x11ManagedWindows() {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto cookie = xcb_get_property(
        connection, 0, root, x11Atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1 << 16);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return {};
    const auto* listed = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    // The value length is in bytes, so it is divided by the size of one window id.
    const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
    std::vector<xcb_window_t> windows(listed, listed + count);
    std::free(reply);
    return windows;
}
