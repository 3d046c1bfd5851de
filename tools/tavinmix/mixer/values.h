// What `set` is asked to do with a control: a value, a step up or down, or a toggle, as the
// command line writes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mixer/controls.h"

namespace tavinmix {

struct SetRequest {
  enum class Type {
    Absolute,   // value: the control's unit
    Step,       // value: signed, in the control's unit (percent points for a volume)
    RangeStep,  // value: signed percent of the control's range (tone and boost levels)
    Toggle,     // a switch to its other state
  };
  Type type = Type::Absolute;
  double value = 0;
};

// Volumes: 50, 50%; steps +5%, -5%, 5%+, 5%- (the % may be left out); -6dB, a level below the
// top of the range, as the percent whose level is nearest to it.
// Tone and boost levels: -3.5, +6dB, 6 (a sign is part of the level, as `get` prints it);
// steps 2dB+, 2dB- (or 2+, 2-) in dB, and +5%, -5%, 5%+, 5%- of the range.
// Switches: on, off (also true/false, yes/no, a whole number), toggle.
// On failure returns nothing and says why in `error`.
std::optional<SetRequest> ParseRequest(Kind kind, std::string_view text, std::string& error);

}  // namespace tavinmix
