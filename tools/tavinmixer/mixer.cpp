/*
 * Holds the mixer's state between the window and the library: the listed endpoints, the picks,
 * what the last open reported, one row per control with its latest reading, and the readings taken
 * at open. Every device change goes through Close and then Open; Close writes settings back only
 * when asked and after a set since the open. ReadAll rereads every control and reports whether
 * anything changed, and Set writes one control and remembers the value placed on the slider. The
 * window builds its captions, row texts and status line from this state.
 */
#include "mixer.h"

#include "ui_text.h"

namespace tavinmixer {
namespace {

// Playback and virtual pick from the playback list, microphone and line input from the recording
// list, as in ChoiceOrder.
const std::vector<Endpoint>& ListOf(const Endpoints& endpoints, Device device) {
  return device == Device::kPlayback || device == Device::kVirtual ? endpoints.playback
                                                                   : endpoints.recording;
}

// Exact comparison of every field; ReadAll uses it to report only real changes.
bool SameReading(const Reading& a, const Reading& b) {
  return a.status == b.status && a.value == b.value && a.hasRange == b.hasRange &&
         a.range.minimum == b.range.minimum && a.range.maximum == b.range.maximum &&
         a.range.step == b.range.step;
}

}  // namespace

const char* DeviceCaption(Device device) {
  switch (device) {
    case Device::kPlayback:
      return text::kPlaybackDevice;
    case Device::kMicrophone:
      return text::kMicrophoneDevice;
    case Device::kLineInput:
      return text::kLineInputDevice;
    case Device::kVirtual:
      return text::kVirtualDevice;
  }
  // Reached only for a value outside the four devices.
  return "";
}

void Mixer::Start() {
  endpoints_ = ListEndpoints();
  Open(FirstChoices(endpoints_));
}

void Mixer::RefreshDevices(bool restore) {
  // Keep each pick by its identifier where the endpoint is still listed.
  std::array<std::string, kDeviceCount> ids;
  // Identifiers survive a new listing, while indexes may shift.
  for (int d = 0; d < kDeviceCount; ++d) {
    const auto& list = ListOf(endpoints_, Device(d));
    if (picks_[d] >= 0 && picks_[d] < int(list.size())) ids[d] = list[picks_[d]].id;
  }
  Close(restore);
  // ListEndpoints opens the defaults itself, so it runs only after Close.
  endpoints_ = ListEndpoints();
  Picks picks = FirstChoices(endpoints_);
  for (int d = 0; d < kDeviceCount; ++d) {
    // A device without a valid pick stays at kNone if it was set to none; otherwise it takes its
    // new first choice.
    if (ids[d].empty()) {
      if (picks_[d] == kNone) picks[d] = kNone;
      continue;
    }
    const auto& list = ListOf(endpoints_, Device(d));
    for (int i = 0; i < int(list.size()); ++i) {
      // An identifier no longer listed leaves the first choice in place.
      if (list[i].id == ids[d]) picks[d] = i;
    }
  }
  Open(picks);
}

// One device's change closes and reopens all of them, since OpenSoundCard opens playback,
// microphone and line input together.
void Mixer::Pick(Device device, int endpoint, bool restore) {
  Picks picks = picks_;
  picks[int(device)] = endpoint;
  Close(restore);
  Open(picks);
}

void Mixer::Close(bool restore) {
  if (open_) {
    const bool writeBack = restore && changed_;
    // The virtual device's values are set back here from atOpen_; CloseDevices passes writeBack on
    // to CloseSoundCard.
    if (writeBack) RestoreVirtualDevice();
    CloseDevices(writeBack);
  }
  open_ = false;
  changed_ = false;
  outcome_ = {};
  // Rereading with everything closed replaces the open devices' readings in the rows.
  ReadAll();
}

void Mixer::Open(const Picks& picks) {
  picks_ = picks;
  outcome_ = OpenDevices(endpoints_, picks_);
  open_ = true;
  changed_ = false;
  // Cleared rows make ReadAll take every reading as new and drop any placed slider value.
  for (Row& row : rows_) row = {};
  ReadAll();
  for (std::size_t i = 0; i < kControls.size(); ++i) atOpen_[i] = rows_[i].reading;
}

void Mixer::RestoreVirtualDevice() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].device != Device::kVirtual || atOpen_[i].status != TAVIN_STATUS_OK) continue;
    if (Read(kControls[i]).value != atOpen_[i].value) (void)Write(kControls[i], atOpen_[i].value);
  }
}

