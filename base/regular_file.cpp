/*
 * Looks at the path with stat, opens it only if it names a regular file, then repeats the test on
 * the open descriptor, which is closed before any refusal.
 */
#include "base/regular_file.h"

#include <fcntl.h>     // open
#include <sys/stat.h>  // stat, fstat
#include <unistd.h>    // close

#include <cerrno>

namespace maladies {
namespace {

OpenedFile Refused(const struct stat& status) { return {-1, 0, S_ISDIR(status.st_mode)}; }

}  // namespace

OpenedFile OpenRegularFile(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {-1, errno};
  if (!S_ISREG(status.st_mode)) return Refused(status);
  // O_NONBLOCK keeps the open from waiting on a FIFO put in place after the first look.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {-1, errno};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return {-1, error};
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return Refused(status);
  }
  return {fd};
}

}  // namespace maladies
