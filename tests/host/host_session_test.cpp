// A host's session with libtavinsound.so, loaded with dlopen and called only through the names
// it exports (every row of the table of the exports): list the endpoints, open them by the identifiers the listing reports,
// read and set every control, use the virtual device, close with restore, and find the
// simulated system's accounting back at zero.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tavinsim.h>
#include <tavinsound.h>
#include <tavinsound_tables.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#ifndef TAVIN_SOUND_LIBRARY
#error "TAVIN_SOUND_LIBRARY must name libtavinsound.so"
#endif
#ifndef TAVIN_SIM_LIBRARY
#error "TAVIN_SIM_LIBRARY must name libtavinsim.so"
#endif

namespace {

using nlohmann::json;

// Each row of TAVINSOUND_EXPORTS expands to "+1", so the constant is 0 plus one per row: the
// table's row count, known at compile time and compared with exportsFound.
constexpr int kExportCount = 0
#define TAVIN_ONE(name, ordinal, returns, shape, kind, slot, control) +1
    TAVINSOUND_EXPORTS(TAVIN_ONE);
#undef TAVIN_ONE

// The simulator functions get members and dlsym lookups just like the exports, but they are kept
// out of exportsFound so that count matches kExportCount alone.
#define TAVIN_SIM_FUNCTIONS(X)                                                              \
  X(TavinSim_Load) X(TavinSim_LoadFile) X(TavinSim_LoadDefault) X(TavinSim_Snapshot)        \
  X(TavinSim_LastError) X(TavinSim_FailNthCall)

// The functions as a host holds them: pointers found by name. The headers lend only the types.
struct Library {
// Each member has exactly the declared function's pointer type, so calls through it are checked
// like direct calls; it stays null until Lib resolves it.
#define TAVIN_MEMBER(name, ...) decltype(&::name) name = nullptr;
  TAVINSOUND_EXPORTS(TAVIN_MEMBER)
  TAVIN_SIM_FUNCTIONS(TAVIN_MEMBER)
#undef TAVIN_MEMBER
  void* sound = nullptr;
  void* sim = nullptr;
  // Counts only exports resolved from the sound library.
  int exportsFound = 0;
  // Names not found in either library; SetUp fails on the first one.
  std::vector<std::string> missing;
};

// Loads both libraries once for the whole run. Nothing is unloaded: the session closes what it
// opened, and unloading would release nothing anyway.
const Library& Lib() {
  // A function-local static is initialised once, on first use, so every test shares the same
  // handles and pointers. If either dlopen fails, the lambda returns early with every function
  // pointer null, and SetUp reports dlerror.
  static const Library library = [] {
    Library l;
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // at a first call.
    l.sound = dlopen(TAVIN_SOUND_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    l.sim = dlopen(TAVIN_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (l.sound == nullptr || l.sim == nullptr) return l;
#define TAVIN_FIND_EXPORT(name, ...)                                       \
  l.name = reinterpret_cast<decltype(l.name)>(dlsym(l.sound, #name)); \
  if (l.name != nullptr) {                                            \
    ++l.exportsFound;                                                 \
  } else {                                                            \
    l.missing.push_back(#name);                                       \
  }
    // A missing export is recorded and the scan goes on, so one run gathers every missing name.
    TAVINSOUND_EXPORTS(TAVIN_FIND_EXPORT)
#undef TAVIN_FIND_EXPORT
#define TAVIN_FIND_SIM(name, ...)                                        \
  l.name = reinterpret_cast<decltype(l.name)>(dlsym(l.sim, #name));   \
  if (l.name == nullptr) l.missing.push_back(#name);
    TAVIN_SIM_FUNCTIONS(TAVIN_FIND_SIM)
#undef TAVIN_FIND_SIM
    return l;
  }();
  return library;
}

// Mirrors the "accounting" object of the simulator's snapshot; ReadAccounting fills it field by
// field.
struct Accounting {
  long long calls, outstandingRefs, overReleases, callsOnReleased, outstandingStrings,
      comInitDepth;
};

// Each call parses a fresh snapshot, so one taken earlier (such as "opened") stays fixed while the
// simulator changes.
json Snapshot() { return json::parse(Lib().TavinSim_Snapshot()); }

Accounting ReadAccounting() {
  // at() throws on a missing key, so an absent counter fails the test rather than reading as zero.
  const json a = Snapshot().at("accounting");
  return {a.at("calls").get<long long>(),           a.at("outstandingRefs").get<long long>(),
          a.at("overReleases").get<long long>(),    a.at("callsOnReleased").get<long long>(),
          a.at("outstandingStrings").get<long long>(), a.at("comInitDepth").get<long long>()};
}

// Searches endpoints by identifier first, then the parts of each adapter. With no match it adds a
// non-fatal failure and returns a shared null value, letting the test go on.
const json& Node(const json& card, const std::string& id) {
  for (const auto& e : card["endpoints"]) {
    if (e["id"] == id) return e;
  }
  for (const auto& adapter : card["adapters"]) {
    for (const auto& p : adapter["parts"]) {
      if (p["id"] == id) return p;
    }
  }
  static const json none;
  ADD_FAILURE() << "no node " << id;
  return none;
}

// Gives one level per channel of the named control, "volume" unless told otherwise.
std::vector<double> Levels(const std::string& id, const std::string& control = "volume") {
  return Node(Snapshot(), id)[control]["levels"].get<std::vector<double>>();
}

struct Endpoint {
  std::string name, id;
};

// What the listing reports, through the listing exports alone.
struct Listing {
  std::vector<Endpoint> playback, record;

  // rfind with position 0 only tests for a prefix; the first recording endpoint in listing order
  // whose name starts with namePrefix wins.
  const Endpoint& Record(const std::string& namePrefix) const {
    for (const Endpoint& e : record) {
      if (e.name.rfind(namePrefix, 0) == 0) return e;
    }
    static const Endpoint none;
    ADD_FAILURE() << "no recording endpoint named " << namePrefix;
    return none;
  }
};

Listing List() {
  const Library& l = Lib();
  Listing listing;
  // Starting at -1 means a failed count leaves its loop empty instead of reading garbage.
  int playCount = -1, recordCount = -1;
  EXPECT_EQ(l.GetNumberPlayDevices(&playCount), 0);
  EXPECT_EQ(l.GetNumberRecordDevices(&recordCount), 0);
  char name[1024], id[TAVIN_NAME_BUFFER_SIZE];
  for (int i = 0; i < playCount; ++i) {
    EXPECT_EQ(l.GetPlayBackDevice(static_cast<unsigned>(i), name, id), 0);
    listing.playback.push_back({name, id});
  }
  for (int i = 0; i < recordCount; ++i) {
    EXPECT_EQ(l.GetRecordDevice(static_cast<unsigned>(i), name, id), 0);
    listing.record.push_back({name, id});
  }
  // Copied before all three out-of-range probes, so the check below shows that none of them wrote
  // a name.
  std::strcpy(name, "untouched");
  EXPECT_EQ(l.GetPlayBackDevice(static_cast<unsigned>(playCount), name, id), -1);
  // Past the end, the record listing returns its count, including for index 0xFFFFFFFF, while
  // playback returns -1.
  EXPECT_EQ(l.GetRecordDevice(static_cast<unsigned>(recordCount), name, id), recordCount);
  EXPECT_EQ(l.GetRecordDevice(0xFFFFFFFFu, name, id), recordCount);
  EXPECT_STREQ(name, "untouched");
  return listing;
}

std::string Upper(std::string text) {
  // The cast to unsigned char keeps std::toupper away from negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

class HostSessionTest : public ::testing::Test {
 protected:
  // Both devices are closed before the default card is reloaded, so a test that ended with devices
  // open cannot carry them into this one.
  void SetUp() override {
    ASSERT_NE(Lib().sound, nullptr) << dlerror();
    ASSERT_NE(Lib().sim, nullptr) << dlerror();
    // The message is only evaluated when the assertion fails, that is when missing holds a name.
    ASSERT_TRUE(Lib().missing.empty()) << "missing: " << Lib().missing.front();
    Lib().CloseSoundCard(0);
    Lib().CloseVirtual_1();
    Lib().TavinSim_LoadDefault();
  }
  void TearDown() override {
    Lib().CloseSoundCard(0);
    Lib().CloseVirtual_1();
  }
};

TEST_F(HostSessionTest, EveryExportOfTheTableIsFoundByName) {
  EXPECT_EQ(Lib().exportsFound, kExportCount);
  // The library runs on the very simulator the host loaded, not on a copy of its own.
  EXPECT_EQ(dlsym(Lib().sound, "TavinSim_Snapshot"), dlsym(Lib().sim, "TavinSim_Snapshot"));
}

TEST_F(HostSessionTest, ListOpenUseEveryControlAndCloseWithRestore) {
  const Library& l = Lib();
  const Listing listing = List();
  ASSERT_EQ(listing.playback.size(), 2u);  // the disabled output is not listed
  ASSERT_EQ(listing.record.size(), 3u);
  const Endpoint& speakers = listing.playback[0];
  const Endpoint& headphones = listing.playback[1];
  const Endpoint& mic = listing.Record("Microphone (Reference");
  const Endpoint& line = listing.Record("Line In");
  const Endpoint& usb = listing.Record("Microphone (USB");
  EXPECT_EQ(speakers.name, "Speakers (Reference Audio)");

  // Identifiers in full, or any part of one in any letter case.
  const std::string lineText = Upper(line.id.substr(line.id.size() - 13));
  // Arguments go playback, microphone, line, but GetDeviceNames reports playback, line,
  // microphone. The line is found by its last 13 characters in upper case.
  ASSERT_EQ(l.OpenSoundCard(speakers.id.c_str(), mic.id.c_str(), lineText.c_str()), 0);
  char names[3][TAVIN_NAME_BUFFER_SIZE];
  l.GetDeviceNames(names[0], names[1], names[2]);
  EXPECT_EQ(std::string(names[0]), speakers.name);
  EXPECT_EQ(std::string(names[1]), line.name);
  EXPECT_EQ(std::string(names[2]), mic.name);

  int s = -1;
  // Volumes in percent.
  EXPECT_EQ(l.GetMasterVolume(&s), 10);  // -20 dB on a maximum of 0
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l.SetMasterVolume(40, &s), 40);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(l.GetMasterVolume(&s), 40, 1);
  // 40 % gives 20·log10(0.4) = -7.9588 dB on each channel.
  for (double level : Levels(speakers.id)) EXPECT_NEAR(level, -7.9588, 1e-3);
  EXPECT_EQ(l.SetLinePlayBack(50, &s), 50);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(l.GetLinePlayBack(&s), 50, 1);
  EXPECT_EQ(l.SetMicPlayBack(30, &s), 30);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(l.GetMicPlayBack(&s), 30, 1);
  EXPECT_EQ(l.SetMicRecordVolume(60, &s), 60);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(l.GetMicRecordVolume(&s), 60, 1);
  EXPECT_EQ(l.SetLineRecordVolume(0, &s), 0);
  EXPECT_EQ(s, 0);
  // 1 % is 20·log10(0.01) = -40 dB.
  EXPECT_EQ(l.GetLineRecordVolume(&s), 1) << "0 keeps the line input 40 dB below its maximum";
  // Switches.
  EXPECT_EQ(l.GetMasterMute(&s), 0);
  // Switch setters return 0 rather than the value set, and report their status through s.
  EXPECT_EQ(l.SetMasterMute(1, &s), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l.GetMasterMute(&s), 1);
  EXPECT_EQ(l.SetLinePlayBackMute(1, &s), 0);
  EXPECT_EQ(l.GetLinePlayBackMute(&s), 1);
  EXPECT_EQ(l.GetMicPlayBackMute(&s), 1);
  EXPECT_EQ(l.SetMicPlayBackMute(0, &s), 0);
  EXPECT_EQ(l.GetMicPlayBackMute(&s), 0);
  EXPECT_EQ(l.GetMicBoost(&s), 1);
  EXPECT_EQ(l.SetMicBoost(0, &s), 0);
  EXPECT_EQ(l.GetMicBoost(&s), 0);
  EXPECT_EQ(l.GetNoMonitor(&s), 0);
  EXPECT_EQ(l.SetNoMonitor(1, &s), 0);
  EXPECT_EQ(l.GetNoMonitor(&s), 1);
  EXPECT_EQ(s, 0);
  // Tone levels in decibels.
  double minimum = 0, maximum = 0, step = 0, level = 0;
  EXPECT_EQ(l.GetEQRange(&minimum, &maximum, &step), 0);
  EXPECT_EQ(minimum, -12.0);
  EXPECT_EQ(maximum, 12.0);
  EXPECT_EQ(step, 1.0);
  // 3.5 dB is read back as is, though the range reports a 1 dB step.
  EXPECT_EQ(l.SetBass(3.5, &s), 0);
  EXPECT_EQ(l.GetBass(&level, &s), 0);
  EXPECT_EQ(level, 3.5);
  EXPECT_EQ(l.SetTreble(-2.0, &s), 0);
  EXPECT_EQ(l.GetTreble(&level, &s), 0);
  EXPECT_EQ(level, -2.0);
  // Mid range returns 1 from both set and get while s stays 0, and the level is still stored.
  EXPECT_EQ(l.SetMidRange(1.5, &s), 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l.GetMidRange(&level, &s), 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(level, 1.5);
  // This microphone has a boost switch, so no boost level.
  EXPECT_EQ(l.GetMicSliderBoost(&s), 0);
  EXPECT_EQ(s, 1);

  // The virtual device: the headphones.
  ASSERT_EQ(l.OpenVirtual_1(headphones.id.c_str()), 0);
  // 31 % is 20·log10(0.31) ≈ -10.2 dB, the nearest whole percent to -10 dB.
  EXPECT_EQ(l.GetVirtualVolume(&s), 31);  // -10 dB
  EXPECT_EQ(l.SetVirtualVolume(80, &s), 80);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l.SetVirtualMute(1, &s), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l.GetVirtualMute(&s), 1);

  // Opened anew with the USB microphone: its boost level in whole decibels.
  ASSERT_EQ(l.OpenSoundCard(speakers.id.c_str(), usb.id.c_str(), line.id.c_str()), 0);
  const json opened = Snapshot();
  EXPECT_EQ(l.GetMicSliderBoost(&s), 20);
  EXPECT_EQ(s, 0);
  int details[3] = {0, 0, 0};
  // Boost range in decibels: minimum 0, maximum 30, step 10.
  EXPECT_EQ(l.GetMicSliderDetails(&s, &details[0], &details[1], &details[2]), 0);
  EXPECT_EQ(details[0], 0);
  EXPECT_EQ(details[1], 30);
  EXPECT_EQ(details[2], 10);
  EXPECT_EQ(l.SetMicSliderBoost(10, &s), 0);
  EXPECT_EQ(l.GetMicSliderBoost(&s), 10);
  // With a boost level but no switch, GetMicBoost answers 0 with status 1.
  EXPECT_EQ(l.GetMicBoost(&s), 0);
  EXPECT_EQ(s, 1);

  // Change what this open found, then close with restore: the values it found come back.
  l.SetMasterVolume(90, &s);
  l.SetMasterMute(0, &s);
  l.SetBass(-6.0, &s);
  l.SetLinePlayBackMute(0, &s);
  l.SetNoMonitor(0, &s);
  EXPECT_EQ(l.CloseSoundCard(1), 0);
  const json closed = Snapshot();
  // The 40 % found at the second open comes back within 0.25 dB, because it is restored as a whole
  // percent.
  for (double v : Levels(speakers.id)) EXPECT_NEAR(v, -7.9588, 0.25) << "quantised to 1 %";
  EXPECT_EQ(Node(closed, speakers.id)["volume"]["mute"], Node(opened, speakers.id)["volume"]["mute"]);
  EXPECT_EQ(Node(closed, "tone")["bass"], Node(opened, "tone")["bass"]);
  EXPECT_EQ(Node(closed, "line-mute")["mute"], Node(opened, "line-mute")["mute"]);
  EXPECT_EQ(Node(closed, "line-switch")["agc"], Node(opened, "line-switch")["agc"]);
  // The boost was set to 10 after the open; restore brings back the 20 the open found.
  EXPECT_EQ(Node(closed, "usb-boost")["volume"], Node(opened, "usb-boost")["volume"]);
  // With the card closed, getters return 0 and report status 3 in s.
  EXPECT_EQ(l.GetMasterVolume(&s), 0);
  EXPECT_EQ(s, 3);

  // The virtual device outlives the sound card until its own close.
  EXPECT_EQ(l.GetVirtualMute(&s), 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l.CloseVirtual_1(), 0);
  // Once the virtual device is closed, its getter returns 0 with status 1.
  EXPECT_EQ(l.GetVirtualVolume(&s), 0);
  EXPECT_EQ(s, 1);

  // Every reference, string and COM initialisation the session took must have been given back,
  // with no release too many or call on a released object.
  const Accounting a = ReadAccounting();
  EXPECT_EQ(a.outstandingRefs, 0);
  EXPECT_EQ(a.outstandingStrings, 0);
  EXPECT_EQ(a.comInitDepth, 0);
  EXPECT_EQ(a.overReleases, 0);
  EXPECT_EQ(a.callsOnReleased, 0);
}

TEST_F(HostSessionTest, DefaultDevicesSessionBalances) {
  const Library& l = Lib();
  EXPECT_EQ(l.OpenDefaultDevices(), 0);
  // Prefilled with "-" so that a name GetDeviceNames does not write shows through.
  char names[3][TAVIN_NAME_BUFFER_SIZE] = {"-", "-", "-"};
  l.GetDeviceNames(names[0], names[1], names[2]);
  EXPECT_STREQ(names[0], "Speakers (Reference Audio)");
  EXPECT_STREQ(names[1], "-") << "the default capture endpoint is a microphone";
  EXPECT_STREQ(names[2], "Microphone (Reference Audio)");
  int s = -1;
  EXPECT_EQ(l.SetMicRecordVolume(100, &s), 100);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l.CloseSoundCard(1), 0);
  // Saved 0 dB on a maximum of +12 comes back as 25 %, 0.04 dB lower.
  const std::string micId = List().Record("Microphone (Reference").id;
  // 25 % on a +12 dB maximum is 12 + 20·log10(0.25) = 12 - 12.0412 = -0.0412 dB.
  for (double v : Levels(micId)) EXPECT_NEAR(v, -0.0412, 1e-3);
  const Accounting a = ReadAccounting();
  EXPECT_EQ(a.outstandingRefs, 0);
  EXPECT_EQ(a.outstandingStrings, 0);
  EXPECT_EQ(a.comInitDepth, 0);
  EXPECT_EQ(a.overReleases, 0);
  EXPECT_EQ(a.callsOnReleased, 0);
}

}  // namespace
