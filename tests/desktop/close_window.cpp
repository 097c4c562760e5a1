// Asks a window to close as a window manager's close button does, with WM_DELETE_WINDOW:
//   close_window WINDOW_ID
// There is no window manager under Xvfb, and xdotool can only destroy a window or kill its client.
#include <xcb/xcb.h>

#include <cstdint>  // std::uint16_t
#include <cstdio>
#include <cstdlib>  // std::strtoul
#include <cstring>  // std::strlen

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close_window WINDOW_ID\n");
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "close_window: no display\n");
    return 1;
  }
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  event.type = Atom(connection, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  const xcb_void_cookie_t sent = xcb_send_event_checked(
      connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // The server may drop what a client that has already gone asked for: waiting for the answer to
  // the checked request makes sure the event went out before the connection closes.
  xcb_generic_error_t* error = xcb_request_check(connection, sent);
  const int status = error == nullptr ? 0 : 1;
  if (error != nullptr) std::fprintf(stderr, "close_window: no such window\n");
  std::free(error);
  xcb_disconnect(connection);
  return status;
}
