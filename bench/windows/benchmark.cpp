// The runner of the benchmark interface in benchmark/benchmark.h.
#include "benchmark/benchmark.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace benchmark {

namespace {

// An empty filter matches every benchmark, because rfind of "" at position 0 returns 0.
std::string g_filter;
std::string g_out;
std::vector<std::string> g_unrecognized;

// Sorts a copy: {3,1,2} gives 2, and {4,1,3,2} gives (2+3)/2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Escapes quotes and backslashes, e.g. a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::vector<std::unique_ptr<Benchmark>>& RegisteredBenchmarks() {
  static std::vector<std::unique_ptr<Benchmark>> benchmarks;
  return benchmarks;
}

// A repeated flag overwrites the earlier value; anything else is kept for
// ReportUnrecognizedArguments, and argc and argv are left as they are.
void Initialize(int* argc, char** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_filter=", 0) == 0) {
      g_filter = arg.substr(std::strlen("--benchmark_filter="));
    } else if (arg.rfind("--benchmark_out=", 0) == 0) {
      g_out = arg.substr(std::strlen("--benchmark_out="));
    } else {
      g_unrecognized.push_back(arg);
    }
  }
}

bool ReportUnrecognizedArguments(int, char**) {
  for (const std::string& arg : g_unrecognized) {
    std::fprintf(stderr, "unrecognized argument %s\n", arg.c_str());
  }
  return !g_unrecognized.empty();
}

void RunSpecifiedBenchmarks() {
  std::string json = "{\n  \"benchmarks\": [";
  bool first = true;
  for (const auto& benchmark : RegisteredBenchmarks()) {
    if (benchmark->name_.rfind(g_filter, 0) != 0) continue;
    std::map<std::string, std::vector<double>> counters;
    // Holds the final repetition's state, whose label and error the entry reports.
    State last;
    for (int r = 0; r < benchmark->repetitions_; ++r) {
      State state;
      benchmark->function_(state);
      for (const auto& [name, value] : state.counters) counters[name].push_back(value);
      last = state;
      // A skip ends the repetitions, but counters from the earlier ones still go into the medians.
      if (state.skipped_) break;
    }
    std::string entry = "\n    {\"name\": " + Quoted(benchmark->name_ + "_median") +
                        ", \"run_name\": " + Quoted(benchmark->name_) +
                        ", \"run_type\": \"aggregate\", \"aggregate_name\": \"median\"" +
                        ", \"label\": " + Quoted(last.label_);
    if (last.skipped_) {
      entry += ", \"error_occurred\": true, \"error_message\": " + Quoted(last.error_);
    }
    // The map is ordered, so counters come out alphabetically; a counter set in only some
    // repetitions gets the median of those.
    for (const auto& [name, values] : counters) {
      char number[64];
      std::snprintf(number, sizeof number, "%.17g", Median(values));
      entry += ", " + Quoted(name) + ": " + number;
    }
    json += (first ? "" : ",") + entry + "}";
    first = false;
    // Progress goes to standard error, so standard output carries only the JSON when no file is
    // given.
    std::fprintf(stderr, "%s\n", benchmark->name_.c_str());
  }
  json += "\n  ]\n}\n";
  FILE* out = g_out.empty() ? stdout : std::fopen(g_out.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", g_out.c_str());
    return;
  }
  std::fputs(json.c_str(), out);
  if (out != stdout) std::fclose(out);
}

}  // namespace benchmark
