// Finding an endpoint by a text within its identifier, and activating what the scans need.
#pragma once

#include <tavin_com.h>

#include "platform/platform.h"
#include "state/sound_card_state.h"

namespace tavin {

// Looks through the active endpoints of `flow` in the platform's order for the first whose
// identifier contains `text` (letters A to Z compared without case; "" matches the first).
// On a match records the endpoint's narrow friendly name in card.foundDeviceName and its
// identifier, in the platform's letter case, in card.foundDeviceId, sets card.deviceOpen and
// returns 0. Returns -1 with the state unchanged when nothing matches, and when `text` cannot
// be widened through the code page.
int FindEndpointByName(const char* text, EDataFlow flow);

// Finds the endpoint as FindEndpointByName does, then activates its device topology into
// `topology` (which must be empty; it stays empty when the topology cannot be activated) and
// its endpoint volume into `endpointVolume` (the slot's earlier reference is released; the
// slot is empty when the activation fails). Returns 0 when the endpoint was found and its
// endpoint volume activated, else 1. When the lookup itself fails neither output is touched.
int ActivateEndpoint(const char* text, ComPtr<IDeviceTopology>& topology,
                     Slot<IAudioEndpointVolume>& endpointVolume, EDataFlow flow);

}  // namespace tavin
