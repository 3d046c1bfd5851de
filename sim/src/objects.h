// The COM objects of a card and the card itself. Every object lives as long as its card; a call
// through an object first passes Enter, which counts it, notes a call through a released
// object, answers a pending injected failure, refuses calls into a replaced card and applies
// the object's fail rules, in that order. Each class implements its interfaces whole, in the
// platform's vtable order; the methods the simulator does not model answer E_NOTIMPL.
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

// One interface an object answers to in QueryInterface, named by its type.
struct Face {
  Itf itf;
  void* pointer;
};
template <class I>
Face FaceOf(I* pointer) {
  return {kItfOf<I>, pointer};
}
HRESULT DoQueryInterface(Object& o, REFIID iid, void** out, std::initializer_list<Face> faces);

// A method the simulator does not model: a counted call like any other (an injected failure, a
// replaced card and fail rules come first), then E_NOTIMPL.
inline HRESULT NotModelled(Object& o, Method m, std::uint32_t arg = kNoArg) {
  HRESULT hr;
  if (Enter(o, m, arg, &hr)) return hr;
  return E_NOTIMPL;
}

#define TAVINSIM_IUNKNOWN                                                         \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;      \
  ULONG STDMETHODCALLTYPE AddRef() override { return DoAddRef(o); }              \
  ULONG STDMETHODCALLTYPE Release() override { return DoRelease(o); }

// Methods of interface I that answer E_NOTIMPL; the second form for methods whose first
// argument is an index, which "@N" fail keys can name.
#define TAVINSIM_NOT_MODELLED(I, name, ...)                     \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override {        \
    return NotModelled(o, MethodOf<I>(#name));                  \
  }
#define TAVINSIM_NOT_MODELLED_AT(I, name, ...)                  \
  HRESULT STDMETHODCALLTYPE name(UINT index, __VA_ARGS__) override { \
    return NotModelled(o, MethodOf<I>(#name), index);           \
  }

struct Card;
class Device;
class Node;
class Topology;

// ---- Controls -------------------------------------------------------------------------------
//
// One idiom for every control: a class template over the control's interface I, which takes
// its identity (kItfOf<I>) and the methods it counts (MethodOf<I>("GetLevel")) from I.

struct LevelRange {
  float min = 0;
  float max = 0;
  float step = 0;
};

// IAudioVolumeLevel, IAudioBass, IAudioTreble, IAudioMidrange.
template <class I>
class LevelControl final : public I {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* channels) override;
  HRESULT STDMETHODCALLTYPE GetLevelRange(UINT channel, float* minLevelDB, float* maxLevelDB,
                                          float* stepping) override;
  HRESULT STDMETHODCALLTYPE GetLevel(UINT channel, float* levelDB) override;
  HRESULT STDMETHODCALLTYPE SetLevel(UINT channel, float levelDB, LPCGUID eventContext) override;
  TAVINSIM_NOT_MODELLED(I, SetLevelUniform, float, LPCGUID)
  TAVINSIM_NOT_MODELLED(I, SetLevelAllChannels, float*, ULONG, LPCGUID)

  Object o;
  LevelRange range;
  std::vector<float> levels;
};
using VolumeControl = LevelControl<IAudioVolumeLevel>;
using BassControl = LevelControl<IAudioBass>;
using TrebleControl = LevelControl<IAudioTreble>;
using MidrangeControl = LevelControl<IAudioMidrange>;

// IAudioAutoGainControl and IAudioLoudness: a switch that keeps the exact value it is given.
template <class I>
class SwitchControl final : public I {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) override;
  HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) override;

  Object o;
  BOOL value = 0;
};
using AgcControl = SwitchControl<IAudioAutoGainControl>;
using LoudnessControl = SwitchControl<IAudioLoudness>;

class MuteControl final : public IAudioMute {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID eventContext) override;
  HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override;

  Object o;
  BOOL value = 0;
};

