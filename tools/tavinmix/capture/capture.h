// The capture: the whole sound system, read through the platform interfaces the library uses,
// into a card model. It reads every endpoint of both directions in every state (identifier,
// friendly name, state, whether it is the default, its endpoint volume, the adapter connector
// it is connected to), then every adapter topology those connectors lead to, and every further
// adapter that an adapter's connectors lead to: each connector and part (id, name, the
// controls a card can hold) and the links between them from both of each part's lists.
//
// A platform call that fails leaves out what it would have described and says so in one line
// (the object and the call); the capture goes on, every loop ends, and the model it gives is
// one that a card can hold: ids unique and not empty, links between parts of one adapter,
// endpoint connections to connectors that are there, levels within their ranges.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text/audio_platform.h"
#include "card/card_model.h"

namespace tavinmix {

struct CaptureResult {
  // Nothing when the system could not be asked at all (no device enumerator).
  std::optional<CardModel> card;
  // One line per call that failed or answer that a card cannot hold, in the order met.
  std::vector<std::string> problems;
  // Controls of kinds a card cannot hold, left out: how many of each, by the name and
  // identifier the platform gives ("Peak Meter {DD79923C-...}").
  std::map<std::string, int> unknownControls;
};

// Reads the system the device enumerator gives. COM is initialised for the call.
CaptureResult CaptureSystem();

// The part of the capture that reads one part's controls, through its list of control
// interfaces (or, where the list cannot be read, by asking for each kind). Exposed for tests.
void ReadControls(IPart* part, const std::string& what, NodeModel& node, CaptureResult& result);

}  // namespace tavinmix
