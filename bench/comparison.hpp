#pragma once
// Runs a program's benchmarks and judges each of our measurements against its reference timed in
// the same run. Every benchmark is repeated and its fastest repetition counts: on a shared
// machine the fastest run is the one least disturbed by others.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace bench {

enum class Goal {
  WithinTimesReference,      // ours / reference must not exceed the target
  TimesFasterThanReference,  // reference / ours must reach the target
  WithinSeconds,             // ours alone must stay below the target (in seconds); no reference
};

struct Comparison {
  std::string title;
  std::string ours;       // benchmark names as registered
  std::string reference;  // empty for WithinSeconds
  Goal goal;
  double target;
};

// Runs every registered benchmark (Google Benchmark flags apply), prints a summary line per
// comparison, and returns 0 when every target is met, 1 when one is missed.
int RunAndCompare(int argc, char** argv, const std::vector<Comparison>& comparisons);

// Gives a registered benchmark the statistics and unit the comparison reads.
benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* benchmark);

// Registers a benchmark (a function or lambda taking the benchmark state) for comparison.
template <typename Function>
benchmark::internal::Benchmark* Register(const std::string& name, Function&& function) {
  return Configure(benchmark::RegisterBenchmark(name.c_str(), std::forward<Function>(function)));
}

// Times only `work` in each iteration, after an untimed `setUp`; for benchmarks whose picture
// must be put back before each run.
template <typename SetUp, typename Work>
void TimeEach(benchmark::State& state, SetUp&& setUp, Work&& work) {
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    setUp();
    const auto start = Clock::now();
    work();
    const auto end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

}  // namespace bench
