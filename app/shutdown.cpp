#include "app/shutdown.h"

#include <fcntl.h>   // O_CLOEXEC, O_NONBLOCK
#include <unistd.h>  // pipe2, read, write, close

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <utility>  // std::exchange

namespace maladies {
namespace {

// A signal handler can reach nothing but a global, and may call nothing but what is
// async-signal-safe: write(2).
int signalPipe = -1;

void OnEndingSignal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  (void)!::write(signalPipe, &byte, 1);
  errno = saved;
}

}  // namespace

SignalEnding::SignalEnding() {
  int ends[2];
  // Without the pipe the signals keep their default, which ends the process at once.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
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
  ::close(std::exchange(signalPipe, -1));
  ::close(readEnd_);
}

void SignalEnding::endLoop() {
  unsigned char number = 0;
  if (::read(readEnd_, &number, 1) != 1) return;
  // Later signals are read and dropped: the loop is already ending.
  notifier_->setEnabled(false);
  QCoreApplication::exit(128 + number);
}

}  // namespace maladies
