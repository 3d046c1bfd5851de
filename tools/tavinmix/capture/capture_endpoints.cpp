// The capture's endpoints: each direction's defaults and endpoints in every state, each
// endpoint's name, endpoint volume and the adapter connector it is connected to.
#include <tavin_device_states.h>

#include <utility>

#include "capture/capture_problems.h"
#include "capture/capture_session.h"

namespace tavinmix {

using tavin::ComPtr;
using tavin::PropVariant;
using tavin::QueryInterfaceInto;
using tavin::TaskString;
using tavin::WordOfDeviceState;

// The identifier of the default endpoint of a direction in one role; nothing where there is
// none or it cannot be read.
std::optional<std::string> CaptureSession::DefaultId(IMMDeviceEnumerator* enumerator,
                                                     EDataFlow flow, ERole role,
                                                     const std::string& what) {
  // E_NOTFOUND means the role has no default; that case is silent, while any other failure adds a
  // problem line, and both give nothing.
  ComPtr<IMMDevice> device;
  HRESULT hr = enumerator->GetDefaultAudioEndpoint(flow, role, device.Receive());
  if (hr == E_NOTFOUND) return std::nullopt;
  if (hr != S_OK) {
    Failed(result_, what, "IMMDeviceEnumerator::GetDefaultAudioEndpoint", hr, "not known");
    return std::nullopt;
  }
  TaskString id;
  hr = device->GetId(id.Receive());
  if (hr != S_OK) {
    Failed(result_, what, "IMMDevice::GetId", hr, "not known");
    return std::nullopt;
  }
  return Utf8Of(id.Get());
}

// The defaults are read first, so that the console default's id can be passed to each endpoint and
// each one can set whether it is the default.
void CaptureSession::ReadDirection(IMMDeviceEnumerator* enumerator, bool playback) {
  const EDataFlow flow = playback ? eRender : eCapture;
  const std::string direction = playback ? "playback" : "recording";
  // A card keeps one default per direction: the console role's, which the library asks for.
  const auto console =
      DefaultId(enumerator, flow, eConsole, "the default " + direction + " endpoint");
  for (const auto& [role, name] :
       {std::pair{eMultimedia, "multimedia"}, std::pair{eCommunications, "communications"}}) {
    const std::string what = "the default " + direction + " endpoint for " + name;
    const auto other = DefaultId(enumerator, flow, role, what);
    // The optionals are compared whole: when there is no console default but a default exists for
    // this role, the role is still reported, with "(none)" in the line.
    if (other && other != console) {
      Problem(result_, what,
              "is " + *other + ", not the console default " + console.value_or("(none)") +
                  ": a card keeps the console default only");
    }
  }
  const std::string endpoints = "the " + direction + " endpoints";
  ComPtr<IMMDeviceCollection> collection;
  // Every state is asked for, so disabled, absent and unplugged endpoints are captured as well as
  // active ones.
  HRESULT hr = enumerator->EnumAudioEndpoints(flow, DEVICE_STATEMASK_ALL, collection.Receive());
  if (hr != S_OK) {
    Failed(result_, endpoints, "IMMDeviceEnumerator::EnumAudioEndpoints", hr, "left out");
    return;
  }
  UINT count = 0;
  hr = collection->GetCount(&count);
  if (hr != S_OK) {
    Failed(result_, endpoints, "IMMDeviceCollection::GetCount", hr, "left out");
    return;
  }
  for (UINT i = 0; i < count; ++i) {
    const std::string what = direction + " endpoint " + std::to_string(i);
    ComPtr<IMMDevice> device;
    // A failed item skips only that endpoint; the loop still reaches every index below the count.
    hr = collection->Item(i, device.Receive());
    if (hr != S_OK) {
      Failed(result_, what, "IMMDeviceCollection::Item", hr, "left out");
      continue;
    }
    ReadEndpoint(device.Get(), playback, what, console);
  }
}

// A text property: nothing where the endpoint has none (VT_EMPTY) or it cannot be read.
std::optional<std::string> CaptureSession::ReadText(IPropertyStore* store, REFPROPERTYKEY key,
                                                    const std::string& what, const char* name) {
  PropVariant value;
  const HRESULT hr = store->GetValue(key, value.Receive());
  const std::string call = std::string("IPropertyStore::GetValue(") + name + ")";
  if (hr != S_OK) {
    Failed(result_, what, call, hr, "not known");
    return std::nullopt;
  }
  // Only wide-string text is taken; an empty value means the property is absent and is silent,
  // while any other type is reported with its numeric variant type.
  if (value.Get().vt == VT_LPWSTR) return Utf8Of(value.Get().pwszVal);
  if (value.Get().vt != VT_EMPTY) {
    Problem(result_, what,
            call + " answered a value of type " + std::to_string(value.Get().vt) +
                ", not text: not known");
  }
  return std::nullopt;
}

// The description is taken by value because it changes as more becomes known: "playback endpoint
// 2" becomes "endpoint " plus the id, and then gets the quoted friendly name added, so later
// problem lines name the endpoint more closely.
void CaptureSession::ReadEndpoint(IMMDevice* device, bool playback, std::string what,
                                  const std::optional<std::string>& defaultId) {
  EndpointModel endpoint;
  endpoint.playback = playback;
  TaskString id;
  HRESULT hr = device->GetId(id.Receive());
  if (hr != S_OK) {
    Failed(result_, what, "IMMDevice::GetId", hr, "left out");
    return;
  }
  endpoint.id = Utf8Of(id.Get());
  // Once Claim has accepted the id it goes into endpointIds_, which FollowConnection checks so
  // that it does not follow adapter connections back into endpoints.
  if (!Claim(endpoint.id, what)) return;
  endpointIds_.insert(endpoint.id);
  what = "endpoint " + endpoint.id;
  DWORD state = 0;
  hr = device->GetState(&state);
  if (hr != S_OK) {
    Failed(result_, what, "IMMDevice::GetState", hr, "left out");
    return;
  }
  const char* stateName = WordOfDeviceState(state);
  // WordOfDeviceState gives null for a state word it has no name for; the raw word is printed
  // through Hex and the endpoint is left out.
  if (stateName == nullptr) {
    Problem(result_, what,
            "IMMDevice::GetState answered " + Hex(static_cast<HRESULT>(state)) +
                ", not a state a card holds: left out");
    return;
  }
  endpoint.state = stateName;
  // The comparison is false when there is no known default, so no endpoint is marked default then.
  endpoint.isDefault = defaultId == endpoint.id;

  // The interface friendly name is kept apart from the endpoint; it becomes the name of the
  // adapter its connector leads to.
  std::optional<std::string> adapterName;
  ComPtr<IPropertyStore> store;
  hr = device->OpenPropertyStore(STGM_READ, store.Receive());
  if (hr != S_OK) {
    Failed(result_, what, "IMMDevice::OpenPropertyStore", hr, "written without a name");
  } else {
    endpoint.name = ReadText(store.Get(), PKEY_Device_FriendlyName, what, "friendly name");
    adapterName =
        ReadText(store.Get(), PKEY_DeviceInterface_FriendlyName, what, "interface friendly name");
  }
  if (endpoint.name) what += " (" + Quoted(*endpoint.name) + ")";

  // A volume that cannot be read leaves only the volume out, and the endpoint is still kept.
  ReadEndpointVolume(device, what, endpoint);

  ComPtr<IDeviceTopology> topology;
  hr = tavin::ActivateOnEndpoint(device, CLSCTX_ALL, topology);
  // E_NOINTERFACE means the endpoint has no topology and is recorded so; other failures leave the
  // connector empty without changing the topology flag.
  if (hr == E_NOINTERFACE) {
    endpoint.topology = false;
  } else if (hr != S_OK) {
    Failed(result_, what, "IMMDevice::Activate(IDeviceTopology)", hr, "written as not connected");
  } else {
    ReadConnection(topology.Get(), what, endpoint, std::move(adapterName));
  }
  // Every endpoint whose id and state were read is added, whatever failed after that.
  card_.endpoints.push_back(std::move(endpoint));
}

void CaptureSession::ReadEndpointVolume(IMMDevice* device, const std::string& what,
                                        EndpointModel& endpoint) {
  ComPtr<IAudioEndpointVolume> volume;
  HRESULT hr = tavin::ActivateOnEndpoint(device, CLSCTX_ALL, volume);
  // An endpoint without this interface has no endpoint volume, and that is not a problem.
  if (hr == E_NOINTERFACE) return;
  const char* leftOut = "its endpoint volume is left out";
  if (hr != S_OK) {
    Failed(result_, what, "IMMDevice::Activate(IAudioEndpointVolume)", hr, leftOut);
    return;
  }
  EndpointVolumeModel model;
  LevelModel& level = model.levels;
  // The range is written straight into the model's level; channel 0's range is not compared with
  // the others, since the endpoint interface gives only one range.
  hr = volume->GetVolumeRange(&level.min, &level.max, &level.step);
  if (hr != S_OK) {
    Failed(result_, what, "IAudioEndpointVolume::GetVolumeRange", hr, leftOut);
    return;
  }
  UINT channels = 0;
  hr = volume->GetChannelCount(&channels);
  // On this path channels stays 0, so the loop below does not run. For example, E_NOTIMPL for the
  // count with a master level of -12.0 gives levels {-12.0}.
  if (hr != S_OK) {
    // Some systems do not give their channels (Wine answers E_NOTIMPL) while the master
    // level, which is what a host reads, works: one channel at that level stands for them.
    float master = 0;
    const HRESULT read = volume->GetMasterVolumeLevel(&master);
    if (read != S_OK) {
      Failed(result_, what, "IAudioEndpointVolume::GetChannelCount", hr, leftOut);
      Failed(result_, what, "IAudioEndpointVolume::GetMasterVolumeLevel", read, leftOut);
      return;
    }
    Failed(result_, what, "IAudioEndpointVolume::GetChannelCount", hr,
           "written as one channel at the master level");
    level.levels.push_back(master);
  } else if (channels > kMaxChannels) {
    Problem(result_, what,
            "its endpoint volume has " + std::to_string(channels) +
                " channels, more than a card holds: left out");
    return;
  }
  // A failure on any one channel drops the whole endpoint volume, not just that channel.
  for (UINT channel = 0; channel < channels; ++channel) {
    float value = 0;
    hr = volume->GetChannelVolumeLevel(channel, &value);
    if (hr != S_OK) {
      Failed(result_, what,
             "IAudioEndpointVolume::GetChannelVolumeLevel(" + std::to_string(channel) + ")", hr,
             leftOut);
      return;
    }
    level.levels.push_back(value);
  }
  BOOL mute = 0;
  hr = volume->GetMute(&mute);
  if (hr != S_OK) {
    Failed(result_, what, "IAudioEndpointVolume::GetMute", hr, leftOut);
    return;
  }
  model.mute = static_cast<std::int32_t>(mute);
  // Holdability is checked last, over the range and every level that was gathered, including the
  // single master fallback level.
  if (!Holdable(level)) {
    Problem(result_, what,
            "its endpoint volume answered what a card cannot hold (" + LevelsText(level) +
                "): left out");
    return;
  }
  // This is the only place the volume is set, so a volume with any failure stays absent.
  endpoint.volume = std::move(model);
}

// The adapter connector the endpoint's connector is connected to: its id, and the adapter to
// read.
void CaptureSession::ReadConnection(IDeviceTopology* topology, const std::string& what,
                                    EndpointModel& endpoint,
                                    std::optional<std::string> adapterName) {
  const char* notConnected = "written as not connected";
  ComPtr<IConnector> own;
  // Only connector 0 of the endpoint's topology is asked for.
  HRESULT hr = topology->GetConnector(0, own.Receive());
  if (hr != S_OK) {
    Failed(result_, what, "IDeviceTopology::GetConnector(0)", hr, notConnected);
    return;
  }
  ComPtr<IConnector> other;
  hr = own->GetConnectedTo(other.Receive());
  // E_NOTFOUND means the endpoint is not connected; its connector stays empty and nothing is
  // reported.
  if (hr == E_NOTFOUND) return;
  if (hr != S_OK) {
    Failed(result_, what, "IConnector::GetConnectedTo", hr, notConnected);
    return;
  }
  PendingConnector pending;
  pending.adapterName = std::move(adapterName);
  // The connector id is set only when the far connector's id was read, and the pending entry is
  // queued so that ReadAdapterOf later reads its adapter. Two endpoints on one connector queue it
  // twice, but the second read is skipped.
  if (!ReadFarConnector(other.Get(), what, pending)) return;
  endpoint.connector = pending.id;
  pending_.push_back(std::move(pending));
}

// The IPart and the global id of a connector at the other end of a connection.
bool CaptureSession::ReadFarConnector(IConnector* connector, const std::string& what,
                                      PendingConnector& pending) {
  const char* notFollowed = "the connection is not followed";
  // On failure the pending entry is only partly filled; both callers then drop it without queueing
  // it.
  HRESULT hr = QueryInterfaceInto(connector, pending.connector);
  if (hr != S_OK) {
    Failed(result_, what, "IConnector::QueryInterface(IPart) of the connector at the other end", hr,
           notFollowed);
    return false;
  }
  TaskString id;
  hr = pending.connector->GetGlobalId(id.Receive());
  if (hr != S_OK) {
    Failed(result_, what, "IPart::GetGlobalId of the connector at the other end", hr, notFollowed);
    return false;
  }
  pending.id = Utf8Of(id.Get());
  return true;
}

}  // namespace tavinmix