class EndpointVolume final : public IAudioEndpointVolume {
 public:
  using I = IAudioEndpointVolume;
  TAVINSIM_IUNKNOWN
  TAVINSIM_NOT_MODELLED(I, RegisterControlChangeNotify, IAudioEndpointVolumeCallback*)
  TAVINSIM_NOT_MODELLED(I, UnregisterControlChangeNotify, IAudioEndpointVolumeCallback*)
  HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float levelDB, LPCGUID eventContext) override;
  TAVINSIM_NOT_MODELLED(I, SetMasterVolumeLevelScalar, float, LPCGUID)
  HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float* levelDB) override;
  TAVINSIM_NOT_MODELLED(I, GetMasterVolumeLevelScalar, float*)
  HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT channel, float levelDB,
                                                  LPCGUID eventContext) override;
  TAVINSIM_NOT_MODELLED_AT(I, SetChannelVolumeLevelScalar, float, LPCGUID)
  HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT channel, float* levelDB) override;
  TAVINSIM_NOT_MODELLED_AT(I, GetChannelVolumeLevelScalar, float*)
  HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID eventContext) override;
  HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override;
  TAVINSIM_NOT_MODELLED(I, GetVolumeStepInfo, UINT*, UINT*)
  TAVINSIM_NOT_MODELLED(I, VolumeStepUp, LPCGUID)
  TAVINSIM_NOT_MODELLED(I, VolumeStepDown, LPCGUID)
  TAVINSIM_NOT_MODELLED(I, QueryHardwareSupport, DWORD*)
  HRESULT STDMETHODCALLTYPE GetVolumeRange(float* minDB, float* maxDB,
                                           float* incrementDB) override;

  Object o;
  LevelRange range;
  std::vector<float> levels;
  BOOL mute = 0;
};

// ---- Topology objects -----------------------------------------------------------------------

// One entry of a part's list of control interfaces: the identifier of one control the part
// answers in Activate, and a name for it.
class ControlInterface final : public IControlInterface {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetIID(GUID* iid) override;

  Object o;
  Itf control = Itf::Count;  // one of the seven control interfaces
};

class PartsList final : public IPartsList {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetPart(UINT index, IPart** part) override;

  Object o;
  std::vector<Node*> parts;  // never empty
};

enum class NodeKind : std::uint8_t { Part, Connector, EndpointConnector };

// A part, an adapter connector, or an endpoint's own connector. Connectors answer IConnector
// and IPart; parts IPart and ISubunit (which has no methods of its own).
class Node final : public IPart, public IConnector, public ISubunit {
 public:
  TAVINSIM_IUNKNOWN
  // IPart
  HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) override;
  TAVINSIM_NOT_MODELLED(IPart, GetLocalId, UINT*)
  HRESULT STDMETHODCALLTYPE GetGlobalId(LPWSTR* globalId) override;
  HRESULT STDMETHODCALLTYPE GetPartType(PartType* type) override;
  TAVINSIM_NOT_MODELLED(IPart, GetSubType, GUID*)
  HRESULT STDMETHODCALLTYPE GetControlInterfaceCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetControlInterface(UINT index, IControlInterface** control) override;
  HRESULT STDMETHODCALLTYPE EnumPartsIncoming(IPartsList** parts) override;
  HRESULT STDMETHODCALLTYPE EnumPartsOutgoing(IPartsList** parts) override;
  HRESULT STDMETHODCALLTYPE GetTopologyObject(IDeviceTopology** topology) override;
  HRESULT STDMETHODCALLTYPE Activate(DWORD clsContext, REFIID iid, void** object) override;
  TAVINSIM_NOT_MODELLED(IPart, RegisterControlChangeCallback, REFGUID, IControlChangeNotify*)
  TAVINSIM_NOT_MODELLED(IPart, UnregisterControlChangeCallback, IControlChangeNotify*)
  // IConnector
  TAVINSIM_NOT_MODELLED(IConnector, GetType, ConnectorType*)
  TAVINSIM_NOT_MODELLED(IConnector, GetDataFlow, DataFlow*)
  TAVINSIM_NOT_MODELLED(IConnector, ConnectTo, IConnector*)
  TAVINSIM_NOT_MODELLED(IConnector, Disconnect)
  HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) override;
  HRESULT STDMETHODCALLTYPE GetConnectedTo(IConnector** connectedTo) override;
  HRESULT STDMETHODCALLTYPE GetConnectorIdConnectedTo(LPWSTR* connectorId) override;
  HRESULT STDMETHODCALLTYPE GetDeviceIdConnectedTo(LPWSTR* deviceId) override;

  Object o;
  NodeKind kind = NodeKind::Part;
  std::string id;
  std::u16string globalId;  // the id; an endpoint's connector: the endpoint's id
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
  // The controls above that the part has, in that order.
  std::vector<std::unique_ptr<ControlInterface>> controlInterfaces;
  FailMap fail;
};

