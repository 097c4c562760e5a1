// Runs every benchmark, each pair interleaved with its baseline over many rounds, and prints one
// table of ratios with their goals; with --table-into=FILE it also puts the table in that file,
// between its two markers, with the machine and the date.
#include <benchmark/benchmark.h>

#include <algorithm>  // std::sort
#include <chrono>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"

namespace {

// One row of the table. With a baseline the figure is a ratio of times, measured over baseline;
// without one it is a counter that the measured benchmark itself reports. Table judges both the
// same way, by the median over the rounds against the goal.
struct Figure {
  const char* number;
  const char* what;
  // Both names must match the function part of the benchmark's name exactly, captured name
  // included ("BM_Checker/load_only"), since Collector files its samples under it. Suffixes such
  // as the iteration count are not part of it.
  const char* measured;  // benchmark names
  const char* baseline;  // empty: one of the measured benchmark's counters
  // In the figure's own unit: 1.3 is a ratio for a row with a baseline, while 500 is milliseconds
  // for the row that reads to_last_line_ms.
  double goal;           // 0: a line for context, with no goal
  // Without a baseline: the counter, its unit, and whether it is a difference, shown with its sign.
  const char* counter = "difference_MiB";
  // Printed right after the number, hence the leading space. A row with a baseline ignores it and
  // shows "x".
  const char* unit = " MiB";
  bool difference = true;
};

// The rows come out in this order. A benchmark may serve several rows and still runs once per
// round: BM_StartUp/maladies is set against two baselines, and BM_ConsoleWindowCounts gives three
// rows, each from another counter.
constexpr Figure kFigures[] = {
    {"1", "count to a file on /dev/shm / one write(2), one core", "BM_CountToFile/OneCore",
     "BM_WriteOnce", 1.3},
    {"1", "count to a file on /dev/shm / one write(2), writer on any core",
     "BM_CountToFile/AllCores", "BM_WriteOnce", 1.35},
    {"2", "count, output discarded / memcpy", "BM_CountDiscarded", "BM_Memcpy", 3.0},
    {"2", "count into StringConsole / memcpy", "BM_CountToString", "BM_Memcpy", 4.0},
    {"3", "load (AVX2 path), full store, short names / read(2), tmpfs", "BM_Load/ShortNamesAvx2",
     "BM_Read/ShortNames", 2.5},
    {"3", "load (AVX2 path), full store, short names / read(2), page cache",
     "BM_Load/ShortNamesOnDiskAvx2", "BM_Read/ShortNamesOnDisk", 3.0},
    {"3", "load (AVX2 path), full store, long names / read(2), tmpfs", "BM_Load/LongNamesAvx2",
     "BM_Read/LongNames", 2.4},
    {"3", "load (AVX2 path), full store, long names / read(2), page cache",
     "BM_Load/LongNamesOnDiskAvx2", "BM_Read/LongNamesOnDisk", 2.75},
    {"3", "load (portable path), full store, short names / read(2), tmpfs",
     "BM_Load/ShortNamesPortable", "BM_Read/ShortNames", 0},
    {"3", "load (portable path), full store, short names / read(2), page cache",
     "BM_Load/ShortNamesOnDiskPortable", "BM_Read/ShortNamesOnDisk", 0},
    {"3", "load (portable path), full store, long names / read(2), tmpfs",
     "BM_Load/LongNamesPortable", "BM_Read/LongNames", 0},
    {"3", "load (portable path), full store, long names / read(2), page cache",
     "BM_Load/LongNamesOnDiskPortable", "BM_Read/LongNamesOnDisk", 0},
    {"4", "count clicked in the window / count in the core", "BM_WindowCount", "BM_CoreCount", 1.1},
    {"5", "start-up of maladies / skeleton window", "BM_StartUp/maladies",
     "BM_StartUp/skeleton_window", 1.05},
    {"5", "start-up of maladies / one-label window", "BM_StartUp/maladies",
     "BM_StartUp/label_window", 0},
    {"5", "peak RSS after load and count - skeleton window (no icon)",
     "BM_PeakMemory/skeleton_window", "", 1.1},
    {"5", "peak RSS after load and count - one-label window", "BM_PeakMemory/label_window", "", 0},
    {"5", "peak RSS, standard output on a pipe read by cat - on a file", "BM_PeakMemoryOnPipe", "",
     0.3},
    {"6", "maladies-check, full store, short names / a process that only loads it",
     "BM_Checker/maladies_check", "BM_Checker/load_only", 1.5},
    {"6", "peak RSS of maladies-check - the load-only process", "BM_CheckerMemory", "", 1.0},
    {"7", "count clicked, console window open and painted / count clicked, output on a file",
     "BM_WindowCountWithConsole", "BM_WindowCount", 1.5},
    {"7", "longest answer to _NET_WM_PING of either window during six full counts",
     "BM_ConsoleWindowCounts", "", 100, "longest_ping_ms", " ms", false},
    {"7", "from a full count's end to its last line shown in the console window",
     "BM_ConsoleWindowCounts", "", 500, "to_last_line_ms", " ms", false},
    {"7", "peak RSS after six full counts, console window - without it, per byte it holds",
     "BM_ConsoleWindowCounts", "", 1.5, "memory_per_byte_held", "x", false},
};

// Every repetition of every benchmark, in seconds per iteration, by repetition.
class Collector final : public benchmark::ConsoleReporter {
 public:
  // Keeps the number of processors for the line above the table. Returning false here would make
  // the library run no benchmark.
  bool ReportContext(const Context& context) override {
    cpus_ = context.cpu_info.num_cpus;
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the library also reports aggregates (mean, median, deviation). They are
      // not rounds and would be counted as such.
      if (run.run_type != Run::RT_Iteration) continue;
      // A repetition that failed leaves no sample, so its round drops out of the pairs. One
      // message is kept per benchmark, the latest.
      if (run.error_occurred) {
        errors_[run.run_name.function_name] = run.error_message;
        continue;
      }
      // The accumulated time is in seconds whatever unit the benchmark declares, so two benchmarks
      // can be divided by each other. 2 s over 20 iterations gives 0.1 s. Under manual time it is
      // the sum of what SetIterationTime received.
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      Sample& sample = samples_[run.run_name.function_name][run.repetition_index];
      sample.seconds = seconds;
      for (const auto& [name, counter] : run.counters) sample.counters[name] = counter.value;
      // One dot for each repetition kept, on standard error, so that the progress does not mix
      // with the table on standard output.
      std::cerr << '.' << std::flush;
    }
  }

