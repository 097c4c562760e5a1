// A client of the X server for the figures measured from outside, on the real program: it waits
// for a process's windows to be mapped, pings them (_NET_WM_PING, which Qt answers from its event
// loop) and clicks where a user would (XTest), so that the program needs no hook of any kind.
#pragma once

#include <sys/types.h>  // pid_t
#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t
#include <memory>   // std::unique_ptr
#include <vector>

namespace maladies::bench {

// Where the window's buttons are, from its top-left corner: Panel2 at (16, 56), each button's
// centre inside it. The layout is fixed, drawn once for the window's captions.
constexpr int kButton1X = 16 + 152 + 193 / 2;
constexpr int kButton1Y = 56 + 8 + 17 / 2;
constexpr int kButton8X = 16 + 168 + 153 / 2;
constexpr int kButton8Y = 56 + 56 + 17 / 2;
constexpr int kButton9X = 16 + 168 + 153 / 2;
constexpr int kButton9Y = 56 + 80 + 17 / 2;

class XClient {
 public:
  using Clock = std::chrono::steady_clock;
  using Milliseconds = std::chrono::duration<double, std::milli>;
  // How long a window is waited for, or its answer, before the benchmark fails.
  static constexpr auto kPatience = std::chrono::seconds(20);

  XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();

  // The first `count` top-level windows of the process to be mapped, in that order.
  std::vector<xcb_window_t> WaitForWindowsOf(pid_t process, std::size_t count = 1);

  // How long the window's event loop took to answer a ping sent now.
  Milliseconds Ping(xcb_window_t window);

  // Returns once the window has painted what it was shown with and its event loop is idle. Qt
  // answers a ping as it reads it, before it paints for the events read with it: the second
  // ping is read only once that painting is done.
  void Settle(xcb_window_t window);

  // A press and a release of the first button at (x, y) in the window.
  void Click(xcb_window_t window, int x, int y);

 private:
  struct Free {
    void operator()(void* memory) const;
  };
  using Event = std::unique_ptr<xcb_generic_event_t, Free>;

  // The next event, or null once the deadline has passed.
  Event Next(Clock::time_point deadline);
  xcb_atom_t Atom(const char* name);
  pid_t ProcessOf(xcb_window_t window);

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t protocols_;
  xcb_atom_t ping_;
  xcb_atom_t pid_;
  std::uint32_t pings_ = 0;
};

// The one connection of the run, made when first asked for.
XClient& TheXClient();

}  // namespace maladies::bench
