// The benchmarks' client of the X server.
#include "bench/x_client.h"

#include <poll.h>
#include <xcb/xtest.h>

#include <cstdlib>  // std::free
#include <cstring>  // std::strlen
#include <stdexcept>

namespace maladies::bench {

XClient::XClient() {
  connection_ = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X server (DISPLAY)");
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // Qt sends its answer to a ping to the root window, for those who listen to its structure.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // The substructure half of the mask brings the MapNotify of the root's children, which
  // WaitForWindowsOf reads; a window mapped before this request is not reported.
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  protocols_ = Atom("WM_PROTOCOLS");
  ping_ = Atom("_NET_WM_PING");
  pid_ = Atom("_NET_WM_PID");
  xcb_flush(connection_);
}

XClient::~XClient() { xcb_disconnect(connection_); }

// xcb allocates events with malloc, so they go back through free, not delete.
void XClient::Free::operator()(void* memory) const { std::free(memory); }

// One deadline covers all `count` windows, not each of them. Events of other kinds read meanwhile
// are discarded.
std::vector<xcb_window_t> XClient::WaitForWindowsOf(pid_t process, std::size_t count) {
  const auto deadline = Clock::now() + kPatience;
  std::vector<xcb_window_t> windows;
  while (windows.size() < count) {
    auto event = Next(deadline);
    if (!event) throw std::runtime_error("the program mapped no window");
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
    const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
    // Menus and tooltips set override_redirect and are not counted; testing it first also spares
    // them ProcessOf's round trip.
    if (!map->override_redirect && ProcessOf(map->window) == process) {
      windows.push_back(map->window);
    }
  }
  return windows;
}

XClient::Milliseconds XClient::Ping(xcb_window_t window) {
  const auto sent = Clock::now();
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = protocols_;
  message.data.data32[0] = ping_;
  // A new number for each ping lets the loop below pass over a late answer to an earlier one.
  message.data.data32[1] = ++pings_;
  message.data.data32[2] = window;
  // With an empty event mask the server delivers the message to the client that created the
  // window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection_);
  for (;;) {
    auto event = Next(sent + kPatience);
    if (!event) throw std::runtime_error("no answer from the window");
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
    const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
    // The answer is the same message with its window changed to the root, so the pinged window is
    // recognised by data32[2].
    if (reply->window == root_ && reply->data.data32[0] == ping_ &&
        reply->data.data32[1] == pings_ && reply->data.data32[2] == window) {
      return Clock::now() - sent;
    }
  }
}

void XClient::Settle(xcb_window_t window) {
  Ping(window);
  Ping(window);
}

void XClient::Click(xcb_window_t window, int x, int y) {
  // Finds the window's corner on the root, since XTest moves the pointer in root coordinates: with
  // the corner at (100, 50), Button8's (260, 120) becomes (360, 170).
  auto* place = xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
  if (!place) throw std::runtime_error("the window has gone");
  const auto rootX = static_cast<std::int16_t>(place->dst_x + x);
  const auto rootY = static_cast<std::int16_t>(place->dst_y + y);
  std::free(place);
  // Detail 0 makes the motion absolute. The press and release act where it leaves the pointer, so
  // it must come first.
  xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, rootX, rootY, 0);
  xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
  xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
  xcb_flush(connection_);
}

XClient::Event XClient::Next(Clock::time_point deadline) {
  for (;;) {
    // Looked at before polling: xcb may have queued events while reading a reply, and the
    // descriptor would not signal those.
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return Event(event);
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("X connection lost");
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast rounds down, so with 0.6 ms left this already gives up.
    if (left.count() <= 0) return nullptr;
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(left.count()));
  }
}

xcb_atom_t XClient::Atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr);
  if (!reply) throw std::runtime_error("no atom");
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

pid_t XClient::ProcessOf(xcb_window_t window) {
  // Asks for one 32-bit unit; a window that has gone or lacks the property gives -1, which matches
  // no process.
  auto* reply = xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, pid_, XCB_ATOM_CARDINAL, 0, 1),
      nullptr);
  pid_t process = -1;
  if (reply && xcb_get_property_value_length(reply) == 4) {
    process = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
  }
  std::free(reply);
  return process;
}

// The first call selects the events, so it must precede the start of the program whose windows are
// awaited.
XClient& TheXClient() {
  static XClient client;
  return client;
}

}  // namespace maladies::bench
