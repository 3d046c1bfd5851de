// The part of Google Benchmark's interface that the accessor benchmarks use, for the Windows
// build, which runs under Wine and for which the library is not packaged. accessor_bench.cpp
// and bench_setup.cpp compile against it unchanged, so the Windows figures come from the same
// pairs of export and bare platform calls, timed the same way, as the Linux ones.
//
// Every benchmark here runs one iteration per repetition (the only count these benchmarks ask
// for); RunSpecifiedBenchmarks writes, for each, the median of each counter over its
// repetitions, as the "median" aggregate of Google Benchmark's JSON output, so that
// bench/report.py reads both alike.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

template <class T>
inline void DoNotOptimize(T&& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

class State {
 public:
  // `for (auto _ : state)` runs the body once.
  struct __attribute__((unused)) Value {};  // as in Google Benchmark: `_` goes unused
  struct Iterator {
    bool done;
    Value operator*() const { return {}; }
    Iterator& operator++() {
      done = true;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return done != other.done; }
  };
  Iterator begin() { return {skipped_}; }
  Iterator end() { return {true}; }

  std::int64_t iterations() const { return 1; }
  void SetLabel(const std::string& label) { label_ = label; }
  void SkipWithError(const char* message) {
    skipped_ = true;
    error_ = message;
  }

  std::map<std::string, double> counters;

 private:
  friend void RunSpecifiedBenchmarks();
  bool skipped_ = false;
  std::string label_;
  std::string error_;
};

class Benchmark {
 public:
  Benchmark(std::string name, std::function<void(State&)> function)
      : name_(std::move(name)), function_(std::move(function)) {}
  Benchmark* Iterations(std::int64_t) { return this; }
  Benchmark* Repetitions(int repetitions) {
    repetitions_ = repetitions;
    return this;
  }
  Benchmark* ReportAggregatesOnly(bool) { return this; }

 private:
  friend void RunSpecifiedBenchmarks();
  std::string name_;
  std::function<void(State&)> function_;
  int repetitions_ = 1;
};

std::vector<std::unique_ptr<Benchmark>>& RegisteredBenchmarks();

template <class Function>
Benchmark* RegisterBenchmark(const char* name, Function function) {
  RegisteredBenchmarks().push_back(std::make_unique<Benchmark>(name, function));
  return RegisteredBenchmarks().back().get();
}

// Understands --benchmark_filter=PREFIX (benchmarks whose name begins so) and
// --benchmark_out=FILE (the JSON; standard output without it).
void Initialize(int* argc, char** argv);
bool ReportUnrecognizedArguments(int argc, char** argv);
void RunSpecifiedBenchmarks();
inline void Shutdown() {}

}  // namespace benchmark
