// Why a device did not open and why a control was not found, told from what the library's scans
// did during the open: the simulator's record of the calls they made, read against the card.
// The scans' rules stay in the library; this reads where each walk went and where it stopped,
// and says it in a card author's terms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mixer/controls.h"
#include "mixer/devices.h"

namespace tavinmix {

struct Reason {
  std::string subject;             // "playback device #0 Speakers", "bass"
  std::string state;               // "did not open", "no control"
  std::vector<std::string> lines;  // where the scan went and where it stopped
  std::optional<Role> device;      // the device that did not open, or
  std::optional<Control> control;  // the control not found
  // No stop of a scan: the library found the other of two controls and keeps one (the boost
  // switch or level). `why` says so; the mixer and the topology show it as they always did.
  bool choice = false;
};

// The reasons for each device of `devices` that did not open and each control of `mixer` with
// no control (only `only`'s, when given). `calls` is the simulator's call record of the open,
// `card` its snapshot (both JSON texts).
struct MixerRow;
std::vector<Reason> ExplainOpen(const std::string& calls, const std::string& card,
                                const Devices& devices, const std::vector<MixerRow>& mixer,
                                std::optional<Control> only);

// The same for the open the simulator recorded last (RecordCalls), read against its card as it
// stands: nothing where the simulator keeps no record (an older tavinsim.dll, or none at all).
std::optional<std::vector<Reason>> ExplainRecordedOpen(const Devices& devices,
                                                       const std::vector<MixerRow>& mixer,
                                                       std::optional<Control> only = {});

// The reasons with the same state and lines as one, their subjects joined ("mic-boost,
// mic-boost-level"), for a view that lists them apart from their rows.
std::vector<Reason> MergeAlike(const std::vector<Reason>& reasons);

// The reasons as text: the subject and state on one line, each reason indented below it.
std::string RenderReasons(const std::vector<Reason>& reasons);

}  // namespace tavinmix
