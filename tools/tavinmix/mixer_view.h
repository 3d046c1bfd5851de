// Reading every control of the library at once and printing it as the mixer table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls.h"

namespace tavinmix {

struct MixerRow {
  Control control;
  Reading reading;
  std::optional<std::string> range;
};

using Mixer = std::vector<MixerRow>;

Mixer ReadMixer();

// How to mark rows that differ from another reading of the mixer.
struct Comparison {
  const Mixer* other = nullptr;
  // The note for a changed row: {prefix} then the other reading's value then {suffix}, e.g.
  // "* was " "75 %" "" or "(" "75 %" " at open)".
  std::string prefix;
  std::string suffix;
};

// The mixer as an aligned table with a header row, with the ranges (the first time a host
// shows the mixer) or with `comparison`'s note on rows whose value or status differs from the
// other reading.
std::string RenderMixer(const Mixer& mixer, const Comparison& comparison = {});

// "75 %" for an ok reading, "-" otherwise.
std::string ReadingText(Control control, const Reading& reading);

}  // namespace tavinmix
