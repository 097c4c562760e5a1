// How the program ends on a signal: as a close of its window does, never in the middle of the
// console's bytes.
#pragma once

#include <QObject>
#include <array>
#include <csignal>  // struct sigaction

class QSocketNotifier;

namespace maladies {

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
  // The signals' earlier handling again: a second signal while the console writes out what
  // waits ends the process at once.
  ~SignalEnding() override;

 private:
  void endLoop();

  static constexpr std::array kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

  int readEnd_ = -1;  // the write end is the handler's, a global
  QSocketNotifier* notifier_ = nullptr;
  std::array<struct sigaction, kEndingSignals.size()> before_{};
};

}  // namespace maladies
