#include "bench/bench_support.h"

#include <unistd.h>  // getpid

#include <cstdlib>  // std::atexit
#include <fstream>
#include <map>

namespace maladies::bench {

const std::string& BaseText(BaseKind kind) {
  static std::map<BaseKind, std::string> texts;
  auto found = texts.find(kind);
  if (found != texts.end()) return found->second;
  BaseShape shape;
  if (kind != BaseKind::Count) shape.fillStore = true;
  if (kind == BaseKind::FullLongNames) {
    shape.shortestName = 80;
    shape.longestName = 110;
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
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::path("/dev/shm") / ("maladies_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
    return path;
  }();
  return folder;
}

}  // namespace maladies::bench
