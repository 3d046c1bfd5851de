// Carrying out a `set` on the open devices: the value, the step or the toggle, then reading the
// control back.
#pragma once

#include <string>

#include "mixer/controls.h"
#include "mixer/values.h"

namespace tavinmix {

struct SetOutcome {
  // The control is in the asked state: the setter succeeded, or the control reads what was
  // asked anyway (an endpoint mute that was already so answers "no control").
  bool ok = false;
  // Where !ok: the status that stopped it (the setter's, or the reading's before a step).
  int status = 0;
  Reading reading;     // the control read back after setting
  std::string reason;  // where more is known than the status, e.g. "+20 dB is outside ..."
};

// A step moves the reading at least one (percent, or dB for the boost level) in the asked
// direction unless the range ends first; steps stop at the ends of the range. A volume reads
// back one lower about half the time (the percent scale truncates), so a step up that does
// not move the reading asks for one percent more.
SetOutcome ApplyRequest(Control control, const SetRequest& request);

}  // namespace tavinmix
