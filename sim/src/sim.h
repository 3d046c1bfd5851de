// The simulated sound system's insides: the process-wide runtime (accounting, counted calls,
// failure injection), the card model, and the COM objects that answer the platform calls.
//
// Ownership: a Card owns every object it hands out. Cards are never freed while a caller could
// still hold one of their objects: a replaced card is marked retired and kept on a chain that
// starts at the runtime (a card none of whose objects was ever handed out is freed at once).
// Every entry point holds the simulator's one lock (lock.h) for its whole call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform.h"

namespace tavinsim {

constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x800401F0u);  // CO_E_NOTINITIALIZED
constexpr HRESULT kBadVarType = static_cast<HRESULT>(0x80020008u);      // DISP_E_BADVARTYPE
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005u);    // E_ACCESSDENIED
constexpr std::uint32_t kNoArg = 0xFFFFFFFFu;
constexpr std::size_t kMaxChannels = 1024;
constexpr int kMaxNesting = 128;

// ---- Interfaces and methods, as named in fail keys ------------------------------------------

// Where a fail map sits; a key must name a method reachable from there.
enum Scope : std::uint8_t {
  kScopeTop = 1,
  kScopeEndpoint = 2,
  kScopePart = 4,
  kScopeConnector = 8,
  kScopeAdapter = 16,
};
constexpr std::uint8_t kScopeControls = kScopePart | kScopeConnector;
constexpr std::uint8_t kScopeAll =
    kScopeTop | kScopeEndpoint | kScopePart | kScopeConnector | kScopeAdapter;

// Every interface the simulator knows, and the fail maps that reach its calls. A level control
// is reached as IPerChannelDbLevel through QueryInterface only; its calls count as the calls of
// its own interface (IAudioBass, ...).
#define TAVINSIM_INTERFACES(X)                          \
  X(IUnknown, kScopeAll)                                \
  X(IMMDeviceEnumerator, kScopeTop)                     \
  X(IMMDeviceCollection, kScopeTop)                     \
  X(IMMDevice, kScopeEndpoint)                          \
  X(IPropertyStore, kScopeEndpoint)                     \
  X(IDeviceTopology, kScopeEndpoint | kScopeAdapter)    \
  X(IConnector, kScopeEndpoint | kScopeConnector)       \
  X(IPart, kScopeEndpoint | kScopeControls)             \
  X(IPartsList, kScopeControls)                         \
  X(ISubunit, kScopePart)                               \
  X(IControlInterface, kScopeControls)                  \
  X(IAudioEndpointVolume, kScopeEndpoint)               \
  X(IPerChannelDbLevel, 0)                              \
  X(IAudioVolumeLevel, kScopeControls)                  \
  X(IAudioBass, kScopeControls)                         \
  X(IAudioTreble, kScopeControls)                       \
  X(IAudioMidrange, kScopeControls)                     \
  X(IAudioMute, kScopeControls)                         \
  X(IAudioAutoGainControl, kScopeControls)              \
  X(IAudioLoudness, kScopeControls)

enum class Itf : std::uint8_t {
#define TAVINSIM_ITF_ENUM(name, scopes) name,
  TAVINSIM_INTERFACES(TAVINSIM_ITF_ENUM)
#undef TAVINSIM_ITF_ENUM
  System,  // CoCreateInstance and the other system routines: not an interface, never named
           // in a key
  Count
};
constexpr int kInterfaceCount = static_cast<int>(Itf::System);

// The Itf of an interface type, so that code names the type and never its identifier.
template <class I>
inline constexpr Itf kItfOf = Itf::Count;
#define TAVINSIM_ITF_OF(name, scopes) \
  template <>                         \
  inline constexpr Itf kItfOf<name> = Itf::name;
TAVINSIM_INTERFACES(TAVINSIM_ITF_OF)
#undef TAVINSIM_ITF_OF

struct InterfaceInfo {
  Itf itf;
  std::string_view name;
  const IID* iid;
  std::uint8_t scopes;  // the fail maps from which its calls can be reached
};

inline constexpr InterfaceInfo kInterfaces[kInterfaceCount] = {
#define TAVINSIM_ITF_INFO(name, scopes) {Itf::name, #name, &IID_##name, scopes},
    TAVINSIM_INTERFACES(TAVINSIM_ITF_INFO)
#undef TAVINSIM_ITF_INFO
};

const char* InterfaceName(Itf itf);
// The interface an identifier names, or Itf::Count for one the simulator does not know.
Itf InterfaceOf(REFIID iid);

// What a method's first argument is, for the "@N" and ":Interface" key suffixes.
enum class ArgKind : std::uint8_t { None, Index, Iid };

// Every method of every interface, in the interface's vtable order after IUnknown's, plus the
// system calls the simulator answers that fail keys can name. IPerChannelDbLevel's methods are listed under each of
// the four level controls. Each row: interface, method, kind of first argument.
#define TAVINSIM_LEVEL_METHODS(X, I)             \
  X(I, GetChannelCount, None)                    \
  X(I, GetLevelRange, Index)                     \
  X(I, GetLevel, Index)                          \
  X(I, SetLevel, Index)                          \
  X(I, SetLevelUniform, None)                    \
  X(I, SetLevelAllChannels, None)

