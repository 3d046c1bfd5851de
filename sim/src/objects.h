// The COM objects of a card and the card itself. Every object lives as long as its card; a call
// through an object first passes Enter, which counts it, notes a call through a released
// object, answers a pending injected failure, refuses calls into a replaced card and applies
// the object's fail rules, in that order.
#pragma once

#include "sim.h"

namespace tavinsim {

// ---- The call prologue and reference accounting ---------------------------------------------

// True when the call must stop and answer *hr (defined below, after Card).
inline bool Enter(Object& o, Method m, std::uint32_t arg, HRESULT* hr);
inline bool Enter(Object& o, Method m, HRESULT* hr);

void Handout(Object& o);
ULONG DoAddRef(Object& o);
ULONG DoRelease(Object& o);

// One interface an object answers to in QueryInterface.
struct Face {
  Itf itf;
  void* pointer;
};
HRESULT DoQueryInterface(Object& o, REFIID iid, void** out, std::initializer_list<Face> faces);

#define TAVINSIM_IUNKNOWN                                          \
  HRESULT QueryInterface(REFIID iid, void** out) override;         \
  ULONG AddRef() override { return DoAddRef(o); }                  \
  ULONG Release() override { return DoRelease(o); }

struct Card;
class Device;
class Node;
class Topology;

// ---- Controls -------------------------------------------------------------------------------

struct LevelRange {
  float min = 0;
  float max = 0;
  float step = 0;
};

// IAudioVolumeLevel, IAudioBass, IAudioTreble, IAudioMidrange.
template <class I, LevelKind K>
class LevelControl final : public I {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT GetChannelCount(UINT* channels) override;
  HRESULT GetLevelRange(UINT channel, float* minLevelDB, float* maxLevelDB,
                        float* stepping) override;
  HRESULT GetLevel(UINT channel, float* levelDB) override;
  HRESULT SetLevel(UINT channel, float levelDB, LPCGUID eventContext) override;

  Object o;
  LevelRange range;
  std::vector<float> levels;
};
using VolumeControl = LevelControl<IAudioVolumeLevel, kVolume>;
using BassControl = LevelControl<IAudioBass, kBass>;
using TrebleControl = LevelControl<IAudioTreble, kTreble>;
using MidrangeControl = LevelControl<IAudioMidrange, kMidrange>;

class MuteControl final : public IAudioMute {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT SetMute(BOOL mute, LPCGUID eventContext) override;
  HRESULT GetMute(BOOL* mute) override;

  Object o;
  BOOL value = 0;
};

// IAudioAutoGainControl and IAudioLoudness: a switch that keeps the exact value it is given.
template <class I, Itf Face_, Method Get, Method Set>
class SwitchControl final : public I {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT GetEnabled(BOOL* enabled) override;
  HRESULT SetEnabled(BOOL enable, LPCGUID eventContext) override;

  Object o;
  BOOL value = 0;
};
using AgcControl =
    SwitchControl<IAudioAutoGainControl, Itf::IAudioAutoGainControl, kAgcGetEnabled,
                  kAgcSetEnabled>;
using LoudnessControl =
    SwitchControl<IAudioLoudness, Itf::IAudioLoudness, kLoudnessGetEnabled, kLoudnessSetEnabled>;

class EndpointVolume final : public IAudioEndpointVolume {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT GetChannelCount(UINT* count) override;
  HRESULT SetMasterVolumeLevel(float levelDB, LPCGUID eventContext) override;
  HRESULT GetMasterVolumeLevel(float* levelDB) override;
  HRESULT SetChannelVolumeLevel(UINT channel, float levelDB, LPCGUID eventContext) override;
  HRESULT GetChannelVolumeLevel(UINT channel, float* levelDB) override;
  HRESULT SetMute(BOOL mute, LPCGUID eventContext) override;
  HRESULT GetMute(BOOL* mute) override;
  HRESULT GetVolumeRange(float* minDB, float* maxDB, float* incrementDB) override;

  Object o;
  LevelRange range;
  std::vector<float> levels;
  BOOL mute = 0;
};

// ---- Topology objects -----------------------------------------------------------------------

class PartsList final : public IPartsList {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT GetCount(UINT* count) override;
  HRESULT GetPart(UINT index, IPart** part) override;

  Object o;
  std::vector<Node*> parts;  // never empty
};

enum class NodeKind : std::uint8_t { Part, Connector, EndpointConnector };

// A part, an adapter connector, or an endpoint's own connector. Connectors answer IConnector
// and IPart; parts only IPart.
class Node final : public IPart, public IConnector {
 public:
  TAVINSIM_IUNKNOWN
  // IPart
  HRESULT GetName(LPWSTR* name) override;
  HRESULT EnumPartsIncoming(IPartsList** parts) override;
  HRESULT EnumPartsOutgoing(IPartsList** parts) override;
  HRESULT GetTopologyObject(IDeviceTopology** topology) override;
  HRESULT Activate(DWORD clsContext, REFIID iid, void** object) override;
  // IConnector
  HRESULT GetConnectedTo(IConnector** connectedTo) override;

