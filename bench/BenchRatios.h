// For benchmarks that state a ratio against a baseline: the compared cases run as repetitions in
// a random interleaved order (so that a slow spell of the machine or of the disk falls on both),
// and every case is reported as its median with the spread (lowest and highest repetition).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"

namespace platform::bench {

struct Samples {
  std::vector<double> seconds;  // one a repetition, in the order they ran
  std::map<std::string, double> highest;  // each counter's highest value
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      Samples& s = samples_[run.run_name.function_name];
      s.seconds.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
      for (const auto& [name, counter] : run.counters) {
        double& high = s.highest[name];
        high = std::max(high, counter.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const Samples* Find(const std::string& name) const {
    const auto it = samples_.find(name);
    return it == samples_.end() ? nullptr : &it->second;
  }

  // The paired ratios of the repetitions of benchmark `ours` against those of `baseline`.
  Figure Ratio(const std::string& ours, const std::string& baseline) const {
    const Samples* a = Find(ours);
    const Samples* b = Find(baseline);
    return a == nullptr || b == nullptr ? Figure{} : PairedRatios(a->seconds, b->seconds);
  }

  // How much higher the highest `counter` of benchmark `more` is than that of `fewer` (one figure,
  // n=1); none when either did not run.
  Figure Growth(const std::string& more, const std::string& fewer, const std::string& counter = "peak_MiB") const {
    const Samples* a = Find(more);
    const Samples* b = Find(fewer);
    if (a == nullptr || b == nullptr || !a->highest.count(counter) || !b->highest.count(counter)) return {};
    const double d = a->highest.at(counter) - b->highest.at(counter);
    return {d, d, d, 1};
  }

  // For every benchmark "<ours>/<case>" with a "<baseline>/<case>": both medians with their spread,
  // the time ratio ours / baseline of the medians, and the spread of the ratios of the repetitions
  // taken in the order they ran (the i-th of ours against the i-th of the baseline).
  void PrintRatios(const std::string& ours, const std::string& baseline) const {
    std::printf("\n%-44s %26s %26s %8s %17s\n", ("time of " + ours + " / " + baseline).c_str(),
                (ours + " ms med [min-max]").c_str(), (baseline + " ms").c_str(), "ratio", "paired [min-max]");
    for (const auto& [name, ours_samples] : samples_) {
      if (name.rfind(ours + "/", 0) != 0) continue;
      const std::string what = name.substr(ours.size() + 1);
      const Samples* base = Find(baseline + "/" + what);
      if (base == nullptr || base->seconds.empty()) continue;
      const Figure paired = PairedRatios(ours_samples.seconds, base->seconds);
      const double ratio = Median(ours_samples.seconds) / Median(base->seconds);
      std::printf("%-44s %26s %26s %8.2f %6.2f [%.2f-%.2f]  n=%zu\n", what.c_str(), Spread(ours_samples).c_str(),
                  Spread(*base).c_str(), ratio, paired.median, paired.low, paired.high, paired.n);
    }
  }

  static std::string Spread(const Samples& s) {
    char text[96];
    const auto [low, high] = std::minmax_element(s.seconds.begin(), s.seconds.end());
    std::snprintf(text, sizeof text, "%.1f [%.1f-%.1f]", Median(s.seconds) * 1e3, *low * 1e3, *high * 1e3);
    return text;
  }

 private:
  std::map<std::string, Samples> samples_;
};

// Runs the registered benchmarks with their repetitions interleaved at random (a flag on the
// command line may turn that off), then calls `after` with what was measured.
inline int RunInterleaved(int argc, char** argv, const std::function<void(const RatioReporter&)>& after) {
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  after(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace platform::bench
