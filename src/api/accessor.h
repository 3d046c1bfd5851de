// What every Get and Set accessor does before it calls the platform.
#pragma once

#include "state/sound_card_state.h"

namespace tavin {

// The tests in their order: no device found (skipped by the virtual device's accessors, which
// pass false), then an empty slot. Writes the status and returns false when the accessor
// must stop; an empty slot never leads to a platform call.
template <class SlotType>
bool ReadyToCall(bool testsDeviceOpen, const SlotType& slot, int* status) {
  if (testsDeviceOpen && !card.deviceOpen) {
    *status = StatusNotOpen;
    return false;
  }
  if (!slot) {
    *status = StatusNoControl;
    return false;
  }
  return true;
}

constexpr bool kTestsDeviceOpen = true;
constexpr bool kVirtualDevice = false;

}  // namespace tavin
