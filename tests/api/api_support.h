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
inline constexpr const char* kSpeakers = "{0.0.0.00000000}.{a11ce000-0000-4000-8000-000000000001}";
inline constexpr const char* kVirtualCable =
    "{0.0.0.00000000}.{a11ce000-0000-4000-8000-000000000002}";
inline constexpr const char* kMicrophone =
    "{0.0.1.00000000}.{a11ce000-0000-4000-8000-000000000003}";
inline constexpr const char* kLineIn = "{0.0.1.00000000}.{a11ce000-0000-4000-8000-000000000004}";
inline constexpr const char* kUsbMicrophone =
    "{0.0.1.00000000}.{a11ce000-0000-4000-8000-000000000005}";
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

// A mute or switch as it stands now (endpoint volume mute, part mute, agc, loudness).
inline long long SwitchValue(const std::string& id, const std::string& control) {
  json snapshot = Snapshot();
  json& node = Node(snapshot, id);
  const json& value = control == "endpoint-mute" ? node["volume"]["mute"] : node[control];
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return value.get<long long>();
}

inline long long Calls() { return tavintest::ReadAccounting().calls; }

// ---- The 34 accessors as uniform calls ------------------------------------------------------

inline constexpr double kUntouchedLevel = -12345.0;
inline constexpr int kUntouchedInt = -777;
inline constexpr int kUntouchedStatus = -555;

// The outputs besides the status, filled with sentinels before each call.
struct Outputs {
  double level = kUntouchedLevel;                                      // GetBass/Treble/MidRange
  double range[3] = {kUntouchedLevel, kUntouchedLevel, kUntouchedLevel};  // GetEQRange
  int details[3] = {kUntouchedInt, kUntouchedInt, kUntouchedInt};        // GetMicSliderDetails
};

enum class Kind {
  kVolumeGet,
  kVolumeSet,
  kSwitchGet,
  kSwitchSet,
  kToneGet,     // GetBass, GetTreble: 0 on success, else 1; the level is written on every path
  kToneSet,     // SetBass, SetTreble: 0 on success, else 1
  kMidRange,    // GetMidRange, SetMidRange: 1 on every path
  kEqRange,     // the result is the status
  kBoostGet,    // GetMicSliderBoost
  kBoostDetails,
  kBoostSet,
};

struct Accessor {
  const char* name;
  Kind kind;
  bool virtualDevice;   // never reports StatusNotOpen
  bool failedReturnsArgument;  // volume setters: the percentage also on StatusFailed
  bool failedIsNoControl;      // SetMasterMute, SetVirtualMute
  int argument;                // what a setter is given (percent, state, whole dB; tone: dB)
  int (*call)(int argument, int* status, Outputs& out);
};

// The export's result; the status is written through `status` (GetEQRange's result is copied
// there too, so every row reads alike).
inline const std::vector<Accessor>& AllAccessors() {
  static const std::vector<Accessor> accessors = {
      // Volumes.
      {"GetMasterVolume", Kind::kVolumeGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetMasterVolume(s); }},
      {"SetMasterVolume", Kind::kVolumeSet, false, true, false, 50,
       [](int a, int* s, Outputs&) { return SetMasterVolume(a, s); }},
      {"GetVirtualVolume", Kind::kVolumeGet, true, false, false, 0,
       [](int, int* s, Outputs&) { return GetVirtualVolume(s); }},
      {"SetVirtualVolume", Kind::kVolumeSet, true, true, false, 50,
       [](int a, int* s, Outputs&) { return SetVirtualVolume(a, s); }},
      {"GetMicRecordVolume", Kind::kVolumeGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetMicRecordVolume(s); }},
      {"SetMicRecordVolume", Kind::kVolumeSet, false, true, false, 50,
       [](int a, int* s, Outputs&) { return SetMicRecordVolume(a, s); }},
      {"GetLineRecordVolume", Kind::kVolumeGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetLineRecordVolume(s); }},
      {"SetLineRecordVolume", Kind::kVolumeSet, false, true, false, 50,
       [](int a, int* s, Outputs&) { return SetLineRecordVolume(a, s); }},
      {"GetLinePlayBack", Kind::kVolumeGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetLinePlayBack(s); }},
      {"SetLinePlayBack", Kind::kVolumeSet, false, false, false, 50,
       [](int a, int* s, Outputs&) { return SetLinePlayBack(a, s); }},
      {"GetMicPlayBack", Kind::kVolumeGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetMicPlayBack(s); }},
      {"SetMicPlayBack", Kind::kVolumeSet, false, false, false, 50,
       [](int a, int* s, Outputs&) { return SetMicPlayBack(a, s); }},
      // Switches.
      {"GetMasterMute", Kind::kSwitchGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetMasterMute(s); }},
      {"SetMasterMute", Kind::kSwitchSet, false, false, true, 1,
       [](int a, int* s, Outputs&) { return SetMasterMute(a, s); }},
      {"GetVirtualMute", Kind::kSwitchGet, true, false, false, 0,
       [](int, int* s, Outputs&) { return GetVirtualMute(s); }},
      {"SetVirtualMute", Kind::kSwitchSet, true, false, true, 1,
       [](int a, int* s, Outputs&) { return SetVirtualMute(a, s); }},
      {"GetLinePlayBackMute", Kind::kSwitchGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetLinePlayBackMute(s); }},
      {"SetLinePlayBackMute", Kind::kSwitchSet, false, false, false, 1,
       [](int a, int* s, Outputs&) { return SetLinePlayBackMute(a, s); }},
      {"GetMicPlayBackMute", Kind::kSwitchGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetMicPlayBackMute(s); }},
      {"SetMicPlayBackMute", Kind::kSwitchSet, false, false, false, 1,
       [](int a, int* s, Outputs&) { return SetMicPlayBackMute(a, s); }},
      {"GetMicBoost", Kind::kSwitchGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetMicBoost(s); }},
      {"SetMicBoost", Kind::kSwitchSet, false, false, false, 1,
       [](int a, int* s, Outputs&) { return SetMicBoost(a, s); }},
      {"GetNoMonitor", Kind::kSwitchGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetNoMonitor(s); }},
      {"SetNoMonitor", Kind::kSwitchSet, false, false, false, 1,
       [](int a, int* s, Outputs&) { return SetNoMonitor(a, s); }},
      // Tone and boost levels.
      {"GetBass", Kind::kToneGet, false, false, false, 0,
       [](int, int* s, Outputs& o) { return GetBass(&o.level, s); }},
      {"SetBass", Kind::kToneSet, false, false, false, 3,
       [](int a, int* s, Outputs&) { return SetBass(a, s); }},
      {"GetTreble", Kind::kToneGet, false, false, false, 0,
       [](int, int* s, Outputs& o) { return GetTreble(&o.level, s); }},
      {"SetTreble", Kind::kToneSet, false, false, false, 3,
       [](int a, int* s, Outputs&) { return SetTreble(a, s); }},
      {"GetMidRange", Kind::kMidRange, false, false, false, 0,
       [](int, int* s, Outputs& o) { return GetMidRange(&o.level, s); }},
      {"SetMidRange", Kind::kMidRange, false, false, false, 3,
       [](int a, int* s, Outputs&) { return SetMidRange(a, s); }},
      {"GetEQRange", Kind::kEqRange, false, false, false, 0,
       [](int, int* s, Outputs& o) {
         const int code = GetEQRange(&o.range[0], &o.range[1], &o.range[2]);
         *s = code;
         return code;
       }},
      {"GetMicSliderBoost", Kind::kBoostGet, false, false, false, 0,
       [](int, int* s, Outputs&) { return GetMicSliderBoost(s); }},
      {"GetMicSliderDetails", Kind::kBoostDetails, false, false, false, 0,
       [](int, int* s, Outputs& o) {
         return GetMicSliderDetails(s, &o.details[0], &o.details[1], &o.details[2]);
       }},
      {"SetMicSliderBoost", Kind::kBoostSet, false, false, false, 20,
       [](int a, int* s, Outputs&) { return SetMicSliderBoost(a, s); }},
  };
  return accessors;
}

