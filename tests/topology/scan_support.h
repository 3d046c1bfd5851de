// What the topology tests share: running a scan the way an open does, and describing the
// record after it in one line, so that a table row can state what a card must leave behind.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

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

// Runs one scan as an open does: playback on render endpoints, the other two on capture
// endpoints.
inline int CallScan(ScanKind kind, const char* text) {
  switch (kind) {
    case ScanKind::kPlayback:
      return tavin::ScanPlaybackTopology(text, eRender);
    case ScanKind::kMic:
      return tavin::ScanMicTopology(text, eCapture);
    case ScanKind::kLine:
      return tavin::ScanLineTopology(text, eCapture);
  }
  return -1;
}

// Runs one scan and checks what every scan leaves, whatever its result: the identifier string
// released and every outstanding reference held in a slot.
inline int RunScan(ScanKind kind, const char* text) {
  const int result = CallScan(kind, text);
  EXPECT_FALSE(tavin::card.foundDeviceId) << "the " << ScanName(kind) << " scan kept the identifier";
  ExpectOpenBalanced();
  return result;
}

namespace detail {

// The setting saved for each sound-card slot, from the slot table's saved column in its order:
// a level, a state, or for the master volume both. The scans write them; RecordSummary shows
// them.
using State = tavin::SoundCardState;
struct Saved {
  std::string_view slot;
  float State::*level = nullptr;
  BOOL State::*state = nullptr;
};
#define TAVIN_SAVED_NOTHING nullptr, nullptr
#define TAVIN_SAVED_LEVEL(level) &State::level, nullptr
#define TAVIN_SAVED_STATE(state) nullptr, &State::state
#define TAVIN_SAVED_LEVEL_AND_STATE(level, state) &State::level, &State::state
#define TAVIN_SAVED_ROW(slot, Interface, control, device, saved) {#slot, TAVIN_SAVED_##saved},
inline constexpr Saved kSaved[] = {
    TAVINSOUND_SOUND_CARD_SLOTS_WITH_SAVED_SETTINGS(TAVIN_SAVED_ROW)};
#undef TAVIN_SAVED_ROW
#undef TAVIN_SAVED_LEVEL_AND_STATE
#undef TAVIN_SAVED_STATE
#undef TAVIN_SAVED_LEVEL
#undef TAVIN_SAVED_NOTHING

// Whether a slot holds a level in dB (else a state).
template <class Holder>
constexpr bool kHoldsLevel = false;
template <class T>
constexpr bool kHoldsLevel<tavin::Slot<T>> = std::is_base_of_v<IPerChannelDbLevel, T>;

// What the control in a slot reads now, to compare with what was saved. The endpoint volumes
// are not read again.
template <class T>
  requires std::is_base_of_v<IPerChannelDbLevel, T>
HRESULT ReadNow(const tavin::Slot<T>& slot, float* now) {
  return slot->GetLevel(0, now);
}
inline HRESULT ReadNow(const tavin::Slot<IAudioMute>& slot, BOOL* now) {
  return slot->GetMute(now);
}
inline HRESULT ReadNow(const tavin::Slot<IAudioAutoGainControl>& slot, BOOL* now) {
  return slot->GetEnabled(now);
}
inline HRESULT ReadNow(const tavin::BoostSwitch& slot, BOOL* now) {
  return slot.GetEnabled(now);
}

// "(now X)" when the control in the slot now reads something else than `saved` (it is then
// not the control the saved value was read from), "(unreadable now)" when it cannot be read.
template <class Value, class SlotType>
void AppendNow(std::ostringstream& out, const SlotType& slot, Value saved) {
  Value now{};
  if (ReadNow(slot, &now) != S_OK) {
    out << "(unreadable now)";
  } else if (now != saved) {
    out << "(now " << now << ')';
  }
}

}  // namespace detail

// The filled sound-card slots in the record's order, each with the setting saved when its
// control was found: "masterEndpointVolume=-10.5/0 lineMonitorLevel=-6 bassControl=3 ...".
// The master volume shows level/mute; the endpoint volumes show their master levels.
inline std::string RecordSummary() {
  const auto& c = tavin::card;
  std::ostringstream out;
  std::size_t index = 0;
  tavin::ForEachSoundCardSlot([&](const auto& slot, const char* name, const char*) {
    const detail::Saved& saved = detail::kSaved[index++];
    if (!slot) return;
    out << ' ' << name << '=';
    if (saved.level != nullptr) out << c.*saved.level;
    if (saved.level != nullptr && saved.state != nullptr) out << '/';
    if (saved.state != nullptr) out << c.*saved.state;
    using Holder = std::decay_t<decltype(slot)>;
    if constexpr (std::is_same_v<Holder, tavin::Slot<IAudioEndpointVolume>>) {
      // not read again
    } else if constexpr (detail::kHoldsLevel<Holder>) {
      detail::AppendNow(out, slot, c.*saved.level);
    } else {
      detail::AppendNow(out, slot, c.*saved.state);
    }
  });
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