  struct Sample {
    double seconds = 0;
    std::map<std::string, double> counters;
  };
  // By benchmark, then by repetition index. Table joins the two sides of a ratio on that index.
  std::map<std::string, std::map<std::int64_t, Sample>> samples_;
  std::map<std::string, std::string> errors_;
  int cpus_ = 0;
};

// Interpolates between the two nearest ranks of the sorted values, of which there must be at least
// one. For 31 values the median has place 0.5 * 30 = 15, the sixteenth smallest; for 4 values it
// has place 1.5, halfway between the second and the third. The values are taken by copy, so
// sorting leaves the caller's order alone.
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double place = q * static_cast<double>(values.size() - 1);
  const auto low = static_cast<std::size_t>(place);
  // For q = 1 the place is already the last one, and the next would lie past the end.
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (place - static_cast<double>(low));
}

std::string Fixed(double value, int digits) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(digits) << value;
  return text.str();
}

std::string CpuName() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    // Skips the colon and the space after it.
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown CPU";
}

// The vector extensions a path of the loader could use, as the kernel lists the processor's
// features: the figures of a path this processor has and users' lack would not count.
std::string ProcessorFeatures() {
  std::ifstream info("/proc/cpuinfo");
  std::string flags;
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("flags", 0) == 0) {
      // The first processor's line stands for all of them. The text after the colon starts with a
      // space and one is added at the end, so that every flag, the last included, has a space on
      // both sides.
      flags = line.substr(line.find(':') + 1) + " ";
      break;
    }
  }
  // Looks for the whole word, so a flag whose name is only part of a longer one is not taken for
  // it.
  const auto has = [&flags](const char* flag) {
    return flags.find(" " + std::string(flag) + " ") != std::string::npos;
  };
  std::string features = has("sse2") ? "SSE2" : "no SSE2";
  if (has("avx2") && has("bmi1") && has("bmi2")) features += ", AVX2 and BMI (x86-64-v3)";
  if (has("avx512f") && has("avx512bw")) {
    features += std::string(", AVX-512") + (has("avx512_vbmi2") ? " with VBMI2" : "");
  }
  return features;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

