/*
 * Formats the values a capture reports and records its problems as single lines in the result's
 * problem list. Failed builds its line through Problem, and Holdable with LevelsText let a caller
 * drop a level the card could not load and still say what it was.
 */
#include "capture/capture_problems.h"

#include <cmath>
#include <cstdio>

#include "text/text.h"

namespace tavinmix {

std::string Hex(HRESULT hr) {
  char text[16];
  // The cast prints a negative HRESULT as its 32-bit pattern; the ten characters and the
  // terminator fit the buffer.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

std::string GuidText(const GUID& iid) {
  char text[48];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0], iid.Data4[1],
                iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6], iid.Data4[7]);
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void Problem(CaptureResult& result, const std::string& what, const std::string& text) {
  // The whole joined text is escaped, not only `text`, so a control character in `what` cannot
  // break the line either.
  result.problems.push_back(EscapeControls(what + ": " + text));
}

void Failed(CaptureResult& result, const std::string& what, const std::string& call, HRESULT hr,
            const char* consequence) {
  Problem(result, what, call + " failed (" + Hex(hr) + "): " + consequence);
}

bool Holdable(const LevelModel& level) {
  // isfinite rules out NaN and infinities first, so the min > max comparison after it only ever
  // compares real numbers.
  if (!std::isfinite(level.min) || !std::isfinite(level.max) || !std::isfinite(level.step) ||
      level.min > level.max || level.step < 0) {
    return false;
  }
  for (float value : level.levels) {
    if (!(value >= level.min && value <= level.max)) return false;  // NaN fails too
  }
  return true;
}

std::string LevelsText(const LevelModel& level) {
  std::string text = FormatLevel(level.min) + ".." + FormatLevel(level.max) + " step " +
                     FormatLevel(level.step) + ", levels";
  for (float value : level.levels) text += " " + FormatLevel(value);
  return text;
}

}  // namespace tavinmix
