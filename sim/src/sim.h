// The simulated sound system's insides: the process-wide runtime (accounting, counted calls,
// failure injection), the card model, and the COM objects that answer the platform calls.
//
// Ownership: a Card owns every object it hands out. Cards are never freed while a caller could
// still hold one of their objects: a replaced card is marked retired and kept on a chain that
// starts at the runtime (a card none of whose objects was ever handed out is freed at once).
// The simulator is single-threaded: callers serialise their calls.
#pragma once

#include <tavinsim_platform.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavinsim {

constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x800401F0u);  // CO_E_NOTINITIALIZED
constexpr HRESULT kBadVarType = static_cast<HRESULT>(0x80020008u);      // DISP_E_BADVARTYPE
constexpr std::uint32_t kNoArg = 0xFFFFFFFFu;
constexpr std::size_t kMaxChannels = 1024;
constexpr int kMaxNesting = 128;

// ---- Interfaces and methods, as named in fail keys ------------------------------------------

enum class Itf : std::uint8_t {
  IUnknown,
  IMMDeviceEnumerator,
  IMMDeviceCollection,
  IMMDevice,
  IPropertyStore,
  IDeviceTopology,
  IConnector,
  IPart,
  IPartsList,
  IAudioEndpointVolume,
  IPerChannelDbLevel,
  IAudioVolumeLevel,
  IAudioBass,
  IAudioTreble,
  IAudioMidrange,
  IAudioMute,
  IAudioAutoGainControl,
  IAudioLoudness,
  System,  // CoCreateInstance and the other system routines: not an interface, never named
           // in a key
  Count
};
constexpr int kInterfaceCount = static_cast<int>(Itf::System);

const char* InterfaceName(Itf itf);
// The interface an identifier names, or Itf::Count for one the simulator does not know.
Itf InterfaceOf(REFIID iid);
const IID& IidOf(Itf itf);

// What a method's first argument is, for the "@N" and ":Interface" key suffixes.
enum class ArgKind : std::uint8_t { None, Index, Iid };

// Where a fail map sits; a key must name a method reachable from there.
enum Scope : std::uint8_t {
  kScopeTop = 1,
  kScopeEndpoint = 2,
  kScopePart = 4,
  kScopeConnector = 8,
  kScopeAdapter = 16,
};

#define TAVINSIM_METHODS(X)                                             \
  X(QueryInterface, IUnknown, QueryInterface, Iid)                      \
  X(CoCreateInstance, System, CoCreateInstance, None)                   \
  X(PropVariantToBSTR, System, PropVariantToBSTR, None)                 \
  X(CoInitialize, System, CoInitialize, None)                           \
  X(MultiByteToWideChar, System, MultiByteToWideChar, None)             \
  X(EnumAudioEndpoints, IMMDeviceEnumerator, EnumAudioEndpoints, None)  \
  X(GetDefaultAudioEndpoint, IMMDeviceEnumerator, GetDefaultAudioEndpoint, None) \
  X(GetDevice, IMMDeviceEnumerator, GetDevice, None)                    \
  X(CollectionGetCount, IMMDeviceCollection, GetCount, None)            \
  X(CollectionItem, IMMDeviceCollection, Item, Index)                   \
  X(DeviceActivate, IMMDevice, Activate, Iid)                           \
  X(DeviceOpenPropertyStore, IMMDevice, OpenPropertyStore, None)        \
  X(DeviceGetId, IMMDevice, GetId, None)                                \
  X(StoreGetValue, IPropertyStore, GetValue, None)                      \
  X(TopologyGetConnectorCount, IDeviceTopology, GetConnectorCount, None) \
  X(TopologyGetConnector, IDeviceTopology, GetConnector, Index)         \
  X(ConnectorGetConnectedTo, IConnector, GetConnectedTo, None)          \
  X(PartGetName, IPart, GetName, None)                                  \
  X(PartEnumPartsIncoming, IPart, EnumPartsIncoming, None)              \
  X(PartEnumPartsOutgoing, IPart, EnumPartsOutgoing, None)              \
  X(PartGetTopologyObject, IPart, GetTopologyObject, None)              \
  X(PartActivate, IPart, Activate, Iid)                                 \
  X(ListGetCount, IPartsList, GetCount, None)                           \
  X(ListGetPart, IPartsList, GetPart, Index)                            \
  X(EvGetChannelCount, IAudioEndpointVolume, GetChannelCount, None)     \
  X(EvSetMasterVolumeLevel, IAudioEndpointVolume, SetMasterVolumeLevel, None) \
  X(EvGetMasterVolumeLevel, IAudioEndpointVolume, GetMasterVolumeLevel, None) \
  X(EvSetChannelVolumeLevel, IAudioEndpointVolume, SetChannelVolumeLevel, Index) \
  X(EvGetChannelVolumeLevel, IAudioEndpointVolume, GetChannelVolumeLevel, Index) \
  X(EvSetMute, IAudioEndpointVolume, SetMute, None)                     \
  X(EvGetMute, IAudioEndpointVolume, GetMute, None)                     \
  X(EvGetVolumeRange, IAudioEndpointVolume, GetVolumeRange, None)       \
  X(VolumeGetChannelCount, IAudioVolumeLevel, GetChannelCount, None)    \
  X(VolumeGetLevelRange, IAudioVolumeLevel, GetLevelRange, Index)       \
  X(VolumeGetLevel, IAudioVolumeLevel, GetLevel, Index)                 \
  X(VolumeSetLevel, IAudioVolumeLevel, SetLevel, Index)                 \
  X(BassGetChannelCount, IAudioBass, GetChannelCount, None)             \
  X(BassGetLevelRange, IAudioBass, GetLevelRange, Index)                \
  X(BassGetLevel, IAudioBass, GetLevel, Index)                          \
  X(BassSetLevel, IAudioBass, SetLevel, Index)                          \
  X(TrebleGetChannelCount, IAudioTreble, GetChannelCount, None)         \
  X(TrebleGetLevelRange, IAudioTreble, GetLevelRange, Index)            \
  X(TrebleGetLevel, IAudioTreble, GetLevel, Index)                      \
  X(TrebleSetLevel, IAudioTreble, SetLevel, Index)                      \
  X(MidrangeGetChannelCount, IAudioMidrange, GetChannelCount, None)     \
  X(MidrangeGetLevelRange, IAudioMidrange, GetLevelRange, Index)        \
  X(MidrangeGetLevel, IAudioMidrange, GetLevel, Index)                  \
  X(MidrangeSetLevel, IAudioMidrange, SetLevel, Index)                  \
  X(MuteSetMute, IAudioMute, SetMute, None)                             \
  X(MuteGetMute, IAudioMute, GetMute, None)                             \
  X(AgcGetEnabled, IAudioAutoGainControl, GetEnabled, None)             \
  X(AgcSetEnabled, IAudioAutoGainControl, SetEnabled, None)             \
  X(LoudnessGetEnabled, IAudioLoudness, GetEnabled, None)               \
  X(LoudnessSetEnabled, IAudioLoudness, SetEnabled, None)