inline const Accessor& FindAccessor(const std::string& name) {
  for (const Accessor& a : AllAccessors()) {
    if (name == a.name) return a;
  }
  ADD_FAILURE() << "no accessor " << name;
  return AllAccessors().front();
}

// One call as a host makes it, with sentinel outputs.
struct CallResult {
  int result = 0;
  int status = kUntouchedStatus;
  Outputs out;
};

inline CallResult Call(const Accessor& a, int argument) {
  CallResult r;
  r.result = a.call(argument, &r.status, r.out);
  return r;
}
inline CallResult Call(const Accessor& a) { return Call(a, a.argument); }

// Checks that the result, status and outputs are a combination the interface allows for this
// accessor, given the argument it was called with.
inline void ExpectAllowed(const Accessor& a, int argument, const CallResult& r) {
  SCOPED_TRACE(a.name);
  const int s = r.status;
  if (a.kind == Kind::kEqRange) {
    EXPECT_TRUE(s == 0 || s == 1 || s == 3) << "GetEQRange returned " << s;
  } else if (a.virtualDevice) {
    EXPECT_TRUE(s == 0 || s == 1 || (s == 2 && !a.failedIsNoControl)) << "status " << s;
  } else {
    EXPECT_TRUE(s >= 0 && s <= 3 && !(s == 2 && a.failedIsNoControl)) << "status " << s;
  }
  switch (a.kind) {
    case Kind::kVolumeGet:
      if (s != 0) {
        EXPECT_EQ(r.result, 0);
      }
      if (s == 0) {
        EXPECT_GE(r.result, 0);
      }
      break;
    case Kind::kVolumeSet:
      if (s == 0) {
        EXPECT_EQ(r.result, argument);
      }
      if (s == 1 || s == 3) {
        EXPECT_EQ(r.result, 0);
      }
      if (s == 2) {
        EXPECT_EQ(r.result, a.failedReturnsArgument ? argument : 0);
      }
      break;
    case Kind::kSwitchGet:
    case Kind::kBoostGet:
      if (s != 0) {
        EXPECT_EQ(r.result, 0);
      }
      break;
    case Kind::kSwitchSet:
      EXPECT_EQ(r.result, 0);
      break;
    case Kind::kToneGet:
      EXPECT_EQ(r.result, s == 0 ? 0 : 1);
      if (s != 0) {
        EXPECT_EQ(r.out.level, 0.0);
      }
      break;
    case Kind::kToneSet:
    case Kind::kBoostSet:
      EXPECT_EQ(r.result, s == 0 ? 0 : 1);
      break;
    case Kind::kMidRange:
      EXPECT_EQ(r.result, 1);
      if (std::string(a.name) == "GetMidRange" && s != 0) {
        EXPECT_EQ(r.out.level, 0.0);
      }
      break;
    case Kind::kEqRange:
      if (s != 0) {
        for (double v : r.out.range) EXPECT_EQ(v, 0.0);
      }
      break;
    case Kind::kBoostDetails:
      EXPECT_EQ(r.result, s == 0 ? 0 : 1);
      if (s == 1 || s == 3) {
        for (int v : r.out.details) EXPECT_EQ(v, kUntouchedInt);
      }
      if (s == 2) {
        for (int v : r.out.details) EXPECT_EQ(v, 0);
      }
      break;
  }
}

}  // namespace apitest