  Object o;
  NodeKind kind = NodeKind::Part;
  std::string id;
  std::optional<std::string> name;  // as written in the card; nullopt: GetName fails
  std::u16string wideName;
  Topology* topology = nullptr;
  Node* connectedTo = nullptr;
  std::unique_ptr<PartsList> incoming;
  std::unique_ptr<PartsList> outgoing;
  std::unique_ptr<VolumeControl> volume;
  std::unique_ptr<BassControl> bass;
  std::unique_ptr<TrebleControl> treble;
  std::unique_ptr<MidrangeControl> midrange;
  std::unique_ptr<MuteControl> mute;
  std::unique_ptr<AgcControl> agc;
  std::unique_ptr<LoudnessControl> loudness;
  FailMap fail;
};

// An adapter's topology, or an endpoint's own (which has exactly one connector).
class Topology final : public IDeviceTopology {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT GetConnectorCount(UINT* count) override;
  HRESULT GetConnector(UINT index, IConnector** connector) override;

  Object o;
  std::vector<Node*> connectors;
};

struct Adapter {
  std::string name;
  Topology topology;
  std::vector<std::unique_ptr<Node>> connectors;
  std::vector<std::unique_ptr<Node>> parts;
  std::vector<std::pair<Node*, Node*>> links;
  FailMap fail;  // applies to the topology object
};

// ---- Endpoints ------------------------------------------------------------------------------

class PropertyStore final : public IPropertyStore {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override;

  Object o;
  Device* device = nullptr;
};

enum class Flow : std::uint8_t { Render, Capture };

class Device final : public IMMDevice {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT Activate(REFIID iid, DWORD clsCtx, PROPVARIANT* activationParams,
                   void** object) override;
  HRESULT OpenPropertyStore(DWORD access, IPropertyStore** store) override;
  HRESULT GetId(LPWSTR* id) override;

  Object o;
  std::string id;
  std::u16string wideId;
  std::optional<std::string> name;
  std::u16string wideName;
  Flow flow = Flow::Render;
  DWORD state = DEVICE_STATE_ACTIVE;
  bool isDefault = false;
  bool hasTopology = true;
  std::optional<std::string> connectorId;
  std::unique_ptr<EndpointVolume> volume;
  PropertyStore store;
  Topology topology;
  Node connector;  // the endpoint's connector 0
  FailMap fail;
};

class Collection final : public IMMDeviceCollection {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT GetCount(UINT* count) override;
  HRESULT Item(UINT index, IMMDevice** device) override;

  Object o;
  std::vector<Device*> devices;
};

class Enumerator final : public IMMDeviceEnumerator {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
                             IMMDeviceCollection** devices) override;
  HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** endpoint) override;
  HRESULT GetDevice(LPCWSTR id, IMMDevice** device) override;

  Object o;
};

// ---- The card -------------------------------------------------------------------------------

struct Card {
  Card* nextRetired = nullptr;
  bool retired = false;
  bool handedEver = false;  // some object was handed out: the card can never be freed
  std::int64_t outstanding = 0;  // references into this card handed out, not yet released
  unsigned codePage = 1252;
  FailMap fail;  // system calls, the enumerator and its collections
  Enumerator enumerator;
  std::vector<std::unique_ptr<Device>> endpoints;
  std::vector<std::unique_ptr<Adapter>> adapters;
  std::unordered_map<std::u16string, Device*> byId;
  std::array<Device*, 2> defaults{};  // per flow: the default active endpoint, or null
  // EnumAudioEndpoints answers, made on first request: [flow][state mask].
  std::array<std::array<std::unique_ptr<Collection>, 16>, 3> collections;
};

// True when the call must stop and answer *hr.
inline bool Enter(Object& o, Method m, std::uint32_t arg, HRESULT* hr) {
  if (o.handed == 0) ++g_rt.acc.callsOnReleased;
  if (++g_rt.acc.calls == g_rt.failAt) {
    g_rt.failAt = 0;
    *hr = g_rt.failHr;
    return true;
  }
  if (o.card->retired) [[unlikely]] {
    *hr = AUDCLNT_E_DEVICE_INVALIDATED;
    return true;
  }
  if (o.fail != nullptr) [[unlikely]] {
    return o.fail->Check(m, arg, hr);
  }
  return false;
}
inline bool Enter(Object& o, Method m, HRESULT* hr) { return Enter(o, m, kNoArg, hr); }

// Builds a card from a JSON document. Null and *error set when the document is refused.
std::unique_ptr<Card> ParseCard(const char* text, std::size_t length, std::string* error);
// The card as a JSON document, with current values, plus the accounting.
std::string SnapshotCard(const Card& card);
// The built-in reference card's document.
extern const char* const kReferenceCard;

}  // namespace tavinsim
