// The core's figures: a counting pass into each sink against the cheapest way to hand over the
// same bytes, and a load against reading the same file, on tmpfs and from a disk's page cache.
#include <fcntl.h>   // open
#include <unistd.h>  // read, write, ftruncate, close

#include <array>
#include <cstring>  // std::memcpy
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/loader.h"
#include "base/store.h"
#include "bench/bench_support.h"
#include "bench/core_bench.h"
#include "console/fd_console.h"
#include "search/count.h"
#include "search/criteria.h"
#include "search/scan.h"

namespace maladies::bench {

// Loads the counting base and sets the criteria first, since the pass reads both. One pass into a
// string then records its output, which serves later as the payload for the plain write and the
// copy, and as the length for the throughput figures.
CountingPass::CountingPass() : store(std::make_unique<DiseaseStore>()) {
  LoadDiseaseFile(*store, BaseFile(BaseKind::Count));
  ResetCriteria(criteria);
  StringConsole console;
  Run(console);
  bytes = console.text();
}

void CountingPass::Run(Console& console) {
  // Callers time this whole function, so the cost of the flush is part of each figure.
  CountMatches(CountKind::ActionLines, *store, criteria, scan, count, console);
  console.Flush();
}

// Built on the first call, which each benchmark makes before its timer starts. All of them share
// the one scan and count state, so passes must not run at the same time.
CountingPass& TheCountingPass() {
  static CountingPass pass;
  return pass;
}

ShmFile::ShmFile(const std::string& name) {
  // Truncating on open drops what an earlier file of the same name held, and close-on-exec keeps
  // the descriptor out of programs started later.
  fd_ = ::open((ScratchFolder() / name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open a file on /dev/shm");
}

ShmFile::~ShmFile() { ::close(fd_); }

void ShmFile::Empty() {
  // Truncating does not move the file offset. Without the seek, a second pass of 1000 bytes would
  // start at offset 1000 and leave a file of 2000 bytes, the first half a hole.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    throw std::runtime_error("cannot empty a file on /dev/shm");
  }
}

namespace {

// The writer on the pass's own core, or free to run where the system puts it, as on a desktop;
// the pass itself stays on the benchmark's core.
void BM_CountToFile(benchmark::State& state, bool allCores) {
  CountingPass& pass = TheCountingPass();
  ShmFile file("count.txt");
  std::optional<AllCores> freed;
  if (allCores) freed.emplace();
  FdConsole console(file.fd());
  freed.reset();
  ManualTimer timer;
  for (auto _ : state) {
    file.Empty();
    timer.Start();
    pass.Run(console);
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pass.bytes.size()));
}

// The floor for BM_CountToFile: the same bytes, already made, handed to the same kind of file in a
// single call.
void BM_WriteOnce(benchmark::State& state) {
  const std::string& bytes = TheCountingPass().bytes;
  ShmFile file("write.txt");
  ManualTimer timer;
  for (auto _ : state) {
    file.Empty();
    timer.Start();
    if (::write(file.fd(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("short write");
    }
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_CountDiscarded(benchmark::State& state) {
  CountingPass& pass = TheCountingPass();
  DiscardingConsole console;
  ManualTimer timer;
  for (auto _ : state) {
    timer.Start();
    pass.Run(console);
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pass.bytes.size()));
}

// A console made for each pass, as a test or a tool makes one; its text is let go untimed.
void BM_CountToString(benchmark::State& state) {
  CountingPass& pass = TheCountingPass();
  ManualTimer timer;
  for (auto _ : state) {
    // Empty until emplace, so the console is constructed inside the timed part and destroyed at
    // the end of the loop body, after the clock has stopped.
    std::optional<StringConsole> console;
    timer.Start();
    console.emplace();
    pass.Run(*console);
    timer.Stop(state);
    if (console->text().size() != pass.bytes.size()) state.SkipWithError("the text differs");
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(TheCountingPass().bytes.size()));
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& bytes = TheCountingPass().bytes;
  std::vector<char> target(bytes.size(), 1);  // touched: no page fault in the timed part
  ManualTimer timer;
  for (auto _ : state) {
    timer.Start();
    std::memcpy(target.data(), bytes.data(), bytes.size());
    // Nothing reads the target, so without these two barriers the compiler could drop the copy as
    // a dead store.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// On each path of the loader: a figure counts only from a path that users' processors have, and
// this machine may have a wider one than most.
void BM_Load(benchmark::State& state, BaseKind kind, Medium medium, LinePath linePath) {
  if (!ProcessorRuns(linePath)) {
    state.SkipWithError("this processor does not run that path of the loader");
    return;
  }
  const std::filesystem::path& path = BaseFile(kind, medium);
  auto store = std::make_unique<DiseaseStore>();
  ManualTimer timer;
  for (auto _ : state) {
    timer.Start();
    LoadDiseaseFile(*store, path, nullptr, linePath);
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// What any loader must do at the least: open, read to the end in 64 KiB blocks, close.
void BM_Read(benchmark::State& state, BaseKind kind, Medium medium) {
  const std::filesystem::path& path = BaseFile(kind, medium);
  std::array<char, 64 * 1024> block;
  ManualTimer timer;
  for (auto _ : state) {
    timer.Start();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Read returns 0 at the end of the file, which ends the loop. A file of 150000 bytes takes
    // blocks of 65536, 65536 and 18928, then a fourth call that returns 0.
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(block.data());
    timer.Stop(state);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

}  // namespace

BENCHMARK_CAPTURE(BM_CountToFile, OneCore, false)->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_CountToFile, AllCores, true)->Apply(TimedInMilliseconds);
BENCHMARK(BM_WriteOnce)->Apply(TimedInMilliseconds);
BENCHMARK(BM_CountDiscarded)->Apply(TimedInMilliseconds);
BENCHMARK(BM_CountToString)->Apply(TimedInMilliseconds);
BENCHMARK(BM_Memcpy)->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, ShortNamesAvx2, BaseKind::FullShortNames, Medium::Tmpfs, LinePath::Avx2)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, ShortNamesOnDiskAvx2, BaseKind::FullShortNames, Medium::Disk,
                  LinePath::Avx2)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, LongNamesAvx2, BaseKind::FullLongNames, Medium::Tmpfs, LinePath::Avx2)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, LongNamesOnDiskAvx2, BaseKind::FullLongNames, Medium::Disk,
                  LinePath::Avx2)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, ShortNamesPortable, BaseKind::FullShortNames, Medium::Tmpfs,
                  LinePath::Portable)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, ShortNamesOnDiskPortable, BaseKind::FullShortNames, Medium::Disk,
                  LinePath::Portable)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, LongNamesPortable, BaseKind::FullLongNames, Medium::Tmpfs,
                  LinePath::Portable)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Load, LongNamesOnDiskPortable, BaseKind::FullLongNames, Medium::Disk,
                  LinePath::Portable)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Read, ShortNames, BaseKind::FullShortNames, Medium::Tmpfs)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Read, ShortNamesOnDisk, BaseKind::FullShortNames, Medium::Disk)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Read, LongNames, BaseKind::FullLongNames, Medium::Tmpfs)
    ->Apply(TimedInMilliseconds);
BENCHMARK_CAPTURE(BM_Read, LongNamesOnDisk, BaseKind::FullLongNames, Medium::Disk)
    ->Apply(TimedInMilliseconds);

}  // namespace maladies::bench