// The table in Markdown; false when a figure misses its goal or could not be measured.
bool Table(const Collector& collector, std::ostream& out) {
  bool allMet = true;
  out << "| Figure | What | Measured (median) | Baseline (median) | Median | Spread (p10-p90) | "
         "Rounds | Goal | Met |\n";
  out << "|---|---|---|---|---|---|---|---|---|\n";
  for (const Figure& figure : kFigures) {
    const auto measured = collector.samples_.find(figure.measured);
    const bool ratio = figure.baseline[0] != '\0';
    const bool context = figure.goal == 0;
    const std::string unit = ratio ? "x" : figure.unit;
    const bool signedFigure = !ratio && figure.difference;
    // For example "≤ 1.30x" for a ratio, "≤ +1.10 MiB" for a difference and "≤ 100.00 ms" for a
    // plain counter.
    const std::string goal =
        context ? "context" : (signedFigure ? "≤ +" : "≤ ") + Fixed(figure.goal, 2) + unit;
    // Without a baseline the benchmark stands in for its own, so the test for missing samples and
    // the pairing by round below serve both kinds of row.
    const auto baseline = ratio ? collector.samples_.find(figure.baseline) : measured;
    if (measured == collector.samples_.end() || baseline == collector.samples_.end()) {
      const auto error = collector.errors_.find(figure.measured);
      out << "| " << figure.number << " | " << figure.what << " | not measured"
          << (error != collector.errors_.end() ? ": " + error->second : std::string())
          << " | | | | | " << goal << " | no |\n";
      // This holds for a context row too: its goal is never judged, but it has to be measured.
      allMet = false;
      continue;
    }
    std::vector<double> figures, measuredTimes, baselineTimes;
    for (const auto& [round, sample] : measured->second) {
      const auto other = baseline->second.find(round);
      // A round that only one side completed has nothing to be compared with, and the Rounds
      // column counts the pairs that remain.
      if (other == baseline->second.end()) continue;
      measuredTimes.push_back(sample.seconds);
      baselineTimes.push_back(other->second.seconds);
      const auto counter = sample.counters.find(figure.counter);
      // The ratio is taken within each round and the median afterwards, so the Median column need
      // not equal the quotient of the two times beside it. Times of 2, 3 and 10 ms over 1, 3 and 4
      // ms give ratios 2, 1 and 2.5, with median 2, though both median times are 3 ms.
      figures.push_back(ratio                              ? sample.seconds / other->second.seconds
                        : counter != sample.counters.end() ? counter->second
                                                           : 0);
    }
    const double median = Quantile(figures, 0.5);
    // The unrounded median is compared: 1.302 against a goal of 1.3 is shown as 1.30x and still
    // misses.
    const bool met = context || median <= figure.goal;
    allMet = allMet && met;
    const auto time = [](double seconds) { return Fixed(seconds * 1e3, 3) + " ms"; };
    // The two time columns stay empty for a counter. Only the plus sign is added by hand, as Fixed
    // writes the minus itself.
    out << "| " << figure.number << " | " << figure.what << " | "
        << (ratio ? time(Quantile(measuredTimes, 0.5)) : "") << " | "
        << (ratio ? time(Quantile(baselineTimes, 0.5)) : "") << " | "
        << (!signedFigure || median < 0 ? "" : "+") << Fixed(median, 2) << unit << " | "
        << Fixed(Quantile(figures, 0.1), 2) << " - " << Fixed(Quantile(figures, 0.9), 2) << unit
        << " | " << figures.size() << " | " << goal << " | "
        << (context ? ""
            : met   ? "yes"
                    : "**no**")
        << " |\n";
  }
  return allMet;
}