// An adapter's topology, or an endpoint's own (which has exactly one connector).
class Topology final : public IDeviceTopology {
 public:
  using I = IDeviceTopology;
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE GetConnectorCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetConnector(UINT index, IConnector** connector) override;
  HRESULT STDMETHODCALLTYPE GetSubunitCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetSubunit(UINT index, ISubunit** subunit) override;
  TAVINSIM_NOT_MODELLED(I, GetPartById, UINT, IPart**)
  HRESULT STDMETHODCALLTYPE GetDeviceId(LPWSTR* deviceId) override;
  TAVINSIM_NOT_MODELLED(I, GetSignalPath, IPart*, IPart*, BOOL, IPartsList**)

  Object o;
  std::vector<Node*> connectors;
  std::vector<Node*> subunits;  // the parts; an endpoint's topology has none
  std::u16string deviceId;      // the endpoint's id, or the adapter's made-up one
  std::u16string adapterName;   // an adapter's name (the interface name of its endpoints)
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
  using I = IPropertyStore;
  TAVINSIM_IUNKNOWN
  TAVINSIM_NOT_MODELLED(I, GetCount, DWORD*)
  HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY*) override {
    return NotModelled(o, MethodOf<I>("GetAt"), index);
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override;
  TAVINSIM_NOT_MODELLED(I, SetValue, REFPROPERTYKEY, REFPROPVARIANT)
  TAVINSIM_NOT_MODELLED(I, Commit)

  Object o;
  Device* device = nullptr;
};

enum class Flow : std::uint8_t { Render, Capture };

class Device final : public IMMDevice {
 public:
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD clsCtx, PROPVARIANT* activationParams,
                                     void** object) override;
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) override;
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override;
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override;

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
  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) override;

  Object o;
  std::vector<Device*> devices;
};

class Enumerator final : public IMMDeviceEnumerator {
 public:
  using I = IMMDeviceEnumerator;
  TAVINSIM_IUNKNOWN
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
                                               IMMDeviceCollection** devices) override;
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                    IMMDevice** endpoint) override;
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** device) override;
  TAVINSIM_NOT_MODELLED(I, RegisterEndpointNotificationCallback, IMMNotificationClient*)
  TAVINSIM_NOT_MODELLED(I, UnregisterEndpointNotificationCallback, IMMNotificationClient*)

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

// The record of calls (call_record.cpp): on while a caller asked for it.
extern bool g_recordingCalls;
void RecordCall(const Object& o, Method m, std::uint32_t arg);
void ClearCallRecord();

// The text TavinSim_Snapshot, TavinSim_LastError and TavinSim_CallRecord hand out, valid until
// the next of them.
const char* Publish(const std::string& text);

// True when the call must stop and answer *hr.
inline bool Enter(Object& o, Method m, std::uint32_t arg, HRESULT* hr) {
  if (g_recordingCalls) [[unlikely]] RecordCall(o, m, arg);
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
