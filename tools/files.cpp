#include "tools/files.h"

#include <fcntl.h>       // openat, linkat, O_TMPFILE
#include <sys/random.h>  // getrandom
#include <sys/stat.h>    // lstat, fstat, fchmod, umask
#include <sys/xattr.h>   // llistxattr, lgetxattr, flistxattr, fsetxattr, fremovexattr
#include <unistd.h>      // fchown, fsync, close, unlinkat

#include <algorithm>  // std::any_of
#include <array>
#include <cerrno>
#include <cstdio>   // renameat
#include <cstdlib>  // realpath, free
#include <memory>   // std::unique_ptr
#include <utility>  // std::pair
#include <vector>

#include "base/messages.h"  // ShownName
#include "base/regular_file.h"
#include "console/standard_streams.h"  // WriteAll

namespace maladies::check {
namespace {

[[noreturn]] void Fail(const std::string& what, int error = errno) { throw FileError(what, error); }

// The regular file that a name leads to once its links are followed, and the folder where its
// copy is made.
struct Target {
  std::filesystem::path folder;
  std::string name;
  std::optional<struct stat> existing;  // nothing for a file that does not exist yet
};

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

Target Resolve(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) Fail("impossible de remplacer le fichier");
    // A name that ends with "/" is a folder's.
    if (!path.has_filename()) Fail(std::string(NotAFile(true)), 0);
    return {FolderOf(path), path.filename(), std::nullopt};
  }
  std::filesystem::path resolved = path;
  if (S_ISLNK(status.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
      const int error = errno;
      if (const auto broken = BrokenLink(path)) Fail(std::string(*broken), 0);
      Fail("impossible de suivre le lien symbolique", error);
    }
    resolved = real.get();
    if (::stat(resolved.c_str(), &status) != 0) Fail("impossible de remplacer le fichier");
  }
  if (!S_ISREG(status.st_mode)) Fail(std::string(NotAFile(S_ISDIR(status.st_mode))), 0);
  if (status.st_nlink > 1) {
    Fail("le fichier a " + std::to_string(status.st_nlink) +
             " noms (liens physiques) : sa copie n'en prendrait qu'un, et les autres garderaient "
             "l'ancien contenu ; il reste tel quel",
         0);
  }
  return {FolderOf(resolved), resolved.filename(), status};
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int OpenUnnamed(int folder) {
  return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// A name of the folder that nothing else uses: a dot, the file's name, six random letters.
std::string HiddenName(const std::string& name) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> random{};
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    Fail("impossible de créer le fichier");
  }
  // Built by appends: GCC 12 takes "." + a string for an overlapping copy (-Wrestrict).
  std::string hidden(1, '.');
  hidden += name;
  hidden += '.';
  for (const unsigned char byte : random) hidden += kLetters[byte % kLetters.size()];
  return hidden;
}

// A file's extended attributes, each as its name and its value: its access ACL
// (system.posix_acl_access, whose mask the mode's group bits only show), the security modules'
// labels and capabilities (security.*), root's (trusted.*) and the user's own (user.*). A process
// is shown only those it may read: trusted.* only to root.
using Attributes = std::vector<std::pair<std::string, std::string>>;

[[noreturn]] void FailToKeep(std::string_view attribute, int error = errno) {
  Fail("impossible de garder son attribut étendu « " + ShownName(attribute) +
           " » au fichier, qui reste tel quel",
       error);
}

