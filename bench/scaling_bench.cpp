// How opening, restoring closing and listing grow with the size of the card: an open of both
// directions with a restoring close on generated topologies of N parts and connectors, and the
// full device listing with M endpoints per direction.
#include <benchmark/benchmark.h>
#include <tavinsound.h>

#include <map>

#include "bench_setup.h"
#include "generated_cards.h"
#include "slots.h"
#include "topology/walk.h"

namespace tavinbench {
namespace {

const GeneratedCard& TopologyCard(int nodes) {
  static std::map<int, GeneratedCard> cards;
  auto found = cards.find(nodes);
  if (found == cards.end()) found = cards.emplace(nodes, MakeTopologyCard(nodes)).first;
  return found->second;
}

const std::string& ListingCard(int endpoints) {
  static std::map<int, std::string> cards;
  auto found = cards.find(endpoints);
  if (found == cards.end()) found = cards.emplace(endpoints, MakeListingCard(endpoints)).first;
  return found->second;
}

int OpenGenerated() {
  return OpenSoundCard(kGeneratedPlayback, kGeneratedCapture, kGeneratedCapture);
}

void OpenAndRestoringClose(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const GeneratedCard& generated = TopologyCard(nodes);
  if (generated.longestWalk >= tavin::kWalkStepLimit) {
    state.SkipWithError("the generated card has a walk beyond the library's bound");
    return;
  }
  if (!LoadGeneratedCard("topology-" + std::to_string(nodes), generated.json, state)) return;

  // One counted round first: it must find every control the card has, or the walks did not
  // go where the card is meant to lead them.
  const long long before = PlatformCalls();
  const int opened = OpenGenerated();
  // Every slot but the boost level (the boost switch is found instead) and the virtual device.
  using tavinsupport::Filled;
  using tavinsupport::SlotId;
  const bool found = tavinsupport::FilledSlots() == tavinsupport::kSlotCount - 2 &&
                     !Filled(SlotId::micBoostLevel) && !Filled(SlotId::virtualEndpointVolume);
  CloseSoundCard(1);
  const long long calls = PlatformCalls() - before;
  if (opened != 0 || !found) {
    state.SkipWithError("the open of the generated card did not find every control");
    return;
  }

  for (auto _ : state) {
    benchmark::DoNotOptimize(OpenGenerated());
    benchmark::DoNotOptimize(CloseSoundCard(1));
  }
  state.counters["parts"] = generated.nodes;
  state.counters["calls_per_part"] = static_cast<double>(calls) / generated.nodes;
  state.counters["longest_walk"] = generated.longestWalk;
}

void ListEveryEndpoint(benchmark::State& state) {
  const int endpoints = static_cast<int>(state.range(0));
  if (!LoadGeneratedCard("listing-" + std::to_string(endpoints), ListingCard(endpoints), state)) {
    return;
  }
  auto listAll = [] {
    int count = 0;
    if (GetNumberPlayDevices(&count) != 0) return -1;
    char name[TAVIN_NAME_BUFFER_SIZE];
    char id[TAVIN_NAME_BUFFER_SIZE];
    int listed = 0;
    for (int i = 0; i < count; ++i) {
      if (GetPlayBackDevice(static_cast<unsigned>(i), name, id) == 0) ++listed;
      benchmark::DoNotOptimize(name);
    }
    return listed;
  };

  const long long before = PlatformCalls();
  const int listed = listAll();
  const long long calls = PlatformCalls() - before;
  if (listed != endpoints) {
    state.SkipWithError("the listing did not describe every endpoint");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(listAll());
  state.counters["endpoints"] = endpoints;
  state.counters["calls_per_endpoint"] = static_cast<double>(calls) / endpoints;
}

}  // namespace

void RegisterScalingBenchmarks() {
  benchmark::RegisterBenchmark("OpenClose", OpenAndRestoringClose)
      ->Arg(100)
      ->Arg(1000)
      ->Arg(10000)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Listing", ListEveryEndpoint)
      ->Arg(10)
      ->Arg(100)
      ->Arg(1000)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace tavinbench
