// The library's exports driven by arbitrary input. The first bytes describe a card (endpoints,
// adapters, parts, links that may loop, controls, failure keys), the rest a sequence of export
// calls: opens by texts cut from the card's identifiers or made of arbitrary bytes, every
// getter and setter with arbitrary values, the virtual device, closes with and without
// restore, reloads of the card under the library's feet and injected failures of the n-th
// platform call. Every result and status must be one the interface allows, and after the
// final closes nothing may be left outstanding: any violation aborts, so that the fuzzer
// reports it with the input.
#include <nlohmann/json.hpp>
#include <tavinsim.h>
#include <tavinsound.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "accessor_table.h"
#include "accounting.h"
#include "state/sound_card_state.h"

namespace {

using tavinsupport::Accounting;
using tavinsupport::Describe;
using tavinsupport::ReadAccounting;

[[noreturn]] void Violation(const std::string& what) {
  std::fprintf(stderr, "fuzz_interface: %s\n", what.c_str());
  std::abort();
}

void Expect(bool holds, const std::string& what) {
  if (!holds) Violation(what);
}

// Reads the input front to back; past its end every read gives zeros.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  unsigned Below(unsigned bound) { return bound == 0 ? 0 : Byte() % bound; }
  bool Flag() { return (Byte() & 1) != 0; }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  int Int() {
    // Mostly the values hosts pass, sometimes anything at all.
    switch (Below(8)) {
      case 0:
        return static_cast<int>(U32());
      case 1:
        return static_cast<int>(Byte()) - 128;
      default:
        return static_cast<int>(Below(102));
    }
  }
  double Double() {
    switch (Below(6)) {
      case 0: {
        std::uint64_t bits = (static_cast<std::uint64_t>(U32()) << 32) | U32();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;  // NaN, infinities and denormals included
      }
      case 1:
        return std::numeric_limits<double>::quiet_NaN();
      default:
        return static_cast<double>(static_cast<int>(Byte()) - 128) / 4.0;
    }
  }
  std::string Bytes(unsigned maxLength) {
    const unsigned length = Below(maxLength + 1);
    std::string text;
    for (unsigned i = 0; i < length; ++i) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// ---- The card -------------------------------------------------------------------------------
// The card is written as JSON text directly: building it through a JSON library costs more
// than the calls it sets up.

// A JSON string. Bytes above 0x7F stand for the Latin-1 characters of the same value, so that
// arbitrary bytes make valid text that still reaches the code page conversions.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (c >= 0x80) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Joins "key": value members or array items.
class Members {
 public:
  Members& Add(const std::string& key, const std::string& value) {
    return Item(Quoted(key) + ":" + value);
  }
  Members& Item(const std::string& value) {
    if (!text_.empty()) text_ += ',';
    text_ += value;
    return *this;
  }
  std::string Object() const { return "{" + text_ + "}"; }
  std::string Array() const { return "[" + text_ + "]"; }

 private:
  std::string text_;
};

// Words that the scans look for, and some they do not.
const char* const kWords[] = {"Line", "Mic",     "Microphone", "Boost", "+20 dB", "AGC",
                              "Green", "Pink",   "Sum",        "Tone",  "Speaker", "Out",
                              "In",    "Volume", "Mute",       "Capture", "LINE",  "mIc",
                              "Rear",  "Front",  "Wave",       "Loudness"};
constexpr unsigned kWordCount = sizeof kWords / sizeof kWords[0];

// `longAllowed`: the name may be longer than a host's 255-byte buffer (endpoint names, which
// reach the hosts' buffers; part names only reach the keyword tests).
std::string Name(Input& in, bool longAllowed = false) {
  if (in.Below(16) == 0) return in.Bytes(40);  // arbitrary bytes
  std::string name;
  const unsigned words = 1 + in.Below(3);
  for (unsigned i = 0; i < words; ++i) {
    if (i > 0) name += ' ';
    name += kWords[in.Below(kWordCount)];
  }
  if (longAllowed && in.Below(32) == 0) name.append(200 + in.Below(100), 'x');
  return name;
}

// A name, or nothing when the name is null (GetName fails / the property is absent).
std::optional<std::string> NameOrNull(Input& in, bool longAllowed = false) {
  if (in.Below(12) == 0) return std::nullopt;
  return Name(in, longAllowed);
}

std::string NameJson(const std::optional<std::string>& name) {
  return name ? Quoted(*name) : "null";
}

std::string Switch(Input& in) {
  switch (in.Below(6)) {
    case 0:
      return std::to_string(static_cast<std::int32_t>(in.U32()));
    case 1:
    case 2:
      return "true";
    default:
      return "false";
  }
}

std::string Levels(Input& in, const std::string& extra = {}) {
  static const double kRanges[][3] = {
      {-65.25, 0, 0.75}, {-34.5, 12, 1.5}, {-12, 12, 1}, {0, 30, 10}, {0, 0, 0}, {-96, 0, 0.5}};
  const auto& r = kRanges[in.Below(6)];
  Members levels;
  const unsigned channels = in.Below(4);  // 0 channels is allowed
  for (unsigned i = 0; i < channels; ++i) {
    levels.Item(Number(r[0] + (r[1] - r[0]) * in.Below(9) / 8.0));
  }
  Members block;
  block.Add("min", Number(r[0])).Add("max", Number(r[1])).Add("step", Number(r[2]));
  block.Add("levels", levels.Array());
  if (!extra.empty()) block.Item(extra);
  return block.Object();
}

// A result that a failing call answers: anything but S_OK, which would mean the call did its
// work (the platform never answers S_OK with its outputs unwritten).
std::uint32_t FailureResult(Input& in) {
  static const std::uint32_t kResults[] = {0x80004005u, 0x80070490u, 0x80004002u, 0x80070057u,
                                           0x80070001u, 0x88890004u, 0x8007000Eu, 0x00000001u};
  const std::uint32_t hr = in.Below(4) == 0 ? in.U32() : kResults[in.Below(8)];
  return hr == 0 ? 0x80004005u : hr;
}

const std::vector<const char*> kTopKeys = {
    "CoCreateInstance", "PropVariantToBSTR", "EnumAudioEndpoints", "GetDefaultAudioEndpoint",
    "GetDevice",        "GetCount",          "Item",               "Item@1",
    "CoInitialize",     "MultiByteToWideChar"};
const std::vector<const char*> kEndpointKeys = {
    "Activate",          "Activate:IAudioEndpointVolume", "Activate:IDeviceTopology",
    "OpenPropertyStore", "GetId",                         "GetValue",
    "GetConnector",      "GetConnectedTo",                "GetChannelCount",
    "GetVolumeRange",    "GetMasterVolumeLevel",          "SetMasterVolumeLevel",
    "GetChannelVolumeLevel@0", "SetChannelVolumeLevel@1", "GetMute",
    "SetMute",           "QueryInterface:IPart"};
const std::vector<const char*> kPartKeys = {
    "GetName",          "EnumPartsIncoming",     "EnumPartsOutgoing",
    "GetTopologyObject", "Activate",             "Activate:IAudioVolumeLevel",
    "Activate:IAudioMute", "Activate:IAudioAutoGainControl", "Activate:IAudioBass",
    "GetCount",         "GetPart@0",             "GetPart",
    "GetLevel@0",       "SetLevel@1",            "SetLevel",
    "GetLevelRange",    "GetChannelCount",       "IAudioBass.GetLevel",
    "IAudioVolumeLevel.SetLevel", "GetMute",     "SetMute",
    "GetEnabled",       "SetEnabled",            "QueryInterface:IPart"};
const std::vector<const char*> kConnectorKeys = {"GetName", "EnumPartsOutgoing",
                                                 "GetConnectedTo", "QueryInterface:IPart",
                                                 "GetTopologyObject", "Activate"};
const std::vector<const char*> kAdapterKeys = {"GetConnectorCount", "GetConnector",
                                               "GetConnector@1"};

// Writes the card from the input, with its failure keys or without them: both read the same
// bytes, so the two cards differ in their failure keys alone.
class CardWriter {
 public:
  explicit CardWriter(bool withFailures) : withFailures_(withFailures) {}

  std::string Write(Input& in, std::vector<std::string>* texts) {
    static const unsigned kCodePages[] = {1252, 28591, 65001};
    Members card;
    card.Add("codepage", std::to_string(kCodePages[in.Below(3)]));
    std::vector<std::string> connectorIds;
    Members adapters;
    const unsigned adapterCount = 1 + in.Below(2);
    for (unsigned a = 0; a < adapterCount; ++a) {
      adapters.Item(Adapter(in, a, &connectorIds));
    }

    Members endpoints;
    bool defaultTaken[2] = {false, false};
    const unsigned endpointCount = 1 + in.Below(6);
    for (unsigned e = 0; e < endpointCount; ++e) {
      const bool render = in.Flag();
      std::string id = std::string("{0.0.") + (render ? "0" : "1") + ".00000000}.{e" +
                       std::to_string(e) + "-" + kWords[in.Below(kWordCount)] + "}";
      if (in.Below(16) == 0) id.append(250 + in.Below(20), 'z');  // longer than a host buffer
      const std::optional<std::string> name = NameOrNull(in, true);
      Members endpoint;
      endpoint.Add("id", Quoted(id)).Add("name", NameJson(name));
      endpoint.Add("flow", render ? "\"render\"" : "\"capture\"");
      static const char* const kStates[] = {"active",     "active",   "active",
                                            "disabled",   "notpresent", "unplugged"};
      endpoint.Add("state", Quoted(kStates[in.Below(6)]));
      if (!defaultTaken[render] && in.Flag()) {
        endpoint.Add("default", "true");
        defaultTaken[render] = true;
      }
      if (in.Below(6) != 0) {
        const std::string mute = in.Flag() ? "\"mute\":" + Switch(in) : std::string();
        endpoint.Add("volume", Levels(in, mute));
      }
      if (in.Below(6) != 0) {
        endpoint.Add("connector", Quoted(connectorIds[in.Below(connectorIds.size())]));
      }
      if (in.Below(10) == 0) endpoint.Add("topology", "false");
      if (in.Below(8) == 0) AddFailures(in, kEndpointKeys, endpoint);
      endpoints.Item(endpoint.Object());
      if (texts != nullptr) {
        texts->push_back(id);
        if (name) texts->push_back(*name);
      }
    }
    card.Add("endpoints", endpoints.Array());
    card.Add("adapters", adapters.Array());
    if (in.Below(10) == 0) AddFailures(in, kTopKeys, card);
    return card.Object();
  }

 private:
  std::string Adapter(Input& in, unsigned a, std::vector<std::string>* connectorIds) {
    const std::string prefix = "a" + std::to_string(a) + "-";
    Members connectors;
    Members parts;
    std::vector<std::string> ids;
    const unsigned connectorCount = 1 + in.Below(6);
    for (unsigned c = 0; c < connectorCount; ++c) {
      const std::string id = prefix + "c" + std::to_string(c);
      connectors.Item(Node(in, id, kConnectorKeys));
      ids.push_back(id);
      connectorIds->push_back(id);
    }
    const unsigned partCount = in.Below(13);
    for (unsigned p = 0; p < partCount; ++p) {
      const std::string id = prefix + "p" + std::to_string(p);
      parts.Item(Node(in, id, kPartKeys));
      ids.push_back(id);
    }
    Members links;
    // Every input of a junction is searched within the walk bound on its own, so an open
    // costs up to inputs x bound steps: a few links more than nodes keep inputs cheap while
    // still making loops and repeated links.
    const unsigned linkCount = in.Below(ids.size() + 5);
    for (unsigned l = 0; l < linkCount; ++l) {  // loops and repeated links included
      const std::string& from = ids[in.Below(ids.size())];
      const std::string& to = ids[in.Below(ids.size())];
      links.Item("[" + Quoted(from) + "," + Quoted(to) + "]");
    }
    Members adapter;
    adapter.Add("name", Quoted(Name(in)));
    adapter.Add("connectors", connectors.Array()).Add("parts", parts.Array());
    adapter.Add("links", links.Array());
    if (in.Below(8) == 0) AddFailures(in, kAdapterKeys, adapter);
    return adapter.Object();
  }

  std::string Node(Input& in, const std::string& id, const std::vector<const char*>& keys) {
    Members node;
    node.Add("id", Quoted(id)).Add("name", NameJson(NameOrNull(in)));
    const unsigned controls = in.Byte();
    if (controls & 0x01) node.Add("volume", Levels(in));
    if (controls & 0x02) node.Add("bass", Levels(in));
    if (controls & 0x04) node.Add("treble", Levels(in));
    if (controls & 0x08) node.Add("midrange", Levels(in));
    if (controls & 0x10) node.Add("mute", Switch(in));
    if (controls & 0x20) node.Add("agc", Switch(in));
    if (controls & 0x40) node.Add("loudness", Switch(in));
    if (in.Below(8) == 0) AddFailures(in, keys, node);
    return node.Object();
  }

  // A fail map from calls that its place answers. The bytes are read either way.
  void AddFailures(Input& in, const std::vector<const char*>& keys, Members& place) {
    Members map;
    std::vector<const char*> used;
    const unsigned count = 1 + in.Below(3);
    for (unsigned i = 0; i < count; ++i) {
      const char* key = keys[in.Below(keys.size())];
      char hr[16];
      std::snprintf(hr, sizeof hr, "\"0x%08X\"", FailureResult(in));
      if (std::find(used.begin(), used.end(), key) != used.end()) continue;
      used.push_back(key);
      map.Add(key, hr);
    }
    if (withFailures_) place.Add("fail", map.Object());
  }

  bool withFailures_;
};

// ---- The calls ------------------------------------------------------------------------------

// The identifiers and names of the reference card's endpoints, to cut open texts from.
const std::vector<std::string>& ReferenceTexts() {
  static const std::vector<std::string> texts = [] {
    TavinSim_LoadDefault();
    std::vector<std::string> found;
    const nlohmann::json snapshot = nlohmann::json::parse(TavinSim_Snapshot());
    for (const auto& endpoint : snapshot.at("endpoints")) {
      found.push_back(endpoint.at("id").get<std::string>());
      if (endpoint.at("name").is_string()) found.push_back(endpoint.at("name").get<std::string>());
    }
    return found;
  }();
  return texts;
}

// An open text: empty, a piece of one of the card's identifiers or names, or arbitrary bytes.
std::string Text(Input& in, const std::vector<std::string>& texts) {
  switch (in.Below(5)) {
    case 0:
      return {};
    case 1:
      return in.Bytes(300);
    default: {
      const std::string& source = texts[in.Below(texts.size())];
      const std::size_t start = in.Below(source.size() + 1);
      const std::size_t length = in.Below(source.size() - start + 1);
      return source.substr(start, length);
    }
  }
}

constexpr int kSentinel = 0x5A5A5A5A;

// One accessor from the table, with arguments from the input: every result, status and
// output must be one the interface allows.
void CallAccessor(Input& in) {
  const auto accessors = tavinsupport::AllAccessors();
  const tavinsupport::Accessor& a = accessors[in.Below(accessors.size())];
  tavinsupport::Arguments arguments;
  switch (a.takes) {
    case tavinsupport::Takes::kNothing:
      break;
    case tavinsupport::Takes::kWhole:
      arguments.whole = in.Int();
      break;
    case tavinsupport::Takes::kLevel:
      arguments.level = in.Double();
      break;
  }
  const std::string why =
      tavinsupport::Disallowed(a, arguments, tavinsupport::Call(a, arguments));
  if (!why.empty()) Violation(why);
}

// A name buffer as a host passes it: 255 bytes, here with a guard after them.
struct NameBuffer {
  char bytes[TAVIN_NAME_BUFFER_SIZE + 64];
  NameBuffer() { std::memset(bytes, 0x7F, sizeof bytes); }
  bool Untouched() const {
    for (char c : bytes) {
      if (c != 0x7F) return false;
    }
    return true;
  }
  bool TerminatedWithin(std::size_t size) const { return std::memchr(bytes, 0, size) != nullptr; }
};

void CallListing(Input& in) {
  const bool render = in.Flag();
  switch (in.Below(2)) {
    case 0: {
      int count = kSentinel;
      const int result = render ? GetNumberPlayDevices(&count) : GetNumberRecordDevices(&count);
      Expect(result == 0 || result == 1, "GetNumber*Devices: result " + std::to_string(result));
      Expect(result == 1 ? count == kSentinel : count >= 0, "GetNumber*Devices: count");
      return;
    }
    default: {
      const unsigned index = in.Below(4) == 0 ? in.U32() : in.Below(8);
      // The friendly name is written whole: the caller's buffer must hold it (names here
      // are short enough for 4 KB).
      static char name[4096];
      NameBuffer id;
      std::memset(name, 0x7F, sizeof name);
      const int result = render ? GetPlayBackDevice(index, name, id.bytes)
                                : GetRecordDevice(index, name, id.bytes);
      if (result == 0) {
        Expect(std::memchr(name, 0, sizeof name) != nullptr, "Get*Device: name unterminated");
        Expect(id.TerminatedWithin(TAVIN_NAME_BUFFER_SIZE), "Get*Device: identifier overflows");
      } else {
        Expect(render ? result == -1 : (result == -1 || result >= 1),
               "Get*Device: result " + std::to_string(result));
      }
      return;
    }
  }
}

void CallGetDeviceNames() {
  NameBuffer playback, line, mic;
  GetDeviceNames(playback.bytes, line.bytes, mic.bytes);
  for (const NameBuffer* b : {&playback, &line, &mic}) {
    Expect(b->Untouched() || b->TerminatedWithin(TAVIN_NAME_BUFFER_SIZE),
           "GetDeviceNames: a name overflows its buffer");
  }
}

}  // namespace

// Calls per input: enough for an open, a failure, a reload and a close to meet in any order.
constexpr unsigned kMaxCalls = 32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CloseSoundCard(0);
  CloseVirtual_1();