#define TAVINSIM_METHODS(X)                                    \
  X(IUnknown, QueryInterface, Iid)                             \
  X(System, CoCreateInstance, None)                            \
  X(System, PropVariantToBSTR, None)                           \
  X(System, CoInitialize, None)                                \
  X(System, MultiByteToWideChar, None)                         \
  X(IMMDeviceEnumerator, EnumAudioEndpoints, None)             \
  X(IMMDeviceEnumerator, GetDefaultAudioEndpoint, None)        \
  X(IMMDeviceEnumerator, GetDevice, None)                      \
  X(IMMDeviceEnumerator, RegisterEndpointNotificationCallback, None) \
  X(IMMDeviceEnumerator, UnregisterEndpointNotificationCallback, None) \
  X(IMMDeviceCollection, GetCount, None)                       \
  X(IMMDeviceCollection, Item, Index)                          \
  X(IMMDevice, Activate, Iid)                                  \
  X(IMMDevice, OpenPropertyStore, None)                        \
  X(IMMDevice, GetId, None)                                    \
  X(IMMDevice, GetState, None)                                 \
  X(IPropertyStore, GetCount, None)                            \
  X(IPropertyStore, GetAt, Index)                              \
  X(IPropertyStore, GetValue, None)                            \
  X(IPropertyStore, SetValue, None)                            \
  X(IPropertyStore, Commit, None)                              \
  X(IDeviceTopology, GetConnectorCount, None)                  \
  X(IDeviceTopology, GetConnector, Index)                      \
  X(IDeviceTopology, GetSubunitCount, None)                    \
  X(IDeviceTopology, GetSubunit, Index)                        \
  X(IDeviceTopology, GetPartById, None)                        \
  X(IDeviceTopology, GetDeviceId, None)                        \
  X(IDeviceTopology, GetSignalPath, None)                      \
  X(IConnector, GetType, None)                                 \
  X(IConnector, GetDataFlow, None)                             \
  X(IConnector, ConnectTo, None)                               \
  X(IConnector, Disconnect, None)                              \
  X(IConnector, IsConnected, None)                             \
  X(IConnector, GetConnectedTo, None)                          \
  X(IConnector, GetConnectorIdConnectedTo, None)               \
  X(IConnector, GetDeviceIdConnectedTo, None)                  \
  X(IPart, GetName, None)                                      \
  X(IPart, GetLocalId, None)                                   \
  X(IPart, GetGlobalId, None)                                  \
  X(IPart, GetPartType, None)                                  \
  X(IPart, GetSubType, None)                                   \
  X(IPart, GetControlInterfaceCount, None)                     \
  X(IPart, GetControlInterface, Index)                         \
  X(IPart, EnumPartsIncoming, None)                            \
  X(IPart, EnumPartsOutgoing, None)                            \
  X(IPart, GetTopologyObject, None)                            \
  X(IPart, Activate, Iid)                                      \
  X(IPart, RegisterControlChangeCallback, None)                \
  X(IPart, UnregisterControlChangeCallback, None)              \
  X(IPartsList, GetCount, None)                                \
  X(IPartsList, GetPart, Index)                                \
  X(IControlInterface, GetName, None)                          \
  X(IControlInterface, GetIID, None)                           \
  X(IAudioEndpointVolume, RegisterControlChangeNotify, None)   \
  X(IAudioEndpointVolume, UnregisterControlChangeNotify, None) \
  X(IAudioEndpointVolume, GetChannelCount, None)               \
  X(IAudioEndpointVolume, SetMasterVolumeLevel, None)          \
  X(IAudioEndpointVolume, SetMasterVolumeLevelScalar, None)    \
  X(IAudioEndpointVolume, GetMasterVolumeLevel, None)          \
  X(IAudioEndpointVolume, GetMasterVolumeLevelScalar, None)    \
  X(IAudioEndpointVolume, SetChannelVolumeLevel, Index)        \
  X(IAudioEndpointVolume, SetChannelVolumeLevelScalar, Index)  \
  X(IAudioEndpointVolume, GetChannelVolumeLevel, Index)        \
  X(IAudioEndpointVolume, GetChannelVolumeLevelScalar, Index)  \
  X(IAudioEndpointVolume, SetMute, None)                       \
  X(IAudioEndpointVolume, GetMute, None)                       \
  X(IAudioEndpointVolume, GetVolumeStepInfo, None)             \
  X(IAudioEndpointVolume, VolumeStepUp, None)                  \
  X(IAudioEndpointVolume, VolumeStepDown, None)                \
  X(IAudioEndpointVolume, QueryHardwareSupport, None)          \
  X(IAudioEndpointVolume, GetVolumeRange, None)                \
  TAVINSIM_LEVEL_METHODS(X, IAudioVolumeLevel)                 \
  TAVINSIM_LEVEL_METHODS(X, IAudioBass)                        \
  TAVINSIM_LEVEL_METHODS(X, IAudioTreble)                      \
  TAVINSIM_LEVEL_METHODS(X, IAudioMidrange)                    \
  X(IAudioMute, SetMute, None)                                 \
  X(IAudioMute, GetMute, None)                                 \
  X(IAudioAutoGainControl, GetEnabled, None)                   \
  X(IAudioAutoGainControl, SetEnabled, None)                   \
  X(IAudioLoudness, GetEnabled, None)                          \
  X(IAudioLoudness, SetEnabled, None)

