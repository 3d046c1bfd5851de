// A part's controls, found through its list of control interfaces and read into the card
// model (ReadControls, capture.h).
#include <string>
#include <vector>

#include <tavin_com.h>

#include "capture/capture.h"
#include "capture/capture_problems.h"

namespace tavinmix {
namespace {

using tavin::ComPtr;
using tavin::ReceiveUntyped;
using tavin::TaskString;

// The controls a card holds, as a part's list of control interfaces names them.
struct ControlKind {
  const IID* iid;
  const char* interfaceName;
  std::optional<LevelModel> NodeModel::*level;    // a level control's place, or null
  std::optional<std::int32_t> NodeModel::*value;  // a switch's place, or null
};

const ControlKind* ControlKinds() {
  static const ControlKind kinds[] = {
      {&IID_IAudioVolumeLevel, "IAudioVolumeLevel", &NodeModel::volume, nullptr},
      {&IID_IAudioBass, "IAudioBass", &NodeModel::bass, nullptr},
      {&IID_IAudioTreble, "IAudioTreble", &NodeModel::treble, nullptr},
      {&IID_IAudioMidrange, "IAudioMidrange", &NodeModel::midrange, nullptr},
      {&IID_IAudioMute, "IAudioMute", nullptr, &NodeModel::mute},
      {&IID_IAudioAutoGainControl, "IAudioAutoGainControl", nullptr, &NodeModel::agc},
      {&IID_IAudioLoudness, "IAudioLoudness", nullptr, &NodeModel::loudness},
  };
  return kinds;
}
constexpr int kControlKinds = 7;

int KindOf(const GUID& iid) {
  for (int k = 0; k < kControlKinds; ++k) {
    if (iid == *ControlKinds()[k].iid) return k;
  }
  return -1;
}

// A level control's channels, each with its range and level. Nothing, and a line saying why,
// when a call fails or the answers are more than a card holds.
std::optional<LevelModel> ReadLevels(IPerChannelDbLevel* control, const std::string& what,
                                     const std::string& name, CaptureResult& result) {
  UINT channels = 0;
  HRESULT hr = control->GetChannelCount(&channels);
  if (hr != S_OK) {
    Failed(result, what, name + "::GetChannelCount", hr, "the control is left out");
    return std::nullopt;
  }
  if (channels > kMaxChannels) {
    Problem(result, what,
            name + " has " + std::to_string(channels) +
                " channels, more than a card holds: the control is left out");
    return std::nullopt;
  }
  // With no channel there is no range to ask for: the card gets 0..0, step 0.
  LevelModel level;
  bool rangesDiffer = false;
  for (UINT channel = 0; channel < channels; ++channel) {
    const std::string at = "(" + std::to_string(channel) + ")";
    float minimum = 0, maximum = 0, step = 0;
    hr = control->GetLevelRange(channel, &minimum, &maximum, &step);
    if (hr != S_OK) {
      Failed(result, what, name + "::GetLevelRange" + at, hr, "the control is left out");
      return std::nullopt;
    }
    if (channel == 0) {
      level.min = minimum, level.max = maximum, level.step = step;
    } else if (minimum != level.min || maximum != level.max || step != level.step) {
      rangesDiffer = true;
    }
    float value = 0;
    hr = control->GetLevel(channel, &value);
    if (hr != S_OK) {
      Failed(result, what, name + "::GetLevel" + at, hr, "the control is left out");
      return std::nullopt;
    }
    level.levels.push_back(value);
  }
  if (rangesDiffer) {
    Problem(result, what, name + " has a range per channel: the card keeps channel 0's");
  }
  if (!Holdable(level)) {
    Problem(result, what,
            name + " answered what a card cannot hold (" + LevelsText(level) +
                "): the control is left out");
    return std::nullopt;
  }
  return level;
}

template <class T>
HRESULT ActivateKind(IPart* part, const ControlKind& kind, ComPtr<T>& out) {
  return part->Activate(CLSCTX_ALL, *kind.iid, ReceiveUntyped(out));
}

// Reads one control of a part into `node`. `listed`: the part's list named it, so that its
// absence is a failure rather than an answer.
void ReadControl(IPart* part, const ControlKind& kind, bool listed, const std::string& what,
                 NodeModel& node, CaptureResult& result) {
  const std::string activate = std::string("IPart::Activate(") + kind.interfaceName + ")";
  auto activated = [&](HRESULT hr) {
    if (hr == S_OK) return true;
    if (hr != E_NOINTERFACE || listed) {
      Failed(result, what, activate, hr, "the control is left out");
    }
    return false;
  };
  if (kind.level != nullptr) {
    ComPtr<IPerChannelDbLevel> control;
    if (activated(ActivateKind(part, kind, control))) {
      node.*kind.level = ReadLevels(control.Get(), what, kind.interfaceName, result);
    }
    return;
  }
  BOOL value = 0;
  HRESULT hr = S_OK;
  std::string call = kind.interfaceName;
  if (kind.value == &NodeModel::mute) {
    ComPtr<IAudioMute> control;
    if (!activated(ActivateKind(part, kind, control))) return;
    hr = control->GetMute(&value);
    call += "::GetMute";
  } else if (kind.value == &NodeModel::agc) {
    ComPtr<IAudioAutoGainControl> control;
    if (!activated(ActivateKind(part, kind, control))) return;
    hr = control->GetEnabled(&value);
    call += "::GetEnabled";
  } else {
    ComPtr<IAudioLoudness> control;
    if (!activated(ActivateKind(part, kind, control))) return;
    hr = control->GetEnabled(&value);
    call += "::GetEnabled";
  }
  if (hr != S_OK) {
    Failed(result, what, call, hr, "the control is left out");
    return;
  }
  node.*kind.value = static_cast<std::int32_t>(value);
}

}  // namespace

void ReadControls(IPart* part, const std::string& what, NodeModel& node, CaptureResult& result) {
  bool found[kControlKinds] = {};
  bool complete = true;  // the list was read whole: a kind not in it is not there
  UINT count = 0;
  const char* oneAtATime = "the kinds not listed are looked for one at a time";
  HRESULT hr = part->GetControlInterfaceCount(&count);
  if (hr != S_OK) {
    Failed(result, what, "IPart::GetControlInterfaceCount", hr, oneAtATime);
    complete = false;
    count = 0;
  }
  std::vector<int> listed;
  for (UINT i = 0; i < count; ++i) {
    const std::string at = "(" + std::to_string(i) + ")";
    ComPtr<IControlInterface> entry;
    hr = part->GetControlInterface(i, entry.Receive());
    if (hr != S_OK) {
      Failed(result, what, "IPart::GetControlInterface" + at, hr, oneAtATime);
      complete = false;
      continue;
    }
    GUID iid{};
    hr = entry->GetIID(&iid);
    if (hr != S_OK) {
      Failed(result, what, "IControlInterface::GetIID of entry " + std::to_string(i), hr,
             oneAtATime);
      complete = false;
      continue;
    }
    const int kind = KindOf(iid);
    if (kind >= 0) {
      if (!found[kind]) listed.push_back(kind);
      found[kind] = true;
      continue;
    }
    // A kind a card cannot hold: counted by its name and identifier.
    TaskString name;
    const bool named = entry->GetName(name.Receive()) == S_OK;
    ++result.unknownControls[(named ? Quoted(Utf8Of(name.Get())) + " " : "") + GuidText(iid)];
  }
  for (int kind : listed)
    ReadControl(part, ControlKinds()[kind], /*listed=*/true, what, node, result);
  if (complete) return;
  for (int kind = 0; kind < kControlKinds; ++kind) {
    if (!found[kind]) ReadControl(part, ControlKinds()[kind], /*listed=*/false, what, node, result);
  }
}

}  // namespace tavinmix
