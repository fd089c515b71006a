// The verdicts behind scripts/bench's table of goals. A benchmark that checks a goal records it
// here: the figure (a ratio of paired repetitions, or a difference), its spread, the limit and
// whether the figure keeps it. Each verdict is printed, and appended as one line
// "goal<TAB>figure<TAB>limit<TAB>holds" to the file that VALDORIA_BENCH_GOALS names, when set.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform::bench {

// The median of `v`; 0 when it is empty.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of the ratios ours[i] / base[i] of repetitions that ran side by side, with their
// lowest and highest.
struct Figure {
  double median = 0, low = 0, high = 0;
  size_t n = 0;
};

inline Figure PairedRatios(const std::vector<double>& ours, const std::vector<double>& base) {
  std::vector<double> r;
  for (size_t i = 0; i < std::min(ours.size(), base.size()); ++i) {
    if (base[i] > 0) r.push_back(ours[i] / base[i]);
  }
  if (r.empty()) return {};
  const auto [low, high] = std::minmax_element(r.begin(), r.end());
  return {Median(r), *low, *high, r.size()};
}

enum class Limit { kAtMost, kAtLeast, kNone };

// Records the goal `goal`: `figure` against `limit` (kNone: a figure reported without a limit);
// nothing when the figure has no repetitions.
// `unit` follows the numbers ("x" for ratios, " MiB", ...).
inline void RecordGoal(const std::string& goal, const Figure& figure, Limit kind, double limit,
                       const std::string& unit = "x") {
  // A goal whose cases did not run (a filter left them out) has nothing to say.
  if (figure.n == 0) return;
  char value[96], bound[32];
  std::snprintf(value, sizeof value, "%.2f%s [%.2f-%.2f] n=%zu", figure.median, unit.c_str(), figure.low,
                figure.high, figure.n);
  const bool measured = std::isfinite(figure.median);
  const char* holds = kind == Limit::kNone ? "reported"
                      : !measured          ? "no"
                      : (kind == Limit::kAtMost ? figure.median <= limit : figure.median >= limit) ? "yes"
                                                                                                   : "no";
  if (kind == Limit::kNone) {
    std::snprintf(bound, sizeof bound, "-");
  } else {
    std::snprintf(bound, sizeof bound, "%s %.2f%s", kind == Limit::kAtMost ? "<=" : ">=", limit, unit.c_str());
  }
  std::printf("goal: %s: %s, limit %s: %s\n", goal.c_str(), value, bound, holds);
  if (const char* path = std::getenv("VALDORIA_BENCH_GOALS"); path != nullptr && *path != '\0') {
    if (std::FILE* out = std::fopen(path, "a")) {
      std::fprintf(out, "%s\t%s\t%s\t%s\n", goal.c_str(), value, bound, holds);
      std::fclose(out);
    }
  }
}

}  // namespace platform::bench
