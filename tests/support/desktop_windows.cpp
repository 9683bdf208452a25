/*
 * Reads and drives an X11 display over a connection of its own. The constructor opens the display
 * the environment names and keeps that screen's root window. When that fails, each public query
 * returns an empty or zero result. Window reads send all their requests before collecting replies,
 * so their round trips overlap; tree walks down breadth-first, while topLevelOf and liesInside
 * climb through parentOf. Input goes out as hand-built test-extension requests, and rootChanges
 * reports nothing until watchRoot has been called.
 */
#include "support/desktop_windows.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <sys/uio.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmora::test {
namespace {

// xcb hands out replies that the caller must release with free; XcbReply holds each one so every
// return path releases it.
struct XcbFree {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// only_if_exists is set, so a name the server has never interned yields XCB_ATOM_NONE instead of a
// new atom; a failed request also yields XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The server's test extension, which makes input as the devices make it. Its one request used here
// (FakeInput) is written out as the protocol lays it down.
xcb_extension_t testExtension = {"XTEST", 0};
constexpr uint8_t kFakeInput = 2;
// majorOpcode, minorOpcode and length are left zero here; xcb_send_request fills them from the
// extension's opcode and the total size of the parts. The static_assert fixes the layout at 36
// bytes, nine four-byte units, with no compiler padding.
struct FakeInputRequest {
  uint8_t majorOpcode;
  uint8_t minorOpcode;
  uint16_t length;
  uint8_t type;
  uint8_t detail;
  uint8_t pad0[2];
  uint32_t time;
  xcb_window_t root;
  uint8_t pad1[8];
  int16_t rootX;
  int16_t rootY;
  uint8_t pad2[7];
  uint8_t deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36);

}  // namespace

// xcb_connect reports the screen the display name selects, and the loop steps the roots iterator
// that many times. A number beyond the server's screens leaves the object unconnected. connection_
// is assigned only after every check passes, so the destructor and each method see either a usable
// connection or null.
DesktopWindows::DesktopWindows() {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (!connection || xcb_connection_has_error(connection)) {
    if (connection) xcb_disconnect(connection);
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = screens.data->root;
}

DesktopWindows::~DesktopWindows() {
  if (connection_) xcb_disconnect(connection_);
}

bool DesktopWindows::hasWindowManager() const {
  if (!connection_) return false;
  const xcb_atom_t check = internAtom(connection_, "_NET_SUPPORTING_WM_CHECK");
  // One long of type WINDOW is requested. A window manager stores a window id there, so four or
  // more bytes of value mean the property exists with that type; a missing property or one of
  // another type gives an empty value and false.
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

std::vector<DesktopWindows::Window> DesktopWindows::tree() const {
  std::vector<Window> windows;
  if (!connection_) return windows;
  // Each pass handles one level: every query_tree for that level is sent before any reply is read.
  // Windows are appended level by level, which keeps each parent ahead of its children. Example:
  // root with children A and B, and C inside A, gives A, B, C.
  std::vector<uint32_t> level{root_};
  while (!level.empty()) {
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const uint32_t id : level) trees.push_back(xcb_query_tree(connection_, id));
    std::vector<std::pair<uint32_t, uint32_t>> children;  // (child, parent)
    for (size_t i = 0; i < level.size(); ++i) {
      XcbReply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection_, trees[i], nullptr));
      // A failed query skips that window's children only.
      if (!reply) continue;
      const xcb_window_t* ids = xcb_query_tree_children(reply.get());
      for (int c = 0; c < xcb_query_tree_children_length(reply.get()); ++c)
        children.emplace_back(ids[c], level[i]);
    }
    const std::size_t first = windows.size();
    for (const auto& [id, parent] : children) {
      std::optional<Window> found = window(id);
      if (!found) continue;  // gone meanwhile
      // The parent the walk found replaces the one window() read, so each entry agrees with the
      // level it was listed under.
      found->parent = parent;
      windows.push_back(*found);
    }
    level.clear();
    // Only windows that still answered become the next level, so the subtree of a window that
    // vanished is not visited.
    for (std::size_t i = first; i < windows.size(); ++i) level.push_back(windows[i].id);
  }
  return windows;
}

