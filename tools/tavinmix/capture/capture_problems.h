// How the capture says what it met: one line per call that failed or answer a card cannot
// hold, naming the object and the call; and the checks that keep what it writes loadable.
#pragma once

#include <cstddef>
#include <string>

#include "text/audio_platform.h"
#include "capture/capture.h"

namespace tavinmix {

constexpr std::size_t kMaxChannels = 1024;  // the most a card holds

std::string Hex(HRESULT hr);
std::string GuidText(const GUID& iid);
std::string Quoted(const std::string& text);

// "WHAT: TEXT", its control characters escaped so that it stays one line.
void Problem(CaptureResult& result, const std::string& what, const std::string& text);
// "WHAT: CALL failed (0x80004005): CONSEQUENCE".
void Failed(CaptureResult& result, const std::string& what, const std::string& call, HRESULT hr,
            const char* consequence);

// Whether a card can hold the range and levels as they are: finite numbers, min <= max,
// step >= 0, every level within the range.
bool Holdable(const LevelModel& level);
// "-10..0 step 1, levels -3 -2", for a message.
std::string LevelsText(const LevelModel& level);

}  // namespace tavinmix
