// Finding which endpoint or part of the card fills each slot of the library's state, through
// the public interface alone: change the control, see what moved in the card, put it back.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mixer/controls.h"

namespace tavinmix {

struct SlotFinding {
  Control control;
  int status = 0;                  // the getter's status
  std::optional<std::string> key;  // the card object that changed: EndpointKey, or an id
  std::string note;                // why no object was found for a filled slot
};

// The key of an endpoint among the card's objects (a connector or part is keyed by its id).
std::string EndpointKey(const std::string& id);

// Probes each control on the devices that are open now. Each control is left at the value
// it read (volumes to the same whole percent).
std::vector<SlotFinding> ProbeSlots(std::span<const Control> controls);

}  // namespace tavinmix