  Input in(data, size);
  // A quarter of the inputs run on the built-in reference card, the rest on a card made from
  // the input.
  const bool reference = in.Below(4) == 0;
  std::vector<std::string> generatedTexts;
  std::string loadedText;
  if (reference) {
    TavinSim_LoadDefault();
  } else {
    // Some failure keys do not fit their place; then the card goes without them. The card
    // itself must load.
    Input again = in;
    loadedText = CardWriter(true).Write(in, &generatedTexts);
    if (TavinSim_Load(loadedText.c_str()) != 0) {
      loadedText = CardWriter(false).Write(again, nullptr);
      if (TavinSim_Load(loadedText.c_str()) != 0) {
        Violation("a valid card was refused: " + std::string(TavinSim_LastError()) + "\n" +
                  loadedText);
      }
    }
  }
  const std::vector<std::string>& texts = reference ? ReferenceTexts() : generatedTexts;

  for (unsigned step = 0; step < kMaxCalls && !in.empty(); ++step) {
    switch (in.Below(16)) {
      case 0: {
        const std::string a = Text(in, texts), b = Text(in, texts),
                          c = Text(in, texts);
        const int result = OpenSoundCard(a.c_str(), b.c_str(), c.c_str());
        Expect(result >= 0 && result <= 7, "OpenSoundCard: result " + std::to_string(result));
        break;
      }
      case 1: {
        const int result = OpenDefaultDevices();
        Expect(result == 0 || result == 1, "OpenDefaultDevices: result " + std::to_string(result));
        break;
      }
      case 2: {
        const int restore = in.Int();
        Expect(CloseSoundCard(restore) == 0, "CloseSoundCard: result not 0");
        Expect(!tavin::card.deviceOpen, "CloseSoundCard: the device is still open");
        break;
      }
      case 3: {
        const std::string text = Text(in, texts);
        const int result = OpenVirtual_1(text.c_str());
        Expect(result == 0 || result == 1, "OpenVirtual_1: result " + std::to_string(result));
        break;
      }
      case 4:
        Expect(CloseVirtual_1() == 0, "CloseVirtual_1: result not 0");
        break;
      case 5: {
        const unsigned n = 1 + in.Below(64);
        TavinSim_FailNthCall(n, static_cast<int>(FailureResult(in)));
        break;
      }
      case 6:
        CallGetDeviceNames();
        break;
      case 7:
        CallListing(in);
        break;
      case 8:
        // The card is replaced under the library's feet, as when a device goes away: what the
        // library holds now answers AUDCLNT_E_DEVICE_INVALIDATED and must still be released.
        if (in.Below(4) == 0) {
          if (reference) {
            TavinSim_LoadDefault();
          } else {
            TavinSim_Load(loadedText.c_str());
          }
        }
        break;
      default:
        CallAccessor(in);
        break;
    }
  }

  // While something is open, every outstanding reference is one a slot holds and the only
  // outstanding string is the identifier a lookup left.
  const Accounting open = ReadAccounting();
  if (!open.ok) Violation(Describe(open) + "\n" + TavinSim_Snapshot());
  Expect(open.outstandingRefs == tavinsupport::FilledSlots(),
         "references held outside the record's slots: " + Describe(open) + ", filled slots " +
             std::to_string(tavinsupport::FilledSlots()));
  Expect(open.outstandingStrings == (tavin::card.foundDeviceId ? 1 : 0),
         "strings left outstanding while open: " + Describe(open));

  CloseSoundCard(in.Flag() ? 1 : 0);
  CloseVirtual_1();
  TavinSim_FailNthCall(0, 0);
  const Accounting closed = ReadAccounting();
  Expect(closed.ok && closed.outstandingRefs == 0 && closed.outstandingStrings == 0 &&
             closed.comInitDepth == 0 && closed.overReleases == 0 &&
             closed.callsOnReleased == 0,
         "the accounting does not balance after the final closes: " + Describe(closed));
  return 0;
}
