// How the program ends, whatever ends it: a close of its window, SIGTERM, SIGINT or SIGHUP, its
// window destroyed from outside, the connection to the display lost. Each time the window goes
// first, then the console writes out what waits, never in the middle of its bytes, and says what
// it could not write; the status tells a script how it went.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <array>
#include <csignal>  // struct sigaction
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t

class QSocketNotifier;
class QWidget;

namespace maladies {

class FdConsole;

// While it lives, SIGTERM (a desktop session's logout), SIGINT (Ctrl-C in the terminal) and
// SIGHUP (the terminal closed) end the event loop with 128 + the signal's number, as a close of
// the window ends it with 0; the window then goes, and the console writes out what waits before
// the process ends. The handler only writes the signal's number into a pipe, which the event
// loop reads. A signal that was ignored when the program started stays ignored (nohup).
class SignalEnding final : public QObject {
 public:
  SignalEnding();
  SignalEnding(const SignalEnding&) = delete;
  SignalEnding& operator=(const SignalEnding&) = delete;
  // The signals' earlier handling again.
  ~SignalEnding() override;

  // Once the loop has ended: from here on an ending signal hurries the console's end instead (a
  // second Ctrl-C while it writes out what waits for a slow reader), which still says what it
  // could not write.
  void HurryOnSignal(FdConsole& console);

 private:
  void endLoop();

  static constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

  int readEnd_ = -1;  // the write end is the handler's, a global
  QSocketNotifier* notifier_ = nullptr;
  std::array<struct sigaction, kEndingSignals.size()> before_{};
};

// Qt's xcb platform ends the process with exit(1) when its connection to the X server breaks
// (the server has ended, the session dropped, xkill), after its own line in English; main's
// locals, the console among them, are never destroyed. While this lives, that exit first says
// « la connexion à l'écran est perdue » and lets the console write out what waits, hurried by
// an ending signal as at any other end.
class DisplayLossEnding final {
 public:
  explicit DisplayLossEnding(FdConsole& console);
  DisplayLossEnding(const DisplayLossEnding&) = delete;
  DisplayLossEnding& operator=(const DisplayLossEnding&) = delete;
  ~DisplayLossEnding();
};

// Qt goes on without a window, silently, once its window is destroyed from outside (xdotool
// windowclose, XDestroyWindow): while this lives, that ends the event loop as a close does.
class DestroyedWindowEnding final : public QAbstractNativeEventFilter {
 public:
  explicit DestroyedWindowEnding(QWidget& window);
  DestroyedWindowEnding(const DestroyedWindowEnding&) = delete;
  DestroyedWindowEnding& operator=(const DestroyedWindowEnding&) = delete;
  ~DestroyedWindowEnding() override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  const std::uint32_t window_;  // the X window's id
};

// The status the process ends with: the loop's, 0 after a close or 128 + N after a signal, except
// that a close after which console bytes were lost ends with 1, so that a script can tell.
int EndStatus(int loopStatus, std::size_t lost);

}  // namespace maladies
