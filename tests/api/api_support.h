// What the interface tests share: the api-full card and ways to vary it, reading values back
// from the simulator's snapshot, and the 34 accessors as uniform calls with the results every
// one of them is allowed to give.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tavinsim.h>
#include <tavinsound.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "accessor_table.h"
#include "full_card_controls.h"
#include "library_fixture.h"

namespace apitest {

using nlohmann::json;

// ---- The api-full card ----------------------------------------------------------------------
//
// Speakers (default render, two channels at -10 and -20 dB of -96..0) feed an adapter whose
// output is fed by one tone part (bass, treble, mid-range) and a sum of two monitor branches:
// Line Mute <- Line Volume <- Line In, and Mic Mute <- Mic Volume <- Mic In. Below Mic In sits
// Microphone Boost (an automatic gain control); the second part below Line In is Line Switch
// (an automatic gain control). A USB microphone on its own adapter has a two-channel boost
// level "Boost". A second render endpoint serves as the virtual device.

inline constexpr const char* kFullCard = "api-full.json";
inline constexpr const char* kSpeakers = tavinsupport::kFullSpeakers;
inline constexpr const char* kVirtualCable = tavinsupport::kFullVirtualCable;
inline constexpr const char* kMicrophone = tavinsupport::kFullMicrophone;
inline constexpr const char* kLineIn = tavinsupport::kFullLineIn;
inline constexpr const char* kUsbMicrophone = tavinsupport::kFullUsbMicrophone;
inline constexpr const char* kSpeakersName = "Speakers (API Test Audio)";
inline constexpr const char* kVirtualCableName = "Virtual Cable (API Test)";
inline constexpr const char* kMicrophoneName = "Microphone (API Test Audio)";
inline constexpr const char* kLineInName = "Line In (API Test Audio)";
inline constexpr const char* kUsbMicrophoneName = "USB Microphone (API Test)";

inline constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);             // E_FAIL
inline constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80070001u);  // see SetMicPlayBack
inline constexpr HRESULT kFalse = 1;                                            // S_FALSE

inline std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

inline json ReadCard(const std::string& name) {
  std::ifstream in(std::string(TAVIN_TEST_CARDS_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  return json::parse(in);
}

// The endpoint, adapter connector or part with this id, in a card or a snapshot.
inline json& Node(json& card, const std::string& id) {
  for (auto& endpoint : card["endpoints"]) {
    if (endpoint["id"] == id) return endpoint;
  }
  for (auto& adapter : card["adapters"]) {
    for (auto& connector : adapter["connectors"]) {
      if (connector["id"] == id) return connector;
    }
    for (auto& part : adapter["parts"]) {
      if (part["id"] == id) return part;
    }
  }
  ADD_FAILURE() << "no node " << id;
  static json none;
  return none;
}

inline void AddFail(json& card, const std::string& id, const std::string& key, HRESULT hr) {
  Node(card, id)["fail"][key] = Hex(hr);
}

inline void Load(const json& card) { tavintest::LoadCardJson(card.dump()); }

// The api-full card, changed by `change` before it is loaded.
template <class Change>
void LoadFull(Change change) {
  json card = ReadCard(kFullCard);
  change(card);
  Load(card);
}
inline void LoadFull() {
  LoadFull([](json&) {});
}

inline json Snapshot() { return json::parse(TavinSim_Snapshot()); }

// A control's levels as they stand now: `control` is "volume", "bass", "treble", "midrange".
inline std::vector<double> Levels(const std::string& id, const std::string& control = "volume") {
  json snapshot = Snapshot();
  return Node(snapshot, id)[control]["levels"].get<std::vector<double>>();
}

// An on/off state as a number (the snapshot may write it as true or false).
inline long long StateValue(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return value.get<long long>();
}

// A mute or switch as it stands now (endpoint volume mute, part mute, agc, loudness).
inline long long SwitchValue(const std::string& id, const std::string& control) {
  json snapshot = Snapshot();
  json& node = Node(snapshot, id);
  return StateValue(control == "endpoint-mute" ? node["volume"]["mute"] : node[control]);
}

inline long long Calls() { return tavintest::ReadAccounting().calls; }

// ---- Each accessor's control on the card ----------------------------------------------------

using tavinsupport::OnFullCard;
using tavinsupport::SlotId;

// Whether an accessor reads or writes an on/off state (a mute or a switch) rather than a level.
inline bool HandlesState(tavinsupport::Kind kind) {
  return kind == tavinsupport::Kind::kSwitchGet || kind == tavinsupport::Kind::kSwitchSet;
}

// The value in `snapshot` (or a card) of the control an accessor of `kind` on `slot` reads or
// writes: its levels, or its on/off state.
inline json& ControlValue(json& snapshot, SlotId slot, tavinsupport::Kind kind) {
  const tavinsupport::SlotOnCard& where = OnFullCard(slot);
  json& node = Node(snapshot, where.node);
  if (!HandlesState(kind)) return node[where.level]["levels"];
  const std::string state = where.state;
  return state == "endpoint-mute" ? node["volume"]["mute"] : node[state];
}

// ---- The accessors as uniform calls -----------------------------------------------------------
// The table and its rules are shared with the fuzz target and the benchmarks
// (tests/support/accessor_table.h); these wrappers report through GoogleTest.

using tavinsupport::Accessor;
using tavinsupport::AllAccessors;
using tavinsupport::CallResult;
using tavinsupport::Kind;
using tavinsupport::kUntouchedInt;
using tavinsupport::kUntouchedLevel;
using tavinsupport::kUntouchedStatus;
using tavinsupport::Outputs;

inline const Accessor& FindAccessor(const std::string& name) {
  const Accessor* found = tavinsupport::FindAccessor(name);
  if (found == nullptr) {
    ADD_FAILURE() << "no accessor " << name;
    return AllAccessors().front();
  }
  return *found;
}

// One call as a host makes it, with sentinel outputs; a setter is given `argument` (as a whole
// number, or as dB for the tone setters).
inline CallResult Call(const Accessor& a, int argument) {
  return tavinsupport::Call(a, {argument, static_cast<double>(argument)});
}
inline CallResult Call(const Accessor& a) { return Call(a, a.usualArgument); }

// Checks that the result, status and outputs are a combination the interface allows for this
// accessor, given the argument it was called with.
inline void ExpectAllowed(const Accessor& a, int argument, const CallResult& r) {
  EXPECT_EQ(tavinsupport::Disallowed(a, {argument, static_cast<double>(argument)}, r), "");
}

}  // namespace apitest