std::optional<DesktopWindows::Window> DesktopWindows::window(uint32_t id) const {
  if (!connection_ || id == 0) return std::nullopt;
  // All four requests go out before any reply is awaited.
  const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection_, id);
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection_, id);
  const xcb_translate_coordinates_cookie_t placeCookie =
      xcb_translate_coordinates(connection_, id, root_, 0, 0);
  const xcb_get_property_cookie_t classCookie =
      xcb_get_property(connection_, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
  XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr));
  XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
  XcbReply<xcb_translate_coordinates_reply_t> place(
      xcb_translate_coordinates_reply(connection_, placeCookie, nullptr));
  XcbReply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(connection_, classCookie, nullptr));
  // The class is optional; without attributes, geometry or position, the window counts as gone.
  if (!attributes || !geometry || !place) return std::nullopt;
  Window found;
  found.id = id;
  // This costs a separate round trip; tree() overwrites the value with the parent it walked from.
  found.parent = parentOf(id).value_or(0);
  // Translating the window's (0,0) into root coordinates gives its origin on the screen; width and
  // height come from the geometry.
  found.rect = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
  found.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  // WM_CLASS holds the instance and then the class, each ending in a NUL. strnlen stops at the
  // first NUL within the value's length, so "editor\0Editor\0" gives "editor", and a value with no
  // NUL is taken whole.
  if (wmClass && xcb_get_property_value_length(wmClass.get()) > 0) {
    const char* value = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
    const int length = xcb_get_property_value_length(wmClass.get());
    found.instance = QByteArray(value, static_cast<qsizetype>(strnlen(value, static_cast<size_t>(length))));
  }
  return found;
}

// No connection check here; every caller checks first. A failed query, for example on a window
// that is gone, gives nullopt, and the root's parent comes back as 0.
std::optional<uint32_t> DesktopWindows::parentOf(uint32_t id) const {
  XcbReply<xcb_query_tree_reply_t> reply(
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, id), nullptr));
  if (!reply) return std::nullopt;
  return reply->parent;
}

// Climbs at most 64 levels. Example: root R, frame F a child of R, client C inside F. C's parent
// is F, not R, so the climb goes on; F's parent is R, so F is returned. The root itself, whose
// parent is 0, gives 0.
uint32_t DesktopWindows::topLevelOf(uint32_t id) const {
  if (!connection_) return 0;
  uint32_t current = id;
  for (int depth = 0; depth < 64 && current != 0; ++depth) {
    const std::optional<uint32_t> parent = parentOf(current);
    if (!parent || *parent == 0) return 0;
    if (*parent == root_) return current;
    current = *parent;
  }
  return 0;
}

// The comparison comes before each climb, so id equal to ancestor is true. The climb stops at the
// root, on a failed query, or after 64 steps.
bool DesktopWindows::liesInside(uint32_t id, uint32_t ancestor) const {
  if (!connection_ || id == 0 || ancestor == 0) return false;
  uint32_t current = id;
  for (int depth = 0; depth < 64; ++depth) {
    if (current == ancestor) return true;
    const std::optional<uint32_t> parent = parentOf(current);
    if (!parent || *parent == 0 || current == root_) return false;
    current = *parent;
  }
  return false;
}

uint32_t DesktopWindows::focus() const {
  if (!connection_) return 0;
  XcbReply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  return reply ? reply->focus : 0;
}

QImage DesktopWindows::pixels(const QRect& rect) const {
  if (!connection_ || rect.isEmpty()) return {};
  XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(rect.x()),
                    static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                    static_cast<uint16_t>(rect.height()), ~0u),
      nullptr));
  // 24-bit screens come as 32 bits a pixel, blue first: what QImage calls RGB32 on this machine.
  if (!reply || reply->depth != 24) return {};
  const int length = xcb_get_image_data_length(reply.get());
  // Example: 100 by 50 pixels need 20000 bytes at 4 bytes each; a shorter reply gives a null
  // image.
  if (length < rect.width() * rect.height() * 4) return {};
  const QImage view(xcb_get_image_data(reply.get()), rect.width(), rect.height(), rect.width() * 4,
                    QImage::Format_RGB32);
  // The view borrows the reply's buffer, which is freed on return, so the copy is what survives.
  return view.copy();
}