enum Method : std::uint8_t {
#define TAVINSIM_METHOD_ENUM(id, itf, name, arg) k##id,
  TAVINSIM_METHODS(TAVINSIM_METHOD_ENUM)
#undef TAVINSIM_METHOD_ENUM
      kMethodCount
};

// The four per-channel level controls share one class; their methods are laid out alike.
enum LevelKind : std::uint8_t { kVolume, kBass, kTreble, kMidrange, kLevelKindCount };
constexpr Method LevelMethod(LevelKind kind, int offset) {
  return static_cast<Method>(kVolumeGetChannelCount + 4 * kind + offset);
}

// ---- Failure rules --------------------------------------------------------------------------

// What one method of one object answers instead of working. Rules for one argument
// ("@N", ":Interface") win over the rule for every call.
struct Rule {
  bool any = false;
  bool hasAll = false;
  HRESULT all = 0;
  std::vector<std::pair<std::uint32_t, HRESULT>> byArg;
};

// The rules of one fail map, compiled at load: one entry per method.
struct FailTable {
  std::array<Rule, kMethodCount> rules;

  bool Check(Method m, std::uint32_t arg, HRESULT* hr) const {
    const Rule& r = rules[m];
    if (!r.any) return false;
    for (const auto& [a, h] : r.byArg) {
      if (a == arg) {
        *hr = h;
        return true;
      }
    }
    if (r.hasAll) {
      *hr = r.all;
      return true;
    }
    return false;
  }
};

// A fail map as written (for the snapshot) and its compiled form (null when empty).
struct FailMap {
  std::vector<std::pair<std::string, HRESULT>> entries;
  std::unique_ptr<FailTable> table;
};

// One key of a fail map, understood: the methods it names and the argument it is limited to.
struct FailKey {
  std::vector<Method> methods;
  bool prefixed = false;  // named with its interface ("IAudioBass.GetLevel")
  bool hasArg = false;    // "@N" or ":Interface"
  std::uint32_t arg = kNoArg;
};

// Reads a fail key as written in a map at `scope`. Returns "" or why the key is refused.
std::string ParseFailKey(const std::string& key, Scope scope, FailKey* out);
// Adds a key's rule to a table. Keys without an interface go in before keys with one, so that
// the more precise key wins where both name the same call.
void ApplyFailKey(FailTable& table, const FailKey& key, HRESULT hr);

// ---- The runtime ----------------------------------------------------------------------------

struct Card;

struct Accounting {
  std::uint64_t calls;
  std::int64_t outstandingRefs;
  std::uint64_t overReleases;
  std::uint64_t callsOnReleased;
  std::int64_t outstandingStrings;
  std::int64_t comInitDepth;
};

struct Runtime {
  Card* current;     // null until the first use, which loads the reference card
  Card* retired;     // replaced cards whose objects may still be held, newest first
  std::uint64_t failAt;  // the value of accounting.calls whose call fails; 0: none pending
  HRESULT failHr;
  Accounting acc;
  char* lastError;   // malloc'd, "" when the last load was accepted
  char* text;        // the string most recently returned by Snapshot/LastError
};

extern constinit Runtime g_rt;

Card& CurrentCard();

// The state every handed-out object carries.
struct Object {
  Card* card = nullptr;
  const FailTable* fail = nullptr;
  std::uint32_t handed = 0;  // references handed out and not yet released
};

// ---- Messages -----------------------------------------------------------------------------

// Load errors are one line each, so texts taken from the card or the caller are shown with their
// control characters escaped. Quote: always in double quotes, with \u00XX for control
// characters and backslashes before quotes and backslashes. TextForMessage: the text as it
// stands unless it holds a control character, then quoted.
std::string Quote(const std::string& text);
std::string TextForMessage(const std::string& text);

// ---- Strings --------------------------------------------------------------------------------

// Task memory holding a copy of `text` with a terminator. `counted` strings are part of
// accounting.outstandingStrings until CoTaskMemFree. Null when memory runs out.
LPWSTR AllocTaskString(const std::u16string& text, bool counted);
BSTR AllocBstr(const WCHAR* text, std::size_t length);

std::u16string Utf8ToUtf16(const std::string& text);
bool IsSupportedCodePage(unsigned codePage);

}  // namespace tavinsim
