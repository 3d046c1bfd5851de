// Reading every control of the library at once and printing it as the mixer table, or as JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mixer/controls.h"

namespace tavinmix {

class JsonWriter;

struct MixerRow {
  Control control;
  Reading reading;
  std::optional<Range> range;  // where the control reads and its range is known (ControlRange)
  std::vector<std::string> reasons;  // why it was not found, where that is known
};

using Mixer = std::vector<MixerRow>;

MixerRow ReadRow(Control control);
Mixer ReadMixer();

// How to mark rows that differ from another reading of the mixer.
struct Comparison {
  const Mixer* other = nullptr;
  // The note for a changed row: {prefix} then the other reading's value then {suffix}, e.g.
  // "* was " "75 %" "" or "(" "75 %" " at open)".
  std::string prefix;
  std::string suffix;
};

// The mixer as an aligned table with a header row, with the tone and boost ranges (the first
// time a host shows the mixer) or with `comparison`'s note on rows whose value or status
// differs from the other reading. `volumeDb` adds the column of each volume's level below the
// top of its range. A row's reasons are lines below it.
std::string RenderMixer(const Mixer& mixer, const Comparison& comparison = {},
                        bool volumeDb = false);

// "75 %" for an ok reading, "-" otherwise.
std::string ReadingText(Control control, const Reading& reading);

// One control as a JSON object: control, kind, unit, status, value, db, range, and reasons
// where the row has them.
void WriteControlJson(JsonWriter& json, const MixerRow& row);

}  // namespace tavinmix
