// What the benchmarks share: putting the simulated system and the library into the state a
// benchmark needs, outside its timed loop.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace tavinbench {

// Repetitions of each accessor benchmark; the report takes the median of each side over them.
constexpr int kAccessorRepetitions = 5;

// Which devices of the card that holds every control (tests/cards/api-full.json, built into
// the program) an accessor benchmark needs open. Both sets open the speakers as playback, the
// line input, and the virtual cable as the virtual device; the microphone is the card's own
// (boost switch) or the USB one (boost level).
enum class Devices { kDefaultMicrophone, kUsbMicrophone };

// Loads that card when another is loaded and opens `devices` unless they are open. Every slot
// but the other microphone's boost must be filled: returns "" when they are, else what went
// wrong.
std::string OpenFullCardDevices(Devices devices);
// As above; on failure the benchmark is skipped with the error and false is returned.
bool OpenFullCardDevices(Devices devices, benchmark::State& state);

// Closes everything (without restore) and loads `json` unless it is what is loaded already.
// False, with the benchmark skipped, when the simulator refuses the card.
bool LoadGeneratedCard(const std::string& key, const std::string& json, benchmark::State& state);

// The simulator's count of platform calls since the last load.
long long PlatformCalls();

void RegisterAccessorBenchmarks();
void RegisterScalingBenchmarks();

// Checks every accessor's bare side against its export (same platform calls, same outcomes
// with each failing in turn) and prints one line per accessor. Returns the number that differ.
int CheckBareSides();

}  // namespace tavinbench
