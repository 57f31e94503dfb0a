/*
 * Asks the X server, over the connection Qt already holds, whether a window manager runs and how
 * far its frame reaches around a window. Both public functions start from connection(), which
 * gives null off X11, and read announced values through property(), which turns a failed request
 * into an empty list. Callers therefore get false or nullopt, not an error.
 */
#include "window_manager_frame.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace screentest {

namespace {

// xcb hands out replies allocated with malloc and owned by the caller, so they need free, not
// delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  // The 1 means "only if it exists": a name nobody has registered yields no atom instead of
  // creating one.
  const ReplyPointer<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of a property of `window`; empty when it is not set.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t window, const char* name, xcb_atom_t type) {
  const xcb_atom_t named = atom(c, name);
  if (named == XCB_ATOM_NONE) return {};
  // The length 16 counts 32-bit units, so at most 64 bytes are read.
  const ReplyPointer<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, named, type, 0, 16), nullptr));
  if (!reply || reply->format != 32 || reply->type != type) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: four extents arrive as 16, giving 4 values.
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

}  // namespace

bool windowManagerRuns() {
  xcb_connection_t* c = connection();
  if (!c) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  return !property(c, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
}

std::optional<QRect> windowManagerFrame(const QWidget* window) {
  xcb_connection_t* c = connection();
  if (!c || !window->isVisible()) return std::nullopt;
  const auto client = static_cast<xcb_window_t>(window->winId());
  // A window it manages the window manager has taken into a frame window of its own.
  const ReplyPointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, client), nullptr));
  // A parent equal to the root means no frame has been put around it yet.
  if (!tree || tree->parent == tree->root) return std::nullopt;
  // Left, right, top, bottom.
  const std::vector<uint32_t> extents = property(c, client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
  if (extents.size() != 4) return std::nullopt;
  const ReplyPointer<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
  // The geometry's own x and y are relative to the parent, here the frame, so the origin is
  // translated to the root.
  const ReplyPointer<xcb_translate_coordinates_reply_t> place(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client, tree->root, 0, 0), nullptr));
  if (!geometry || !place) return std::nullopt;
  const QRect clientRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
  // Cast before negating, since unsigned values would wrap. A 400x300 client at (105,130) with
  // extents 5, 5, 30, 5 gives (100,100) sized 410x335.
  return clientRect.adjusted(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                             static_cast<int>(extents[3]));
}

}  // namespace screentest