struct MethodInfo {
  Itf itf;
  std::string_view name;
  ArgKind arg;
};

inline constexpr MethodInfo kMethods[] = {
#define TAVINSIM_METHOD_INFO(itf, name, arg) {Itf::itf, #name, ArgKind::arg},
    TAVINSIM_METHODS(TAVINSIM_METHOD_INFO)
#undef TAVINSIM_METHOD_INFO
};
constexpr int kMethodCount = static_cast<int>(std::size(kMethods));

// A method: its row in kMethods.
enum class Method : std::uint8_t {};

// Not constexpr: a MethodOf that names no row fails to compile.
void NoSuchMethodInTheTable();

// The method `name` of interface `itf`, found at compile time. Every object names its methods
// this way, by interface type and method name, so no code depends on the order of the rows.
consteval Method MethodOf(Itf itf, std::string_view name) {
  for (int m = 0; m < kMethodCount; ++m) {
    if (kMethods[m].itf == itf && kMethods[m].name == name) return static_cast<Method>(m);
  }
  NoSuchMethodInTheTable();
  return Method{};
}
template <class I>
consteval Method MethodOf(std::string_view name) {
  static_assert(kItfOf<I> != Itf::Count, "an interface the simulator does not list");
  return MethodOf(kItfOf<I>, name);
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
    const Rule& r = rules[static_cast<std::size_t>(m)];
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
  Card* current;     // null until the first use, which loads the card the system starts with
  Card* retired;     // replaced cards whose objects may still be held, newest first
  std::uint64_t failAt;  // the value of accounting.calls whose call fails; 0: none pending
  HRESULT failHr;
  Accounting acc;
  bool startRefused;  // the card file named at start was refused; cleared by a later load
  char* lastError;   // malloc'd, "" when the last load was accepted
  char* text;        // the string most recently returned by Snapshot/LastError
};

extern constinit Runtime g_rt;

// The card the system holds, loading the one it starts with on first use.
Card& CurrentCard();

// The state every handed-out object carries.
struct Object {
  Card* card = nullptr;
  const FailTable* fail = nullptr;
  std::uint32_t handed = 0;  // references handed out and not yet released
  bool gone = false;  // its device was unplugged or disabled: calls answer as a removed device's
};

// ---- Messages -----------------------------------------------------------------------------

// Load errors are one line each, so texts taken from the card or the caller are shown with their
// control characters escaped. Quote: always in double quotes, with \u00XX for control
// characters and backslashes before quotes and backslashes. TextForMessage: the text as it
// stands unless it holds a control character, then quoted.
std::string Quote(const std::string& text);
std::string TextForMessage(const std::string& text);
// Every message the simulator gives is at most this long; OneLine cuts a longer one with "...".
constexpr std::size_t kMaxMessageBytes = 300;
std::string OneLine(const std::string& message);

// ---- Text ----------------------------------------------------------------------------------

// Card text is UTF-8; the platform's strings are UTF-16.
std::u16string Utf8ToUtf16(const std::string& text);

// The platform's wide characters as UTF-16 code units (WCHAR is wchar_t on Windows).
inline const char16_t* AsUtf16(const WCHAR* text) {
  return reinterpret_cast<const char16_t*>(text);
}

inline bool IsSupportedCodePage(unsigned codePage) {
  return codePage == 1252 || codePage == 28591 || codePage == 65001;
}

// ---- The platform edge ----------------------------------------------------------------------
//
// What differs between the two builds, each implemented once per platform: on Linux, where the
// simulator is also the COM runtime and the string routines (linux/), and in tavinsim.dll,
// behind the real COM runtime (windows/).

// The card file the system starts with, if one is named (on Windows: TAVINSIM_CARD). Without
// one, the system starts with the built-in reference card.
std::optional<std::string> StartCardFile();

#if defined(_WIN32)
// Whether tavinsim.dll behaves as a server that may be unloaded (TAVINSIM_UNLOAD=when-idle, a
// setting for tests of a host's COM lifetime; see windows/com_server.cpp).
bool UnloadWhenIdle();
#endif

// Task memory holding a copy of `text` with a terminator, for the caller to free with
// CoTaskMemFree. `counted` strings are part of accounting.outstandingStrings until then. Null
// when memory runs out.
LPWSTR AllocTaskString(const std::u16string& text, bool counted);

// The accounting figures the simulator can see on this platform; the snapshot writes null for
// the others rather than a figure it does not know.
struct Observed {
  bool outstandingStrings;
  bool comInitDepth;
};
Observed ObservedFigures();
// accounting.outstandingStrings, read where the platform edge keeps it.
std::int64_t OutstandingStrings();

}  // namespace tavinsim
