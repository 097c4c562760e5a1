#include "app/shutdown.h"

#include <fcntl.h>    // O_CLOEXEC, O_NONBLOCK
#include <unistd.h>   // pipe2, read, write, close
#include <xcb/xcb.h>  // the events Qt's xcb platform hands to a native event filter

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <cstdlib>  // std::atexit
#include <thread>   // std::this_thread
#include <utility>  // std::exchange

#include "console/fd_console.h"
#include "console/standard_streams.h"

namespace maladies {
namespace {

// A signal handler can reach nothing but a global, and may call nothing but what is
// async-signal-safe: write(2), and a lock-free atomic.
int signalPipe = -1;
int signalPipeReader = -1;
// Once the loop has ended, the console an ending signal hurries.
std::atomic<FdConsole*> hurried{nullptr};

void OnEndingSignal(int number) {
  const int saved = errno;
  if (FdConsole* const console = hurried.load()) {
    console->Hurry();
  } else {
    const auto byte = static_cast<unsigned char>(number);
    (void)!::write(signalPipe, &byte, 1);
  }
  errno = saved;
}

// From here on a signal hurries the console; one that came after the first, which the loop no
// longer read, hurries it now.
void HurryOnSignals(FdConsole& console) {
  hurried.store(&console);
  unsigned char numbers[64];
  if (signalPipeReader >= 0 && ::read(signalPipeReader, numbers, sizeof numbers) > 0) {
    console.Hurry();
  }
}

// The console that an exit() during the event loop writes out, and the thread that runs the loop
// and writes to it: an exit from another thread could come in the middle of a command's lines.
std::atomic<FdConsole*> drainedOnExit{nullptr};
std::thread::id loopThread;

void DrainOnExit() {
  FdConsole* const console = drainedOnExit.exchange(nullptr);
  if (console == nullptr || std::this_thread::get_id() != loopThread) return;
  WriteAll(STDERR_FILENO, InLocaleEncoding("maladies: la connexion à l'écran est perdue\n"));
  HurryOnSignals(*console);
  console->Finish();
}

}  // namespace

SignalEnding::SignalEnding() {
  int ends[2];
  // Without the pipe the signals keep their default, which ends the process at once.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  signalPipeReader = ends[0];
  signalPipe = ends[1];
  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalEnding::endLoop);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &before_[i]);
    if (before_[i].sa_handler != SIG_IGN) ::sigaction(kEndingSignals[i], &action, nullptr);
  }
}

SignalEnding::~SignalEnding() {
  if (readEnd_ < 0) return;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &before_[i], nullptr);
  }
  hurried.store(nullptr);
  signalPipeReader = -1;
  ::close(std::exchange(signalPipe, -1));
  ::close(readEnd_);
}

void SignalEnding::HurryOnSignal(FdConsole& console) {
  if (readEnd_ >= 0) HurryOnSignals(console);
}

void SignalEnding::endLoop() {
  unsigned char number = 0;
  if (::read(readEnd_, &number, 1) != 1) return;
  // The loop ends with the first signal's status: later ones wait in the pipe, for the end.
  notifier_->setEnabled(false);
  QCoreApplication::exit(128 + number);
}

DisplayLossEnding::DisplayLossEnding(FdConsole& console) {
  static const bool registered = std::atexit(DrainOnExit) == 0;
  loopThread = std::this_thread::get_id();
  if (registered) drainedOnExit.store(&console);
}

DisplayLossEnding::~DisplayLossEnding() { drainedOnExit.store(nullptr); }

DestroyedWindowEnding::DestroyedWindowEnding(QWidget& window)
    : window_(static_cast<std::uint32_t>(window.winId())) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

DestroyedWindowEnding::~DestroyedWindowEnding() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DestroyedWindowEnding::nativeEventFilter(const QByteArray& eventType, void* message,
                                              qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto type = event->response_type & ~0x80;
  if (type == XCB_DESTROY_NOTIFY &&
      reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_) {
    QCoreApplication::exit(0);
  }
  return false;
}

int EndStatus(int loopStatus, std::size_t lost) {
  return loopStatus == 0 && lost > 0 ? 1 : loopStatus;
}

}  // namespace maladies
