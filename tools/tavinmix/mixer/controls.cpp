#include "mixer/controls.h"

#include <tavinsound.h>
#include <tavinsound_tables.h>

#include <array>
#include <cmath>
#include <iterator>

#include "text/text.h"

namespace tavinmix {
namespace {

// The library's accessor shapes (stdcall on 32-bit Windows), and one adapter per shape that
// makes every control read and write alike.
using IntGetter = int(TAVINSOUND_CALL*)(int* status);
using IntSetter = int(TAVINSOUND_CALL*)(int value, int* status);
using LevelGetter = int(TAVINSOUND_CALL*)(double* level, int* status);
using LevelSetter = int(TAVINSOUND_CALL*)(double level, int* status);

template <IntGetter Get>
Reading ReadInt() {
  Reading r;
  r.value = Get(&r.status);
  return r;
}

// The tone getters' results differ (GetMidRange answers 1 on success too): only the status
// tells whether the level is real.
template <LevelGetter Get>
Reading ReadLevel() {
  Reading r;
  (void)Get(&r.value, &r.status);
  return r;
}

// Setter results are not read: several answer 0 or 1 on every path; the status decides.
template <IntSetter Set>
int WriteInt(double value) {
  int status = TAVIN_STATUS_FAILED;
  (void)Set(static_cast<int>(std::lround(value)), &status);
  return status;
}

template <LevelSetter Set>
int WriteLevel(double value) {
  int status = TAVIN_STATUS_FAILED;
  (void)Set(value, &status);
  return status;
}

// ---- The controls, from the library's tables -----------------------------------------------
//
// A control is a getter and a setter of the table of the exports (tavinsound_tables.h) with
// the same control name; its slot and kind come from their row, the device that holds it from
// the slot's row. GetEQRange and GetMicSliderDetails, which read a range, are not controls of
// their own.

// Each family of accessor as the mixer shows it.
#define TAVINMIX_KIND_VOLUME_GET Kind::Volume
#define TAVINMIX_KIND_VOLUME_SET Kind::Volume
#define TAVINMIX_KIND_SWITCH_GET Kind::Switch
#define TAVINMIX_KIND_SWITCH_SET Kind::Switch
#define TAVINMIX_KIND_TONE_GET Kind::Tone
#define TAVINMIX_KIND_TONE_SET Kind::Tone
#define TAVINMIX_KIND_MIDRANGE_GET Kind::Tone
#define TAVINMIX_KIND_MIDRANGE_SET Kind::Tone
#define TAVINMIX_KIND_EQ_RANGE Kind::Tone
#define TAVINMIX_KIND_BOOST_GET Kind::BoostLevel
#define TAVINMIX_KIND_BOOST_DETAILS Kind::BoostLevel
#define TAVINMIX_KIND_BOOST_SET Kind::BoostLevel

// The adapter that reads or writes through an export of each argument list; none for the
// lists of the getter of a range.
#define TAVINMIX_READ_STATUS(name) ReadInt<name>
#define TAVINMIX_READ_LEVEL_OUT_STATUS(name) ReadLevel<name>
#define TAVINMIX_READ_VALUE_STATUS(name) nullptr
#define TAVINMIX_READ_LEVEL_STATUS(name) nullptr
#define TAVINMIX_READ_LEVEL_RANGE_OUT(name) nullptr
#define TAVINMIX_READ_STATUS_RANGE_OUT(name) nullptr
#define TAVINMIX_WRITE_STATUS(name) nullptr
#define TAVINMIX_WRITE_LEVEL_OUT_STATUS(name) nullptr
#define TAVINMIX_WRITE_VALUE_STATUS(name) WriteInt<name>
#define TAVINMIX_WRITE_LEVEL_STATUS(name) WriteLevel<name>
#define TAVINMIX_WRITE_LEVEL_RANGE_OUT(name) nullptr
#define TAVINMIX_WRITE_STATUS_RANGE_OUT(name) nullptr

// One accessor row: the export's name, its slot and control, and how the mixer calls it.
struct AccessorRow {
  std::string_view name;
  std::string_view slot;
  std::string_view control;
  Kind kind;
  Reading (*read)();            // a control's getter
  int (*write)(double value);   // a control's setter
};

constexpr AccessorRow kAccessorRows[] = {
#define TAVINMIX_ACCESSOR(name, ordinal, returns, shape, kind, slot, control) \
  {#name, #slot, control, TAVINMIX_KIND_##kind, TAVINMIX_READ_##shape(name),  \
   TAVINMIX_WRITE_##shape(name)},
    TAVINSOUND_ACCESSORS(TAVINMIX_ACCESSOR)
#undef TAVINMIX_ACCESSOR
};

// The device whose opening fills each slot.
struct SlotRow {
  std::string_view slot;
  Role role;
};

#define TAVINMIX_ROLE_PLAYBACK Role::Playback
#define TAVINMIX_ROLE_MICROPHONE Role::Microphone
#define TAVINMIX_ROLE_LINE Role::Line
#define TAVINMIX_ROLE_VIRTUAL Role::Virtual

constexpr SlotRow kSlotRows[] = {
#define TAVINMIX_SLOT(slot, Interface, control, device) {#slot, TAVINMIX_ROLE_##device},
    TAVINSOUND_SOUND_CARD_SLOTS_WITH_DEVICES(TAVINMIX_SLOT)
        TAVINSOUND_VIRTUAL_DEVICE_SLOTS_WITH_DEVICES(TAVINMIX_SLOT)
#undef TAVINMIX_SLOT
};

// The controls the mixer places by name, in its print order: one name of the table's controls
// for each value of Control, in its order. Every other control of the table follows them, in
// the table's order, with all that the table says of it: a control the library adds shows by
// itself, at the end, until it is placed here. A name here that is no control of the table, or
// is listed twice, does not compile.
struct Printed {
  Control control;
  std::string_view name;
};
constexpr Printed kPrintOrder[] = {
    {Control::Master, "master"},
    {Control::MasterMute, "master-mute"},
    {Control::LineMonitor, "line-monitor"},
    {Control::LineMonitorMute, "line-monitor-mute"},
    {Control::MicMonitor, "mic-monitor"},
    {Control::MicMonitorMute, "mic-monitor-mute"},
    {Control::MicRecord, "mic-record"},
    {Control::LineRecord, "line-record"},
    {Control::MicBoost, "mic-boost"},
    {Control::NoMonitor, "no-monitor"},
    {Control::Bass, "bass"},
    {Control::Treble, "treble"},
    {Control::Midrange, "midrange"},
    {Control::MicBoostLevel, "mic-boost-level"},
    {Control::Virtual, "virtual"},
    {Control::VirtualMute, "virtual-mute"},
};

constexpr std::size_t kControlCount = [] {
  std::size_t getters = 0;
  for (const AccessorRow& row : kAccessorRows) getters += row.read != nullptr ? 1 : 0;
  return getters;
}();

constexpr const AccessorRow* Accessor(std::string_view control, bool getter) {
  for (const AccessorRow& row : kAccessorRows) {
    if (row.control == control && (getter ? row.read != nullptr : row.write != nullptr)) {
      return &row;
    }
  }
  return nullptr;
}

constexpr const SlotRow* SlotOf(std::string_view slot) {
  for (const SlotRow& row : kSlotRows) {
    if (row.slot == slot) return &row;
  }
  return nullptr;
}

constexpr bool Placed(std::string_view name) {
  for (const Printed& printed : kPrintOrder) {
    if (printed.name == name) return true;
  }
  return false;
}

// Every control of the table is a getter and a setter on one slot the slot table knows; every
// name placed here is one of them, once, in the order of Control.
constexpr bool ControlsFollowTheTable() {
  for (const AccessorRow& row : kAccessorRows) {
    if (row.read == nullptr) continue;
    const AccessorRow* set = Accessor(row.control, false);
    if (set == nullptr || set->slot != row.slot || SlotOf(row.slot) == nullptr) return false;
  }
  for (std::size_t i = 0; i < std::size(kPrintOrder); ++i) {
    if (static_cast<std::size_t>(kPrintOrder[i].control) != i) return false;
    if (Accessor(kPrintOrder[i].name, true) == nullptr) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kPrintOrder[j].name == kPrintOrder[i].name) return false;
    }
  }
  return true;
}
static_assert(ControlsFollowTheTable(),
              "each control of tavinsound_tables.h a getter and a setter on one slot, and each "
              "name of the mixer's print order a control of the table, once");

constexpr ControlInfo MakeInfo(std::size_t index, std::string_view name) {
  const AccessorRow& get = *Accessor(name, true);
  const AccessorRow& set = *Accessor(name, false);
  return {static_cast<Control>(index), get.control, get.slot, get.kind, SlotOf(get.slot)->role,
          get.name, set.name, get.read, set.write};
}

constexpr std::array<ControlInfo, kControlCount> kControls = [] {
  std::array<ControlInfo, kControlCount> controls{};
  std::size_t count = 0;
  for (const Printed& printed : kPrintOrder) {
    controls[count] = MakeInfo(count, printed.name);
    ++count;
  }
  for (const AccessorRow& row : kAccessorRows) {
    if (row.read == nullptr || Placed(row.control)) continue;
    controls[count] = MakeInfo(count, row.control);
    ++count;
  }
  return controls;
}();

}  // namespace

