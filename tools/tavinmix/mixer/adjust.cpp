#include "mixer/adjust.h"

#include <tavinsound.h>

#include <algorithm>
#include <cmath>

#include "text/text.h"

namespace tavinmix {
namespace {

using Type = SetRequest::Type;

// Whether a reading shows the asked value: a switch on or off alike, a level as the platform
// stores it (single precision; whole dB for the boost level), a volume at that percent.
bool InAskedState(Kind kind, double asked, const Reading& reading) {
  if (reading.status != TAVIN_STATUS_OK) return false;
  switch (kind) {
    case Kind::Switch: return (asked != 0) == (reading.value != 0);
    case Kind::Volume: return reading.value == asked;
    case Kind::Tone: return static_cast<float>(reading.value) == static_cast<float>(asked);
    case Kind::BoostLevel: return reading.value == std::trunc(asked);
  }
  return false;
}

SetOutcome Finish(Control control, double asked, int status) {
  SetOutcome outcome;
  outcome.reading = ReadControl(control);
  outcome.ok =
      status == TAVIN_STATUS_OK || InAskedState(Info(control).kind, asked, outcome.reading);
  outcome.status = status;
  return outcome;
}

SetOutcome Refused(Control control, int status, std::string reason = "") {
  SetOutcome outcome;
  outcome.reading = ReadControl(control);
  outcome.status = status;
  outcome.reason = std::move(reason);
  return outcome;
}

// A volume step from the reading `from` aims at the reading from + step (within 0 .. 100).
// A percent reads back one lower about half the time; then one percent more is written, which
// reads as the aim or one above it (kept going up; going down, kept only where it is still
// below `from`). A step down that the platform refuses (a range narrower than 40 dB has no
// level for small percentages) goes to the bottom of the range, 0 %.
SetOutcome StepVolume(Control control, int from, int step) {
  // A step may be as large as an int: the sum is made wider before it is clamped.
  const int aim = static_cast<int>(std::clamp(static_cast<long long>(from) + step, 0LL, 100LL));
  int status = WriteControl(control, aim);
  if (status == TAVIN_STATUS_FAILED && step < 0 && aim > 0) {
    return Finish(control, 0, WriteControl(control, 0));
  }
  if (status != TAVIN_STATUS_OK || aim == 100 || ReadControl(control).value >= aim) {
    return Finish(control, aim, status);
  }
  status = WriteControl(control, aim + 1);
  if (status == TAVIN_STATUS_OK && step < 0 && ReadControl(control).value >= from) {
    return Finish(control, aim, WriteControl(control, aim));
  }
  return Finish(control, aim + 1, status);
}

// The size of a tone or boost step in dB: a percent of the range is rounded to whole steps of
// the control, at least one.
double LevelStep(const SetRequest& request, const std::optional<Range>& range) {
  if (request.type == Type::Step) return request.value;
  const double span = (range->max - range->min) * request.value / 100;
  if (range->step <= 0 || request.value == 0) return span;
  const double steps = std::max(1.0, std::round(std::fabs(span) / range->step));
  return std::copysign(steps * range->step, span);
}

}  // namespace

SetOutcome ApplyRequest(Control control, const SetRequest& request) {
  const ControlInfo& info = Info(control);
  if (request.type == Type::Absolute) {
    if (info.kind == Kind::Tone || info.kind == Kind::BoostLevel) {
      const auto range = ControlRange(control);
      if (range && (request.value < range->min || request.value > range->max)) {
        return Refused(
            control, TAVIN_STATUS_FAILED,
            FormatDb(request.value) + " is outside the range " + FormatRange(info.kind, *range));
      }
    }
    return Finish(control, request.value, WriteControl(control, request.value));
  }

  // Toggles and steps start from the reading.
  const Reading before = ReadControl(control);
  if (before.status != TAVIN_STATUS_OK) return Refused(control, before.status);
  switch (info.kind) {
    case Kind::Switch: {
      if (request.type != Type::Toggle) break;
      const double target = before.value != 0 ? 0 : 1;
      return Finish(control, target, WriteControl(control, target));
    }
    case Kind::Volume:
      if (request.value == 0) return Finish(control, before.value, TAVIN_STATUS_OK);
      return StepVolume(control, static_cast<int>(before.value), static_cast<int>(request.value));
    case Kind::Tone:
    case Kind::BoostLevel: {
      const auto range = ControlRange(control);
      if (request.type == Type::RangeStep && !range) {
        return Refused(control, TAVIN_STATUS_FAILED,
                       "its range is not known, so a step in percent of it "
                       "cannot be taken");
      }
      double target = before.value + LevelStep(request, range);
      if (info.kind == Kind::BoostLevel) target = std::round(target);
      if (range) target = std::clamp(target, range->min, range->max);
      return Finish(control, target, WriteControl(control, target));
    }
  }
  return Refused(control, TAVIN_STATUS_FAILED,
                 "this request does not apply to a " + std::string(KindName(info.kind)));
}

}  // namespace tavinmix
