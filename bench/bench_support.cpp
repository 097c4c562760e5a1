#include "bench/bench_support.h"

#include <fcntl.h>        // open
#include <linux/magic.h>  // TMPFS_MAGIC, RAMFS_MAGIC
#include <sched.h>        // sched_setaffinity, sched_getcpu
#include <sys/statfs.h>   // statfs
#include <unistd.h>       // getpid, fsync, read, close

#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>  // std::error_code

extern char** environ;

namespace maladies::bench {
namespace {

cpu_set_t& AllowedAtStart() {
  static cpu_set_t allowed = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
  }();
  return allowed;
}

void RunOn(const cpu_set_t& set) { sched_setaffinity(0, sizeof set, &set); }

cpu_set_t OneCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(sched_getcpu(), &set);
  return set;
}

cpu_set_t& Pinned() {
  static cpu_set_t pinned = OneCore();
  return pinned;
}

// The folder, once it is known to be on a disk's file system: the page cache of one is what is
// measured there, and tmpfs or ramfs would measure memory again.
std::filesystem::path OnDisk(std::filesystem::path folder) {
  struct statfs system {};
  if (::statfs(folder.c_str(), &system) != 0 || system.f_type == TMPFS_MAGIC ||
      system.f_type == RAMFS_MAGIC) {
    throw std::runtime_error(folder.string() + " is not on a disk's file system");
  }
  return folder;
}

}  // namespace

void StayOnOneCore() {
  AllowedAtStart();
  RunOn(Pinned());
}

AllCores::AllCores() { RunOn(AllowedAtStart()); }
AllCores::~AllCores() { RunOn(Pinned()); }

const std::string& BaseText(BaseKind kind) {
  static std::map<BaseKind, std::string> texts;
  auto found = texts.find(kind);
  if (found != texts.end()) return found->second;
  BaseShape shape;
  if (kind != BaseKind::Count) shape.fillStore = true;
  if (kind == BaseKind::FullLongNames) {
    UseLongNames(shape);
  }
  return texts.emplace(kind, MakeDiseaseBase(shape)).first->second;
}

const std::filesystem::path& BaseFile(BaseKind kind, Medium medium) {
  static std::map<std::pair<BaseKind, Medium>, std::filesystem::path> files;
  auto found = files.find({kind, medium});
  if (found != files.end()) return found->second;
  const auto path =
      ScratchFolder(medium) / ("base_" + std::to_string(static_cast<int>(kind)) + ".txt");
  const std::string& text = BaseText(kind);
  std::ofstream(path, std::ios::binary) << text;
  if (medium == Medium::Disk) {
    // Clean pages, so that no writeback runs while the figures are taken, and all of them read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string back(text.size(), '\0');
    const bool read = fd >= 0 && ::fsync(fd) == 0 &&
                      ::read(fd, back.data(), back.size()) == static_cast<ssize_t>(back.size());
    if (fd >= 0) ::close(fd);
    if (!read || back != text) throw std::runtime_error("cannot read back " + path.string());
  }
  return files.emplace(std::pair{kind, medium}, path).first->second;
}

const std::filesystem::path& ScratchFolder(Medium medium) {
  // Removed by its own destructor at exit: a handler registered while the path was being made
  // would run only after the path itself was gone, and remove nothing.
  struct Scratch {
    std::filesystem::path path;
    explicit Scratch(std::filesystem::path where) : path(std::move(where)) {
      std::filesystem::create_directories(path);
    }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  const std::string name = "maladies_bench_" + std::to_string(::getpid());
  if (medium == Medium::Tmpfs) {
    static const Scratch memory(std::filesystem::path("/dev/shm") / name);
    return memory.path;
  }
  static const Scratch disk(OnDisk(std::filesystem::read_symlink("/proc/self/exe").parent_path()) /
                            name);
  return disk.path;
}

EnvironmentWith::EnvironmentWith(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('=') + 1);
  for (char** other = environ; *other; ++other) {
    if (!std::string_view(*other).starts_with(name)) entries_.emplace_back(*other);
  }
  entries_.emplace_back(entry);
  for (std::string& kept : entries_) pointers_.push_back(kept.data());
  pointers_.push_back(nullptr);
}

double PeakMiBOf(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  throw std::runtime_error("no VmHWM for process " + std::to_string(process));
}

}  // namespace maladies::bench