// What a call that fills a buffer gives: asked for its size with none first, and asked again
// where it grew between the two calls. Nothing where it fails, errno telling why.
template <typename Call>
std::optional<std::string> Filled(Call call) {
  std::string bytes;
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    const ssize_t got = call(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

// The names that list (llistxattr or flistxattr) gives; none where the file system keeps no
// attributes.
template <typename List>
std::vector<std::string> AttributeNames(List list) {
  const std::optional<std::string> names = Filled(list);
  if (!names && errno == ENOTSUP) return {};
  if (!names) Fail("impossible de garder ses attributs étendus au fichier, qui reste tel quel");
  std::vector<std::string> split;
  for (std::size_t at = 0; at < names->size();) {
    const std::size_t end = names->find('\0', at);
    split.push_back(names->substr(at, end - at));
    at = end == std::string::npos ? names->size() : end + 1;
  }
  return split;
}

Attributes AttributesOf(const std::filesystem::path& path) {
  Attributes attributes;
  const auto list = [&path](char* names, std::size_t size) {
    return ::llistxattr(path.c_str(), names, size);
  };
  for (std::string& name : AttributeNames(list)) {
    std::optional<std::string> value = Filled([&](char* bytes, std::size_t size) {
      return ::lgetxattr(path.c_str(), name.c_str(), bytes, size);
    });
    if (!value) FailToKeep(name);
    attributes.emplace_back(std::move(name), std::move(*value));
  }
  return attributes;
}

// The copy gets the file's attributes. Those the folder gave it and the file lacks go: an ACL
// from the folder's default one. A label that a security module gave it stays unless the file
// has its own, which is the module's to decide.
void KeepAttributes(int fd, const Attributes& attributes) {
  const auto list = [fd](char* names, std::size_t size) { return ::flistxattr(fd, names, size); };
  for (const std::string& name : AttributeNames(list)) {
    const bool kept =
        std::any_of(attributes.begin(), attributes.end(),
                    [&name](const auto& attribute) { return attribute.first == name; });
    if (!kept && !name.starts_with("security.") && ::fremovexattr(fd, name.c_str()) != 0) {
      FailToKeep(name);
    }
  }
  for (const auto& [name, value] : attributes) {
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) FailToKeep(name);
  }
}

// Closed when it goes.
struct Descriptor {
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

// The copy, made in the target's folder: without a name until it is whole, where the file system
// can; else under a hidden name, removed unless the copy gets to its place.
class Copy {
 public:
  Copy(const std::filesystem::path& folder, const std::string& name, const FileCalls& calls)
      : name_(name), calls_(calls) {
    folder_.fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_.fd < 0) Fail("impossible de créer le fichier");
    fd_ = (calls.openUnnamed != nullptr ? calls.openUnnamed : OpenUnnamed)(folder_.fd);
    if (fd_ >= 0) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Fail("impossible de créer le fichier");
    }
    for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
      hidden_ = HiddenName(name);
      fd_ = ::openat(folder_.fd, hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      hidden_.clear();
      Fail("impossible de créer le fichier");
    }
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  ~Copy() {
    if (fd_ >= 0) ::close(fd_);
    if (!hidden_.empty()) ::unlinkat(folder_.fd, hidden_.c_str(), 0);
  }

  // The owner and group first: a change of owner clears the set-user-ID and set-group-ID bits,
  // and the capabilities (security.capability); then the attributes, then the mode, which sets
  // the ACL's mask to its group bits, as the file's are. The mode is looked at again, as the
  // system drops the set-group-ID bit in silence for a caller outside the group.
  void Write(std::string_view bytes, const std::optional<struct stat>& existing,
             const Attributes& attributes) {
    if (!WriteAll(fd_, bytes)) Fail("erreur d'écriture");
    struct stat mine {};
    if (::fstat(fd_, &mine) != 0) Fail("erreur d'écriture");
    const mode_t mode = existing ? existing->st_mode & 07777 : NewFileMode();
    if (existing && (mine.st_uid != existing->st_uid || mine.st_gid != existing->st_gid) &&
        ::fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
      Fail("impossible de garder son propriétaire et son groupe au fichier, qui reste tel quel");
    }
    if (existing) KeepAttributes(fd_, attributes);
    if (::fchmod(fd_, mode) != 0 || ::fstat(fd_, &mine) != 0) {
      Fail("impossible de donner ses droits au fichier");
    }
    if ((mine.st_mode & 07777) != mode) {
      Fail("impossible de garder ses droits au fichier, qui reste tel quel", 0);
    }
    if ((calls_.sync != nullptr ? calls_.sync : ::fsync)(fd_) != 0) Fail("erreur d'écriture");
  }

  // A file without a name is given one; a new file takes its name at once, a file that replaces
  // another takes a hidden one first, which the rename then moves over the other.
  void Place(bool replacing) {
    if (hidden_.empty()) Link(replacing);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("erreur d'écriture");
    if (!hidden_.empty()) {
      if (::renameat(folder_.fd, hidden_.c_str(), folder_.fd, name_.c_str()) != 0) {
        Fail("impossible de remplacer le fichier");
      }
      hidden_.clear();
    }
  }

 private:
  void Link(bool replacing) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int tries = 0; tries < 100; ++tries) {
      const std::string name = replacing ? HiddenName(name_) : name_;
      if (::linkat(AT_FDCWD, self.c_str(), folder_.fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          // Without /proc, as a process that may read any folder may.
          (errno == ENOENT && ::linkat(fd_, "", folder_.fd, name.c_str(), AT_EMPTY_PATH) == 0)) {
        if (replacing) hidden_ = name;
        return;
      }
      if (errno != EEXIST) break;
      // A file took the new one's name meanwhile: it is replaced as any other.
      replacing = true;
    }
    Fail("impossible de créer le fichier");
  }

  std::string name_;
  const FileCalls& calls_;
  Descriptor folder_;
  int fd_ = -1;
  std::string hidden_;  // the copy's name until it takes the file's; empty while it has none
};

}  // namespace

std::string_view NotAFile(bool folder) {
  return folder ? "c'est un dossier, pas un fichier" : "ce n'est pas un fichier ordinaire";
}

std::optional<std::string_view> BrokenLink(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
  if (::stat(path.c_str(), &status) == 0) return std::nullopt;
  if (errno == ENOENT) return "lien symbolique vers un fichier qui n'existe pas";
  if (errno == ELOOP) return "boucle de liens symboliques";
  return std::nullopt;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  RegularFile file(path);
  std::string bytes;
  std::array<char, 64 * 1024> block;
  while (const std::size_t count = file.Read(block)) bytes.append(block.data(), count);
  // Closed here because the destructor would drop an error from close.
  file.Close();
  return bytes;
}

void ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const FileCalls& calls) {
  const Target target = Resolve(path);
  const Attributes attributes =
      target.existing ? AttributesOf(target.folder / target.name) : Attributes{};
  Copy copy(target.folder, target.name, calls);
  copy.Write(bytes, target.existing, attributes);
  copy.Place(target.existing.has_value());
}

}  // namespace maladies::check
