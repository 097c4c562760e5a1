// What the benchmarks share: the bases they read, files on tmpfs, a sink that drops its bytes,
// and a clock for the part of an iteration that is timed.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/types.h>  // pid_t

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "search/console.h"
#include "tests/generator/base_generator.h"

namespace maladies::bench {

using generator::BaseShape;
using generator::MakeDiseaseBase;
using generator::UseLongNames;

enum class BaseKind {
  Count,           // 6301 records, names of 5 to 40 characters
  FullShortNames,  // fills the store, names of 5 to 40 characters
  FullLongNames,   // fills the store, names of 80 to 110 characters
};

// The text of the base, made once.
const std::string& BaseText(BaseKind kind);

// Where a base file lies: tmpfs, as the other figures keep their files, or a disk's file system,
// as users keep their bases, read from the page cache.
enum class Medium { Tmpfs, Disk };

// The base as a data file, written once; on disk it is synced and read once, so that every read
// of it comes from the page cache.
const std::filesystem::path& BaseFile(BaseKind kind, Medium medium = Medium::Tmpfs);

// A folder of this run's own, removed at exit: on tmpfs, or on a disk's file system (beside the
// benchmark's program, in the build folder).
const std::filesystem::path& ScratchFolder(Medium medium = Medium::Tmpfs);

// Keeps this process on the core it runs on, so that both sides of a pair run where the other
// did and no round is spent moving between cores; called once, before any benchmark.
void StayOnOneCore();

// While it lives, the process may run on every core it could at the start: a program spawned
// then starts with that freedom, as it would from a shell.
class AllCores {
 public:
  AllCores();
  AllCores(const AllCores&) = delete;
  AllCores& operator=(const AllCores&) = delete;
  ~AllCores();
};

// Times one part of an iteration for a benchmark that uses manual time.
class ManualTimer {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop(benchmark::State& state) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    state.SetIterationTime(elapsed.count());
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// The environment of this process, with `entry` ("NAME=value") in place of its own NAME, for a
// program it starts.
class EnvironmentWith {
 public:
  explicit EnvironmentWith(std::string_view entry);
  EnvironmentWith(const EnvironmentWith&) = delete;
  EnvironmentWith& operator=(const EnvironmentWith&) = delete;
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// The most memory a running process has held (VmHWM), from the kernel's own count, in MiB.
double PeakMiBOf(pid_t process);

// An in-process figure times its own part of each iteration, in milliseconds.
inline void TimedInMilliseconds(benchmark::internal::Benchmark* benchmark) {
  benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace maladies::bench
