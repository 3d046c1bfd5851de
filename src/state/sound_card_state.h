// The one process-wide record: the controls held between calls, the settings saved when they
// were found, the device names, and whether a device has been found. It is plain data: zero
// at load, no constructor or destructor, so the library runs no code of its own at load or
// unload (and releases nothing then: a host closes the card before it unloads the library).
#pragma once

#include <tavinsound_tables.h>

#include <type_traits>

#include "platform/platform.h"

namespace tavin {

// What the accessors report through their status pointer, tested in the order NotOpen,
// NoControl, Failed.
enum ControlStatus : int {
  StatusOk = 0,         // the platform call on the control succeeded
  StatusNoControl = 1,  // the control's slot is empty
  StatusFailed = 2,     // the platform call on the control failed
  StatusNotOpen = 3,    // no device has been found since load or the last close
};

// One counted reference owned by the record. Put and Reset release what the slot held.
template <class T>
class Slot {
 public:
  constexpr Slot() = default;

  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // Takes over `adopted` (may be null), releasing the reference held before.
  void Put(T* adopted) {
    T* old = ptr_;
    ptr_ = adopted;
    if (old != nullptr) old->Release();
  }
  void Reset() { Put(nullptr); }

 private:
  T* ptr_ = nullptr;
};

// The microphone boost switch: an automatic gain control where the part has one, else a
// loudness control. Both answer GetEnabled and SetEnabled, and the accessors use nothing else.
class BoostSwitch {
 public:
  constexpr BoostSwitch() = default;

  explicit operator bool() const { return agc_ || loudness_; }
  // Takes over `adopted` (not null), releasing whichever control was held before.
  void Put(IAudioAutoGainControl* adopted) {
    Reset();
    agc_.Put(adopted);
  }
  void Put(IAudioLoudness* adopted) {
    Reset();
    loudness_.Put(adopted);
  }
  void Reset() {
    agc_.Reset();
    loudness_.Reset();
  }
  HRESULT GetEnabled(BOOL* enabled) const {
    return agc_ ? agc_->GetEnabled(enabled) : loudness_->GetEnabled(enabled);
  }
  HRESULT SetEnabled(BOOL enable, LPCGUID context) const {
    return agc_ ? agc_->SetEnabled(enable, context) : loudness_->SetEnabled(enable, context);
  }

 private:
  Slot<IAudioAutoGainControl> agc_;
  Slot<IAudioLoudness> loudness_;
};

// The holder of a slot whose row in the slot table (tavinsound_tables.h) names `Interface`.
template <class Interface>
struct SlotHolder {
  using type = Slot<Interface>;
};
template <>
struct SlotHolder<BoostSwitch> {
  using type = BoostSwitch;
};

// An 8-bit string on the library's heap (malloc/free), owned by the record.
class NameSlot {
 public:
  constexpr NameSlot() = default;

  const char* Get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  void Put(char* adopted);
  void Reset() { Put(nullptr); }

 private:
  char* text_ = nullptr;
};

// The identifier string of the endpoint last found, in task memory (CoTaskMemFree).
class IdSlot {
 public:
  constexpr IdSlot() = default;

  LPCWSTR Get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  void Put(LPWSTR adopted);
  void Reset() { Put(nullptr); }

 private:
  LPWSTR text_ = nullptr;
};

struct SoundCardState {
  // The controls, one slot per row of the slot table (tavinsound_tables.h): the sound card's,
  // emptied together by ReleaseControls, then the virtual device's, which only OpenVirtual_1
  // and CloseVirtual_1 touch.
#define TAVIN_SLOT_MEMBER(slot, Interface, control) SlotHolder<Interface>::type slot;
  TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_SLOT_MEMBER)
  TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVIN_SLOT_MEMBER)
#undef TAVIN_SLOT_MEMBER

  // Settings read when each control was found, named in the slot table's saved column: a
  // level in dB as a float, a switch's or mute's state as a BOOL. Written back by a restoring
  // close. A value means something only while its control's slot is filled.
#define TAVIN_SAVED_NOTHING
#define TAVIN_SAVED_LEVEL(level) float level = 0;
#define TAVIN_SAVED_STATE(state) BOOL state = 0;
#define TAVIN_SAVED_LEVEL_AND_STATE(level, state) TAVIN_SAVED_LEVEL(level) TAVIN_SAVED_STATE(state)
#define TAVIN_SAVED_MEMBERS(slot, Interface, control, device, saved) TAVIN_SAVED_##saved
  TAVINSOUND_SOUND_CARD_SLOTS_WITH_SAVED_SETTINGS(TAVIN_SAVED_MEMBERS)
#undef TAVIN_SAVED_MEMBERS
#undef TAVIN_SAVED_LEVEL_AND_STATE
#undef TAVIN_SAVED_STATE
#undef TAVIN_SAVED_LEVEL
#undef TAVIN_SAVED_NOTHING

  // The endpoint last found by a lookup, and the names of the opened devices (255-byte
  // buffers: at most 254 characters and a terminator).
  NameSlot foundDeviceName;
  IdSlot foundDeviceId;
  NameSlot playbackDeviceName;
  NameSlot micDeviceName;
  NameSlot lineDeviceName;

  // Set by every successful lookup, cleared only by CloseSoundCard. The accessors test it.
  bool deviceOpen = false;
};

static_assert(std::is_trivially_destructible_v<SoundCardState>,
              "the record must need no code at unload");

extern constinit SoundCardState card;

// Calls `visit(slot, name, control)` on each slot that opening the sound card fills, in
// release order: the slot's holder, its member name and the control name a user sees.
template <class Visit>
void ForEachSoundCardSlot(Visit&& visit) {
#define TAVIN_VISIT_SLOT(slot, Interface, control) visit(card.slot, #slot, control);
  TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_VISIT_SLOT)
#undef TAVIN_VISIT_SLOT
}

// As ForEachSoundCardSlot, then the virtual device's slot.
template <class Visit>
void ForEachSlot(Visit&& visit) {
  ForEachSoundCardSlot(visit);
#define TAVIN_VISIT_SLOT(slot, Interface, control) visit(card.slot, #slot, control);
  TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVIN_VISIT_SLOT)
#undef TAVIN_VISIT_SLOT
}

// Releases and empties the sound card's slots in their fixed order. The virtual device, the
// names, the saved settings and deviceOpen are left as they are.
void ReleaseControls();

}  // namespace tavin
