#include "bench/bench_support.h"

#include <sched.h>   // sched_setaffinity, sched_getcpu
#include <unistd.h>  // getpid

#include <fstream>
#include <map>
#include <system_error>  // std::error_code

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

const std::filesystem::path& BaseFile(BaseKind kind) {
  static std::map<BaseKind, std::filesystem::path> files;
  auto found = files.find(kind);
  if (found != files.end()) return found->second;
  const auto path = ScratchFolder() / ("base_" + std::to_string(static_cast<int>(kind)) + ".txt");
  std::ofstream(path, std::ios::binary) << BaseText(kind);
  return files.emplace(kind, path).first->second;
}

const std::filesystem::path& ScratchFolder() {
  // Removed by its own destructor at exit: a handler registered while the path was being made
  // would run only after the path itself was gone, and remove nothing.
  struct Scratch {
    std::filesystem::path path =
        std::filesystem::path("/dev/shm") / ("maladies_bench_" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Scratch scratch;
  return scratch.path;
}

}  // namespace maladies::bench
