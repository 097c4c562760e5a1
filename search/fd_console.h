// The console on a file descriptor: standard output for the program, a pipe or a socket in tests.
#pragma once

#include "search/console.h"

namespace maladies {

class FdConsole final : public Console {
 public:
  // Does not take the descriptor: the caller keeps it open and closes it.
  explicit FdConsole(int fd) : fd_(fd) {}

 protected:
  void Emit(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace maladies
