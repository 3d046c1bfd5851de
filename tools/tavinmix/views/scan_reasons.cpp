/*
 * Explains a failed open from the simulator's call record: Segments cuts the calls into one
 * stretch per role, starting at the call that activated that role's endpoint for IDeviceTopology,
 * and ExplainOpen reads each stretch through a ScanRead against the card. For each role it looks
 * first for a stop while opening the device, then reads the tone chain for playback or the switch
 * lines for line; the same results feed both the device's reason and every missing control of that
 * role. MergeAlike groups reasons with identical lines, and RenderReasons prints them as indented
 * text.
 */
#include "views/scan_reasons.h"

#include <tavinsound.h>

#include <algorithm>

#include "mixer/endpoints.h"
#include "state/simulator.h"
#include "views/mixer_view.h"
#include "views/scan_stops.h"

namespace tavinmix {
namespace {

using namespace scanread;

bool IsTone(Control c) { return c == Control::Bass || c == Control::Treble || c == Control::Midrange; }
bool IsLineMonitor(Control c) { return c == Control::LineMonitor || c == Control::LineMonitorMute; }
bool IsMicMonitor(Control c) { return c == Control::MicMonitor || c == Control::MicMonitorMute; }
bool IsEndpointVolume(Control c) {
  return c == Control::Master || c == Control::MasterMute || c == Control::MicRecord ||
         c == Control::LineRecord;
}

// device points into the Devices given to Segments, so a RoleScan must not outlive it.
struct RoleScan {
  Role role;
  const DeviceState* device;
  Segment segment;
};

std::vector<RoleScan> Segments(const std::vector<Call>& calls, const Devices& devices) {
  std::vector<RoleScan> scans;
  // Each search resumes after the previous found activation, so roles are matched in kRoles order
  // and a later role's activation must come after an earlier one's.
  std::size_t at = 0;
  for (Role role : kRoles) {
    const DeviceState& device = devices.roles[static_cast<std::size_t>(role)];
    RoleScan scan{role, &device, {}};
    if (device.endpoint) {
      for (std::size_t i = at; i < calls.size(); ++i) {
        if (calls[i].object == "endpoint" && calls[i].id == device.endpoint->identifier &&
            calls[i].method == "IMMDevice.Activate" && calls[i].arg == "IDeviceTopology") {
          scan.segment = {i, calls.size(), true};
          // Only a found previous segment is cut; one that was never found keeps its empty
          // default.
          if (!scans.empty() && scans.back().segment.found) scans.back().segment.end = i;
          at = i + 1;
          break;
        }
      }
      // A scan whose endpoint was not found leaves the previous scan's calls as they are.
    }
    scans.push_back(scan);
  }
  return scans;
}

}  // namespace

std::vector<Reason> ExplainOpen(const std::string& callText, const std::string& cardText,
                                const Devices& devices, const std::vector<MixerRow>& mixer,
                                std::optional<Control> only) {
  const std::vector<Call> calls = ReadCalls(callText);
  const CardView card(cardText);
  std::vector<Reason> reasons;
  for (const RoleScan& role : Segments(calls, devices)) {
    const DeviceState& device = *role.device;
    // Roles with no endpoint add no reasons, neither for the device nor for its controls.
    if (!device.endpoint) continue;
    const ScanRead scan(calls, role.segment, card, device.endpoint->identifier);
    const std::string opening = scan.OpeningStop();
    // The tone chain is read only for playback whose opening did not stop; otherwise an empty
    // chain stands in its place.
    const ToneChain chain =
        role.role == Role::Playback && opening.empty() ? ReadToneChain(scan) : ToneChain{};
    const std::vector<std::string> lineSwitch = role.role == Role::Line && opening.empty()
                                                    ? LineSwitchLines(scan)
                                                    : std::vector<std::string>{};
    std::vector<std::string> deviceLines;
    if (!opening.empty()) {
      deviceLines.push_back(opening);
    } else if (role.role == Role::Playback) {
      if (const std::string stop = PlaybackStop(scan, chain); !stop.empty()) {
        deviceLines.push_back(stop);
      }
    } else if (role.role == Role::Line) {
      for (const auto& line : lineSwitch) {
        // Only the lines saying where the line scan stopped belong to the device; "line switch:"
        // lines are about the NoMonitor control.
        if (line.starts_with("line scan:")) deviceLines.push_back(line);
      }
    }
    // The device is described only when it did not open and no single control was asked for.
    const bool deviceShown = !device.opened && !only;
    if (deviceShown) {
      // A device with no stop found still gets one line, so a reason is never empty.
      if (deviceLines.empty()) deviceLines.push_back("the scan stopped where a call failed");
      reasons.push_back({std::string(RoleName(role.role)) + " " + Describe(*device.endpoint),
                         "did not open", deviceLines, role.role, std::nullopt, false});
    }
    for (const MixerRow& row : mixer) {
      const ControlInfo& info = Info(row.control);
      // Only this role's controls whose reading is NO_CONTROL are explained; other statuses have
      // no scan stop to report.
      if (info.role != role.role || row.reading.status != TAVIN_STATUS_NO_CONTROL) continue;
      if (only && *only != row.control) continue;
      std::vector<std::string> lines;
      bool choice = false;
      // An opening stop explains every missing control of the role, before any control-specific
      // reading.
      if (!opening.empty()) {
        lines.push_back(opening);
      } else if (IsEndpointVolume(row.control)) {
        lines.push_back("the endpoint volume's settings could not be read");
      } else if (IsTone(row.control) || IsLineMonitor(row.control) || IsMicMonitor(row.control)) {
        // With no chain the scan never reached the output connector; with no junction the stop is
        // given, and tones add which parts were asked.
        if (chain.nodes.empty()) {
          lines.push_back("playback scan: it did not reach the adapter's output connector");
        } else if (chain.junction.empty()) {
          lines.push_back(PlaybackStop(scan, chain));
          if (IsTone(row.control)) lines.push_back(ToneLine(scan, chain, row.control));
        } else if (IsTone(row.control)) {
          lines.push_back(ToneLine(scan, chain, row.control));
        } else if (IsLineMonitor(row.control)) {
          lines.push_back(MonitorLine(scan, chain, "line monitor", "\"line\" or \"gree\""));
        } else {
          lines.push_back(MonitorLine(scan, chain, "microphone monitor", "\"mic\" or \"pin\""));
        }
      } else if (row.control == Control::MicBoost || row.control == Control::MicBoostLevel) {
        // If the other boost control read ok, the library kept that one, so this control is marked
        // as a choice rather than a stop.
        const bool other = std::any_of(mixer.begin(), mixer.end(), [&](const MixerRow& r) {
          return (r.control == Control::MicBoost || r.control == Control::MicBoostLevel) &&
                 r.control != row.control && r.reading.status == TAVIN_STATUS_OK;
        });
        if (other) {
          choice = true;
          lines.push_back(std::string("the microphone scan found a boost ") +
                          (row.control == Control::MicBoost ? "level" : "switch") +
                          " and keeps one of the two, never both");
        } else {
          lines = BoostLines(scan);
        }
      } else if (row.control == Control::NoMonitor) {
        // NoMonitor takes all the line-switch lines; when there are none, the fallback below
        // applies.
        lines = lineSwitch;
      } else if (!IsPlaced(row.control)) {
        lines.push_back("tavinmix does not know where the library looks for this control");
      }
      if (lines.empty()) lines.push_back("the scan stopped where a call failed");
      // The device's own reason is said once, above its controls.
      for (auto& line : lines) {
        // Only while the device's own reason is shown, a repeated device line becomes a pointer to
        // it.
        if (deviceShown && std::find(deviceLines.begin(), deviceLines.end(), line) != deviceLines.end()) {
          line = "the " + std::string(RoleName(role.role)) + " did not open (above)";
        }
      }
      // A control reason leaves device empty and sets control, the reverse of the device reason
      // above.
      reasons.push_back({std::string(info.name), "no control", lines, {}, row.control, choice});
    }
  }
  return reasons;
}

std::optional<std::vector<Reason>> ExplainRecordedOpen(const Devices& devices,
                                                       const std::vector<MixerRow>& mixer,
                                                       std::optional<Control> only) {
  const auto calls = CallRecord();
  const auto card = CardText();
  // Without both the call record and the card there is nothing to read against, so no reasons at
  // all rather than an empty list.
  if (!calls || !card) return std::nullopt;
  return ExplainOpen(*calls, *card, devices, mixer, only);
}

std::vector<Reason> MergeAlike(const std::vector<Reason>& reasons) {
  std::vector<Reason> merged;
  for (const Reason& reason : reasons) {
    // Reasons are alike when state and lines match exactly; the first keeps its other fields and
    // gains the later subject, so mic-boost and mic-boost-level become "mic-boost,
    // mic-boost-level".
    const auto alike = std::find_if(merged.begin(), merged.end(), [&](const Reason& m) {
      return m.state == reason.state && m.lines == reason.lines;
    });
    if (alike == merged.end()) {
      merged.push_back(reason);
    } else {
      alike->subject += ", " + reason.subject;
    }
  }
  return merged;
}

std::string RenderReasons(const std::vector<Reason>& reasons) {
  std::string text;
  for (const Reason& reason : reasons) {
    // Subject and state share a line; each reason line follows indented by two spaces.
    text += reason.subject + ": " + reason.state + "\n";
    for (const auto& line : reason.lines) text += "  " + line + "\n";
  }
  return text;
}

}  // namespace tavinmix