// WriteInto finds the old block by these exact texts. If one is changed here alone, a file written
// before no longer matches and gets a second block at its end.
constexpr std::string_view kBegin = "<!-- bench table: written by make bench -->";
constexpr std::string_view kEnd = "<!-- end of bench table -->";

void WriteInto(const std::string& path, const std::string& table, int cpus) {
  std::string text;
  {
    // The inner scope closes the file before it is opened again below for writing, which empties
    // it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    text = whole.str();
  }
  std::ostringstream block;
  // The block carries both markers itself, so that the next run finds them again.
  block << kBegin << "\n\nLast run: " << Today() << ", " << CpuName() << ", " << cpus
        << " cores; vector features " << ProcessorFeatures() << ".\n\n"
        << table << '\n'
        << kEnd;
  const std::size_t begin = text.find(kBegin);
  const std::size_t end = text.find(kEnd);
  if (begin != std::string::npos && end != std::string::npos && end > begin) {
    // The length covers both markers: with begin at 100, end at 400 and an end marker of 27
    // characters, 327 characters are replaced.
    text.replace(begin, end + kEnd.size() - begin, block.str());
  } else {
    // Taken when a marker is missing or they stand in the wrong order, and for a file that does
    // not exist yet, which reads as empty.
    text.append("\n").append(block.str()).append("\n");
  }
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string tableInto;
  bool filtered = false;
  std::vector<char*> arguments = {argv[0]};
  // Defaults that make each pair a series of rounds; any of them can be given again to override.
  static char repetitions[] = "--benchmark_repetitions=31";
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char minTime[] = "--benchmark_min_time=0.05";
  // They go before the user's own arguments, because the library keeps the last value given for a
  // flag.
  arguments.insert(arguments.end(), {repetitions, interleave, minTime});
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Kept from the library, which would report it as unrecognized and end the run with status 2.
    // The 13 is the length of the prefix.
    if (argument.rfind("--table-into=", 0) == 0) {
      tableInto = argument.substr(13);
    } else {
      // Noted because a pattern passed to RunSpecifiedBenchmarks takes the place of this flag.
      // Rows whose benchmarks the filter leaves out are shown as not measured, and the exit status
      // is then 1.
      if (argument.rfind("--benchmark_filter=", 0) == 0) filtered = true;
      arguments.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(arguments.size());
  // Removes the flags it knows and lowers the count, so whatever is left after the program's name
  // is a mistake.
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;
  maladies::bench::StayOnOneCore();
  Collector collector;
  if (filtered) {
    benchmark::RunSpecifiedBenchmarks(&collector);
  } else {
    // The figures measured in this process first, then those that start programs: a program
    // started on every core leaves the caches and the core to the next rounds in a state that
    // no round of the in-process figures would meet in use.
    benchmark::RunSpecifiedBenchmarks(&collector,
                                      "^BM_(Count|WriteOnce|Memcpy|Load|Read|Window|Core)");
    // Adds to the same collector, so Table sees both runs as one. A new benchmark whose name
    // starts like none in the two patterns runs only under a filter.
    benchmark::RunSpecifiedBenchmarks(&collector,
                                      "^BM_(StartUp|PeakMemory|Checker|ConsoleWindowCounts)");
  }
  benchmark::Shutdown();
  std::cerr << '\n';

  std::ostringstream table;
  const bool met = Table(collector, table);
  std::cout << table.str();
  // Includes the errors of baselines, which the rows of the table do not show.
  for (const auto& [name, error] : collector.errors_) std::cout << name << ": " << error << '\n';
  if (!tableInto.empty()) WriteInto(tableInto, table.str(), collector.cpus_);
  // 0 when every goal is met, 1 when a figure misses its goal or was not measured. The file is
  // written in both cases.
  return met ? 0 : 1;
}