bool Mixer::ReadAll() {
  bool changed = false;
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    Row& row = rows_[i];
    const Reading reading = Read(kControls[i]);
    if (SameReading(reading, row.reading)) continue;
    changed = true;
    row.reading = reading;
    // A fresh reading clears an earlier setter failure from the row's text.
    row.setStatus = TAVIN_STATUS_OK;
    // Changed elsewhere (or failing now): the slider follows the reading.
    if (row.placed && !(reading.status == TAVIN_STATUS_OK && reading.value == row.placedReading)) {
      row.placed = false;
    }
  }
  return changed;
}

void Mixer::Set(int index, double value) {
  // Marked even when the write fails, so a restoring close still writes back.
  changed_ = true;
  Row& row = rows_[index];
  const int status = Write(kControls[index], value);
  row.reading = Read(kControls[index]);
  row.setStatus = status;
  // The requested value is kept so a reading that comes back rounded does not move the slider, but
  // only when both the write and the reread succeed.
  row.placed = status == TAVIN_STATUS_OK && row.reading.status == TAVIN_STATUS_OK;
  row.placedValue = value;
  row.placedReading = row.reading.value;
}

std::string Mixer::RowText(int index) const {
  const Row& row = rows_[index];
  const Device device = kControls[index].device;
  std::string shown;
  // A device that was not picked shows as not chosen, rather than as the reading's reason.
  if (row.reading.status == TAVIN_STATUS_NO_CONTROL && !outcome_.asked[int(device)]) {
    shown = text::kGroupNotChosen;
  } else {
    shown = ValueText(kControls[index], row.reading);
  }
  if (row.reading.status == TAVIN_STATUS_OK && kControls[index].kind != Kind::kSwitch &&
      !row.reading.hasRange) {
    shown += std::string(", ") + text::kNoRange;
  }
  if (row.setStatus != TAVIN_STATUS_OK) {
    shown += std::string("; ") + text::kSetFailed + StatusText(row.setStatus);
  }
  return shown;
}

// A row without a range has nothing to map a slider over, so only switches and ranged rows are
// enabled.
bool Mixer::RowEnabled(int index) const {
  const Row& row = rows_[index];
  return row.reading.status == TAVIN_STATUS_OK &&
         (kControls[index].kind == Kind::kSwitch || row.reading.hasRange);
}

double Mixer::RowValue(int index) const {
  const Row& row = rows_[index];
  return row.placed ? row.placedValue : row.reading.value;
}

std::string Mixer::GroupCaption(Device device) const {
  std::string caption = std::string(DeviceCaption(device)) + text::kGroupSeparator;
  const int d = int(device);
  if (!outcome_.asked[d]) return caption + text::kGroupNotChosen;
  // The library's name can be empty; asked implies picks_[d] is in range, so the listing's name
  // stands in.
  const std::string& name = outcome_.names[d].empty() ? ListOf(endpoints_, device)[picks_[d]].name
                                                      : outcome_.names[d];
  caption += name;
  if (!outcome_.opened[d]) caption += std::string(" - ") + text::kGroupNotOpened;
  return caption;
}

std::string Mixer::StatusLine() const {
  // A failed listing outranks any open result.
  if (endpoints_.result != 0) {
    return text::kListFailed + std::to_string(endpoints_.result) + ").";
  }
  std::string opened, failed;
  for (int d = 0; d < kDeviceCount; ++d) {
    if (!outcome_.asked[d]) continue;
    std::string& list = outcome_.opened[d] ? opened : failed;
    if (!list.empty()) list += ", ";
    list += DeviceCaption(Device(d));
  }
  if (opened.empty() && failed.empty()) return text::kNothingOpened;
  std::string line = opened.empty() ? text::kNothingOpened : text::kOpened + opened + ".";
  if (!failed.empty()) line += " " + failed + text::kDidNotOpen + ".";
  return line;
}

}  // namespace tavinmixer
