// What the topology tests share: running a scan the way an open does, and describing the
// record after it in one line, so that a table row can state what a card must leave behind.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "library_fixture.h"
#include "topology/scans.h"

namespace tavintest {

enum class ScanKind { kPlayback, kMic, kLine };

inline const char* ScanName(ScanKind kind) {
  switch (kind) {
    case ScanKind::kPlayback:
      return "playback";
    case ScanKind::kMic:
      return "microphone";
    case ScanKind::kLine:
      return "line";
  }
  return "?";
}

// Runs one scan as an open does (playback on render endpoints, the other two on capture
// endpoints) and checks what every scan leaves, whatever its result: the identifier string
// released and every outstanding reference held in a slot.
inline int RunScan(ScanKind kind, const char* text) {
  int result = -1;
  switch (kind) {
    case ScanKind::kPlayback:
      result = tavin::ScanPlaybackTopology(text, eRender);
      break;
    case ScanKind::kMic:
      result = tavin::ScanMicTopology(text, eCapture);
      break;
    case ScanKind::kLine:
      result = tavin::ScanLineTopology(text, eCapture);
      break;
  }
  EXPECT_FALSE(tavin::card.foundDeviceId) << "the " << ScanName(kind) << " scan kept the identifier";
  ExpectOpenBalanced();
  return result;
}

namespace detail {

// " name=saved", followed by "(now X)" when the control in the slot now reads something else
// (it is then not the control the saved value was read from).
template <class Value, class Read>
void Append(std::ostringstream& out, const char* name, Value saved, Read read) {
  out << ' ' << name << '=' << saved;
  Value now{};
  if (read(&now) != S_OK) {
    out << "(unreadable now)";
  } else if (now != saved) {
    out << "(now " << now << ')';
  }
}

inline void AppendLevel(std::ostringstream& out, const char* name, float saved,
                        IPerChannelDbLevel* control) {
  Append(out, name, saved, [control](float* now) { return control->GetLevel(0, now); });
}

template <class Switch>
void AppendEnabled(std::ostringstream& out, const char* name, BOOL saved, Switch& control) {
  Append(out, name, saved, [&control](BOOL* now) { return control.GetEnabled(now); });
}

inline void AppendMute(std::ostringstream& out, const char* name, BOOL saved, IAudioMute* control) {
  Append(out, name, saved, [control](BOOL* now) { return control->GetMute(now); });
}

}  // namespace detail

// The filled sound-card slots in the record's order, each with the setting saved when its
// control was found: "masterEndpointVolume=-10.5/0 lineMonitorLevel=-6 bassControl=3 ...".
// The master volume shows level/mute; the endpoint volumes show their master levels.
inline std::string RecordSummary() {
  using namespace detail;
  const auto& c = tavin::card;
  std::ostringstream out;
  if (c.masterEndpointVolume) {
    out << " masterEndpointVolume=" << c.savedMasterLevel << '/' << c.savedMasterMute;
  }
  if (c.micEndpointVolume) out << " micEndpointVolume=" << c.savedMicRecordLevel;
  if (c.lineEndpointVolume) out << " lineEndpointVolume=" << c.savedLineRecordLevel;
  if (c.lineMonitorLevel) {
    AppendLevel(out, "lineMonitorLevel", c.savedLineMonitorLevel, c.lineMonitorLevel.Get());
  }
  if (c.lineMonitorMute) {
    AppendMute(out, "lineMonitorMute", c.savedLineMonitorMute, c.lineMonitorMute.Get());
  }
  if (c.micMonitorLevel) {
    AppendLevel(out, "micMonitorLevel", c.savedMicMonitorLevel, c.micMonitorLevel.Get());
  }
  if (c.micMonitorMute) {
    AppendMute(out, "micMonitorMute", c.savedMicMonitorMute, c.micMonitorMute.Get());
  }
  if (c.micBoostSwitch) AppendEnabled(out, "micBoostSwitch", c.savedMicBoost, c.micBoostSwitch);
  if (c.lineNoMonitorSwitch) {
    AppendEnabled(out, "lineNoMonitorSwitch", c.savedLineNoMonitor, *c.lineNoMonitorSwitch.Get());
  }
  if (c.bassControl) AppendLevel(out, "bassControl", c.savedBassLevel, c.bassControl.Get());
  if (c.trebleControl) {
    AppendLevel(out, "trebleControl", c.savedTrebleLevel, c.trebleControl.Get());
  }
  if (c.midrangeControl) {
    AppendLevel(out, "midrangeControl", c.savedMidrangeLevel, c.midrangeControl.Get());
  }
  if (c.micBoostLevel) {
    AppendLevel(out, "micBoostLevel", c.savedMicBoostLevel, c.micBoostLevel.Get());
  }
  const std::string text = out.str();
  return text.empty() ? text : text.substr(1);
}

// The adapter topology behind one endpoint, reached without the library's lookup, for the
// tests that call a finder directly. Holds the adapter topology and the peer part until it
// goes out of scope.
class AdapterWalk {
 public:
  explicit AdapterWalk(const char16_t* endpointId) {
    tavin::ScopedComInit com;
    tavin::ComPtr<IMMDeviceEnumerator> enumerator;
    EXPECT_EQ(tavin::CreateDeviceEnumerator(enumerator.Receive()), S_OK);
    if (!enumerator) return;
    tavin::ComPtr<IMMDevice> endpoint;
    EXPECT_EQ(enumerator->GetDevice(endpointId, endpoint.Receive()), S_OK);
    if (!endpoint) return;
    tavin::ComPtr<IDeviceTopology> topology;
    EXPECT_EQ(tavin::ActivateOnEndpoint(endpoint.Get(), CLSCTX_ALL, topology), S_OK);
    if (!topology) return;
    peer_ = tavin::BridgeToPeerPart(std::move(topology));
    EXPECT_TRUE(peer_);
    if (peer_) {
      EXPECT_EQ(peer_->GetTopologyObject(adapter_.Receive()), S_OK);
    }
  }

  // The list of parts that feed the adapter connector the endpoint is connected to.
  tavin::ComPtr<IPartsList> PeerIncoming() const {
    tavin::ComPtr<IPartsList> list;
    if (peer_) {
      EXPECT_EQ(peer_->EnumPartsIncoming(list.Receive()), S_OK);
    }
    return list;
  }

  // The list of parts that connector `index` of the adapter feeds.
  tavin::ComPtr<IPartsList> ConnectorOutgoing(UINT index) const {
    tavin::ComPtr<IPartsList> list;
    if (!adapter_) return list;
    tavin::ComPtr<IConnector> connector;
    EXPECT_EQ(adapter_->GetConnector(index, connector.Receive()), S_OK);
    if (!connector) return list;
    tavin::ComPtr<IPart> part;
    EXPECT_EQ(tavin::QueryInterfaceInto(connector.Get(), part), S_OK);
    if (part) {
      EXPECT_EQ(part->EnumPartsOutgoing(list.Receive()), S_OK);
    }
    return list;
  }

 private:
  tavin::ComPtr<IPart> peer_;
  tavin::ComPtr<IDeviceTopology> adapter_;
};

}  // namespace tavintest
