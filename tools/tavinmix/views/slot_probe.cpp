/*
 * Finds which card object each library control writes to by writing trial values and comparing the
 * simulator snapshot before and after. CurrentValues flattens the snapshot into a map from key to
 * JSON text, with endpoints keyed through EndpointKey and connectors and parts by id. ProbeValues
 * picks trial values for each kind of control. Probe reads the control, tries each value, puts the
 * read value back after every write, and reports the first key whose text changed. ProbeSlots
 * probes the controls in the order given.
 */
#include "views/slot_probe.h"

#include <tavinsim.h>
#include <tavinsound.h>

#include <map>
#include <nlohmann/json.hpp>

namespace tavinmix {
namespace {

using nlohmann::json;

// Every endpoint, connector and part of the card with its current values, as text to compare.
std::map<std::string, std::string> CurrentValues() {
  const json card = json::parse(TavinSim_Snapshot());
  std::map<std::string, std::string> values;
  for (const auto& e : card.value("endpoints", json::array())) {
    // Only an endpoint's volume is compared, dumped as text; it dumps as null when absent.
    values[EndpointKey(e.at("id").get<std::string>())] = e.value("volume", json()).dump();
  }
  for (const auto& a : card.value("adapters", json::array())) {
    for (const char* list : {"connectors", "parts"}) {
      for (const auto& node : a.value(list, json::array())) {
        // The whole node is dumped, so a change to any of its fields counts.
        values[node.at("id").get<std::string>()] = node.dump();
      }
    }
  }
  return values;
}

// Values other than `current` that the control should take, nearest first.
std::vector<double> ProbeValues(Control control, double current) {
  switch (Info(control).kind) {
    case Kind::Volume:
      // Current 30 gives {50, 90}; current 90 gives {70, 10}. Both trials differ from the current
      // value.
      return {current <= 80 ? current + 20 : current - 20, current >= 50 ? 10.0 : 90.0};
    case Kind::Switch: return {current != 0 ? 0.0 : 1.0};
    case Kind::Tone: {
      double minimum = 0, maximum = 0, step = 0;
      (void)GetEQRange(&minimum, &maximum, &step);
      // A step of zero or less falls back to 1, so each trial differs from the current value.
      if (step <= 0) step = 1;
      return {current + step, current - step, current + 1, current - 1};
    }
    case Kind::BoostLevel: {
      int status = 0, minimum = 0, maximum = 0, step = 0;
      (void)GetMicSliderDetails(&status, &minimum, &maximum, &step);
      if (step <= 0) step = 1;
      return {current + step, current - step};
    }
  }
  return {};
}

SlotFinding Probe(Control control) {
  SlotFinding finding{control, TAVIN_STATUS_OK, std::nullopt, ""};
  const Reading reading = ReadControl(control);
  finding.status = reading.status;
  // A control that cannot be read is not probed; only its status is reported.
  if (reading.status != TAVIN_STATUS_OK) return finding;

  for (double value : ProbeValues(control, reading.value)) {
    const auto before = CurrentValues();
    const int status = WriteControl(control, value);
    const auto after = CurrentValues();
    (void)WriteControl(control, reading.value);
    if (status != TAVIN_STATUS_OK) {
      // This note survives only if no later trial value moves anything.
      finding.note = "setting it " + StatusName(status);
      continue;
    }
    for (const auto& [key, text] : after) {
      const auto old = before.find(key);
      // A key that is new in the later snapshot, or whose text changed, names the slot; keys that
      // disappeared are not looked at.
      if (old == before.end() || old->second != text) {
        finding.key = key;
        finding.note.clear();
        return finding;
      }
    }
    // This is overwritten if a later trial value fails, and cleared if one succeeds.
    finding.note = "setting it changed nothing in the card";
  }
  return finding;
}

}  // namespace

std::string EndpointKey(const std::string& id) { return "endpoint " + id; }

std::vector<SlotFinding> ProbeSlots(std::span<const Control> controls) {
  std::vector<SlotFinding> findings;
  for (Control control : controls) findings.push_back(Probe(control));
  return findings;
}

}  // namespace tavinmix
