#include "bench/comparison.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

namespace bench {
namespace {

// Repetitions of ours and of the reference are shuffled together, so a change in the load from
// other processes falls on both alike; the fastest repetition of each is compared.
constexpr const char* kDefaultRepetitions = "--benchmark_repetitions=9";
constexpr const char* kDefaultMinTime = "--benchmark_min_time=0.1";
constexpr const char* kDefaultInterleaving = "--benchmark_enable_random_interleaving=true";

double Fastest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Shows the aggregates as usual and keeps the fastest repetition of each benchmark.
class FastestReporter : public benchmark::ConsoleReporter {
 public:
  FastestReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        if (!run.error_occurred && run.iterations > 0) {
          const double perIteration = run.real_accumulated_time / static_cast<double>(run.iterations);
          double& best =
              fastest_.try_emplace(run.run_name.function_name, std::numeric_limits<double>::infinity()).first->second;
          best = std::min(best, perIteration);
        }
        if (run.repetitions <= 1) shown.push_back(run);
      } else {
        shown.push_back(run);
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // Seconds per iteration of the fastest repetition, or a negative value when it did not run.
  double FastestOf(const std::string& name) const {
    const auto it = fastest_.find(name);
    return it == fastest_.end() ? -1.0 : it->second;
  }

 private:
  std::map<std::string, double> fastest_;
};

std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
  } else if (seconds >= 1e-6) {
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  }
  return text;
}

}  // namespace

benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* benchmark) {
  return benchmark->ComputeStatistics("min", [](const std::vector<double>& v) { return Fastest(v); })
      ->Unit(benchmark::kMicrosecond);
}

int RunAndCompare(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  // Our defaults come first so flags given on the command line override them.
  std::vector<char*> args{argv[0], const_cast<char*>(kDefaultRepetitions), const_cast<char*>(kDefaultMinTime),
                          const_cast<char*>(kDefaultInterleaving)};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // One line per comparison, in a fixed form that bench/run.sh collects:
  // RESULT | title | ours | reference | ratio | target | met or MISSED
  bool allMet = true;
  std::printf("\n");
  for (const Comparison& c : comparisons) {
    const double ours = reporter.FastestOf(c.ours);
    const double reference = c.goal == Goal::WithinSeconds ? c.target : reporter.FastestOf(c.reference);
    if (ours <= 0.0 || reference <= 0.0) {
      std::printf("RESULT | %s | not run | | | | skipped\n", c.title.c_str());
      continue;
    }
    double ratio = 0.0;
    bool met = false;
    char target[64];
    switch (c.goal) {
      case Goal::WithinTimesReference:
        ratio = ours / reference;
        met = ratio <= c.target;
        std::snprintf(target, sizeof target, "<= %.3gx the reference", c.target);
        break;
      case Goal::TimesFasterThanReference:
        ratio = reference / ours;
        met = ratio >= c.target;
        std::snprintf(target, sizeof target, ">= %.3gx faster", c.target);
        break;
      case Goal::WithinSeconds:
        ratio = ours / c.target;
        met = ours < c.target;
        std::snprintf(target, sizeof target, "< %s", Duration(c.target).c_str());
        break;
    }
    allMet = allMet && met;
    const std::string referenceText = c.goal == Goal::WithinSeconds ? "(target)" : Duration(reference);
    std::printf("RESULT | %s | %s | %s | %.2fx | %s | %s\n", c.title.c_str(), Duration(ours).c_str(),
                referenceText.c_str(), ratio, target, met ? "met" : "MISSED");
  }
  std::fflush(stdout);
  return allMet ? 0 : 1;
}

}  // namespace bench
