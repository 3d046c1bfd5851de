// The devices a person picks from: the active endpoints as the library lists them, the system's
// defaults first, and opening and closing the picked ones. The library's exports only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "controls.h"

namespace tavinmixer {

struct Endpoint {
  std::string name;
  std::string id;  // as the library lists it (at most 254 bytes), the text that opens it
  bool isDefault = false;
};

struct Endpoints {
  std::vector<Endpoint> playback;
  std::vector<Endpoint> recording;
  int result = 0;  // 0, or the first listing export's non-zero result
};

// Lists the active endpoints, and marks the system's defaults, which the library tells by
// opening them (OpenDefaultDevices and the names it found): call it with the sound card closed.
// An endpoint whose name another one shares is matched first in the library's order.
Endpoints ListEndpoints();

// What a device's choice offers, in order: an index into the playback list (playback, virtual)
// or the recording list (microphone, line input), and kNone last. The first entry is what the
// window opens at the start: the default playback and recording endpoints for playback and
// microphone; for the line input a recording endpoint whose name says "line", else another
// than the default; for the virtual device a playback endpoint other than the default.
inline constexpr int kNone = -1;
std::vector<int> ChoiceOrder(const Endpoints& endpoints, Device device);

using Picks = std::array<int, kDeviceCount>;  // per Device: an endpoint index or kNone
Picks FirstChoices(const Endpoints& endpoints);

struct OpenOutcome {
  std::array<bool, kDeviceCount> asked{};   // a device was picked
  std::array<bool, kDeviceCount> opened{};  // and the library says it opened
  std::array<std::string, kDeviceCount> names;  // the names the library reports as opened
};

// OpenSoundCard for playback, microphone and line input, OpenVirtual_1 for the virtual device.
OpenOutcome OpenDevices(const Endpoints& endpoints, const Picks& picks);

// Which of playback, microphone and line input OpenSoundCard's result says failed (it is the
// exclusive-or of 1, 3 and 6).
std::array<bool, 3> FailedDevices(int openResult);

// CloseSoundCard, writing back the settings saved at open when asked; CloseVirtual_1.
void CloseDevices(bool restore);

}  // namespace tavinmixer