std::span<const ControlInfo> AllControls() { return kControls; }

const ControlInfo& Info(Control control) { return kControls[static_cast<std::size_t>(control)]; }

std::optional<Control> ControlByName(std::string_view name) {
  const std::string lowered = LowerAscii(name);
  for (const auto& info : kControls) {
    if (info.name == lowered) return info.control;
  }
  return std::nullopt;
}

bool IsVirtual(Control control) { return Info(control).role == Role::Virtual; }

bool IsPlaced(Control control) { return static_cast<std::size_t>(control) < std::size(kPrintOrder); }

std::string ControlNames() {
  std::string names;
  for (const auto& info : kControls) {
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

Reading ReadControl(Control control) { return Info(control).read(); }

int WriteControl(Control control, double value) { return Info(control).write(value); }

std::optional<Range> ControlRange(Control control) {
  switch (Info(control).kind) {
    case Kind::Volume: return Range{0, 100, 1};
    case Kind::Switch: return std::nullopt;
    case Kind::Tone: {
      Range range;
      if (GetEQRange(&range.min, &range.max, &range.step) != TAVIN_STATUS_OK) return std::nullopt;
      return range;
    }
    case Kind::BoostLevel: {
      int status = TAVIN_STATUS_FAILED, minimum = 0, maximum = 0, step = 0;
      (void)GetMicSliderDetails(&status, &minimum, &maximum, &step);
      if (status != TAVIN_STATUS_OK) return std::nullopt;
      return Range{double(minimum), double(maximum), double(step)};
    }
  }
  return std::nullopt;
}

}  // namespace tavinmix
