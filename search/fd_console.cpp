#include "search/fd_console.h"

#include <unistd.h>  // write

#include <cerrno>

namespace maladies {

void FdConsole::Emit(std::string_view bytes) {
  // A console that has gone away (a closed pipe) must not stop the command: what cannot be
  // written is dropped.
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace maladies