bool DesktopWindows::fakeInput(uint8_t type, uint8_t detail, const QPoint& onScreen) {
  if (!connection_) return false;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &testExtension);
  if (!extension || !extension->present) return false;
  // Value-initialised, so the header and every pad byte start at zero.
  FakeInputRequest request{};
  request.type = type;
  request.detail = detail;
  request.time = XCB_CURRENT_TIME;
  request.root = root_;
  request.rootX = static_cast<int16_t>(onScreen.x());
  request.rootY = static_cast<int16_t>(onScreen.y());
  request.deviceId = 0;  // the core pointer
  // Two parts ahead of the request are the library's own.
  iovec parts[4] = {};
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  // One part and a void request, so no reply is expected; XCB_REQUEST_CHECKED lets the check below
  // wait for an error.
  const xcb_protocol_request_t protocol = {1, &testExtension, kFakeInput, 1};
  const unsigned int sequence = xcb_send_request(connection_, XCB_REQUEST_CHECKED, parts + 2, &protocol);
  // xcb_request_check flushes and waits until the server has handled the request, so a rejected
  // request makes the call return false.
  xcb_generic_error_t* error = xcb_request_check(connection_, xcb_void_cookie_t{sequence});
  std::free(error);
  return error == nullptr;
}

bool DesktopWindows::movePointer(const QPoint& onScreen) {
  // The motion's detail 0: to the point on the screen, not by it.
  return fakeInput(XCB_MOTION_NOTIFY, 0, onScreen);
}

bool DesktopWindows::click(const QPoint& onScreen) {
  // The move comes first so the pointer is in place for the press. Short-circuiting stops at the
  // first failure, so a failed press sends no release.
  return movePointer(onScreen) && fakeInput(XCB_BUTTON_PRESS, XCB_BUTTON_INDEX_1, onScreen) &&
         fakeInput(XCB_BUTTON_RELEASE, XCB_BUTTON_INDEX_1, onScreen);
}

void DesktopWindows::watchRoot() {
  if (!connection_) return;
  // SubstructureNotify on the root makes the server report maps and reparents of the root's
  // children to this connection. The flush sends the change now; changes before it reaches the
  // server are not reported.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection_);
}

std::vector<DesktopWindows::RootChange> DesktopWindows::rootChanges() {
  std::vector<RootChange> changes;
  if (!connection_) return changes;
  // A round trip: every event the server made before answering it has arrived.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // Clearing the top bit drops the flag the server sets on events another client sent, so those
    // are handled too.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (map->event == root_) changes.push_back({map->window, root_, true});
    } else if (type == XCB_REPARENT_NOTIFY) {
      const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      // A reparent is reported here when the root was the old or the new parent, and `parent` is
      // the new one. Example: a manager moving client C from the root into frame F gives {C, F,
      // false}. Errors and other events are freed unread.
      if (reparent->event == root_) changes.push_back({reparent->window, reparent->parent, false});
    }
    std::free(event);
  }
  return changes;
}

double shareOfColour(const QImage& image, QRgb colour, int tolerance) {
  if (image.isNull()) return 0;
  qint64 matching = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      // Each channel is compared on its own, with the bound inclusive. Example: colour (200,0,0)
      // with tolerance 8 matches (208,3,0) but not (209,0,0).
      if (std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
          std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
          std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance)
        ++matching;
    }
  }
  // A null image gives 0. Otherwise the count is divided by all pixels; for example, 30 matching
  // of 120 gives 0.25.
  return double(matching) / (double(image.width()) * image.height());
}

}  // namespace velmora::test
