/*
 * Restacks one native window directly beneath the top-level window holding another, through raw
 * XCB requests on Qt's X11 connection. A helper climbs the parent chain to the root's child, so a
 * window-manager frame is used as the sibling; any failure does nothing.
 */
#include "desktop/WindowStacking.h"

#include "desktop/Compositing.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace desktop {
namespace {

// XCB replies are malloc'd and must be released with free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The child of the root window that holds `window`: the window manager's
// frame of a managed window, or the window itself.
xcb_window_t TopLevelAncestor(xcb_connection_t* connection, xcb_window_t window) {
    // Bounds the climb; a chain deeper than 16 parents yields none.
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

}  // namespace

void StackBelow(QWidget* lower, QWidget* upper) {
    if (lower == nullptr || upper == nullptr) return;
    // Checked before winId(), which would otherwise create the native windows.
    if (!lower->testAttribute(Qt::WA_WState_Created) || !upper->testAttribute(Qt::WA_WState_Created)) return;
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const xcb_window_t sibling = TopLevelAncestor(connection, static_cast<xcb_window_t>(upper->winId()));
    if (sibling == XCB_WINDOW_NONE) return;
    // Values follow the mask's bit order: the sibling first, then the stack mode.
    const uint32_t values[] = {sibling, XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection, static_cast<xcb_window_t>(lower->winId()),
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    // Sends the request now rather than whenever the connection next flushes.
    xcb_flush(connection);
}

}  // namespace desktop
