#include "devices.h"

#include <tavinsound.h>

#include <algorithm>
#include <cctype>

namespace tavinmixer {
namespace {

bool NameHolds(const std::string& name, const std::string& lowerWord) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find(lowerWord) != std::string::npos;
}

using DeviceFn = int(TAVINSOUND_CALL*)(unsigned int, char*, char*);
using CountFn = int(TAVINSOUND_CALL*)(int*);

int ListDirection(CountFn count, DeviceFn device, std::vector<Endpoint>& out) {
  int n = 0;
  if (const int result = count(&n); result != 0) return result;
  for (int i = 0; i < n; ++i) {
    // The name is written whole, with no bound the caller can give: room for far more than the
    // system's friendly names take.
    char name[4096] = {};
    char id[TAVIN_NAME_BUFFER_SIZE] = {};
    if (const int result = device(unsigned(i), name, id); result != 0) return result;
    out.push_back({name, id, false});
  }
  return 0;
}

void MarkDefault(std::vector<Endpoint>& endpoints, const char* name) {
  if (name[0] == '\0') return;
  for (Endpoint& endpoint : endpoints) {
    if (endpoint.name == name) {
      endpoint.isDefault = true;
      return;
    }
  }
}

}  // namespace

Endpoints ListEndpoints() {
  Endpoints endpoints;
  endpoints.result = ListDirection(GetNumberPlayDevices, GetPlayBackDevice, endpoints.playback);
  if (endpoints.result == 0) {
    endpoints.result =
        ListDirection(GetNumberRecordDevices, GetRecordDevice, endpoints.recording);
  }
  if (endpoints.result != 0) return endpoints;

  // The defaults, as the library finds them: it opens the default playback endpoint and the
  // default recording endpoint (as microphone or line input, by its name), and names them.
  // Nothing is written to the card, and the close writes nothing back.
  (void)OpenDefaultDevices();  // a failed open leaves its name out, which is all that counts
  char playback[TAVIN_NAME_BUFFER_SIZE] = {};
  char line[TAVIN_NAME_BUFFER_SIZE] = {};
  char mic[TAVIN_NAME_BUFFER_SIZE] = {};
  GetDeviceNames(playback, line, mic);
  (void)CloseSoundCard(0);  // always 0
  MarkDefault(endpoints.playback, playback);
  MarkDefault(endpoints.recording, mic[0] != '\0' ? mic : line);
  return endpoints;
}

std::vector<int> ChoiceOrder(const Endpoints& endpoints, Device device) {
  const bool playback = device == Device::kPlayback || device == Device::kVirtual;
  const std::vector<Endpoint>& list = playback ? endpoints.playback : endpoints.recording;
  std::vector<int> order;
  auto add = [&](auto&& wanted) {
    for (int i = 0; i < int(list.size()); ++i) {
      if (wanted(list[i]) && std::find(order.begin(), order.end(), i) == order.end()) {
        order.push_back(i);
      }
    }
  };
  auto isDefault = [](const Endpoint& e) { return e.isDefault; };
  auto other = [](const Endpoint& e) { return !e.isDefault; };
  auto any = [](const Endpoint&) { return true; };
  switch (device) {
    case Device::kPlayback:
    case Device::kMicrophone:
      add(isDefault);
      break;
    case Device::kLineInput:
      add([](const Endpoint& e) { return !e.isDefault && NameHolds(e.name, "line"); });
      add(other);
      break;
    case Device::kVirtual:
      add(other);
      break;
  }
  add(any);
  order.push_back(kNone);
  return order;
}

Picks FirstChoices(const Endpoints& endpoints) {
  Picks picks{};
  for (int d = 0; d < kDeviceCount; ++d) picks[d] = ChoiceOrder(endpoints, Device(d)).front();
  return picks;
}

std::array<bool, 3> FailedDevices(int openResult) {
  // Each non-zero result is the exclusive-or of a distinct subset of {1, 3, 6}.
  for (int subset = 0; subset < 8; ++subset) {
    const int code = (subset & 1 ? 1 : 0) ^ (subset & 2 ? 3 : 0) ^ (subset & 4 ? 6 : 0);
    if (code == openResult) return {bool(subset & 1), bool(subset & 2), bool(subset & 4)};
  }
  return {true, true, true};  // no such result: take nothing as opened
}

OpenOutcome OpenDevices(const Endpoints& endpoints, const Picks& picks) {
  OpenOutcome outcome;
  auto text = [&](Device device) -> std::string {
    const int pick = picks[int(device)];
    const bool playback = device == Device::kPlayback || device == Device::kVirtual;
    const std::vector<Endpoint>& list = playback ? endpoints.playback : endpoints.recording;
    if (pick < 0 || pick >= int(list.size())) return {};
    return list[pick].id;
  };
  const std::string play = text(Device::kPlayback);
  const std::string mic = text(Device::kMicrophone);
  const std::string line = text(Device::kLineInput);
  const std::string virt = text(Device::kVirtual);
  outcome.asked = {!play.empty(), !mic.empty(), !line.empty(), !virt.empty()};

  if (!play.empty() || !mic.empty() || !line.empty()) {
    const std::array<bool, 3> failed =
        FailedDevices(OpenSoundCard(play.c_str(), mic.c_str(), line.c_str()));
    for (int d = 0; d < 3; ++d) outcome.opened[d] = outcome.asked[d] && !failed[d];
    char playback[TAVIN_NAME_BUFFER_SIZE] = {};
    char lineName[TAVIN_NAME_BUFFER_SIZE] = {};
    char micName[TAVIN_NAME_BUFFER_SIZE] = {};
    GetDeviceNames(playback, lineName, micName);
    outcome.names[int(Device::kPlayback)] = playback;
    outcome.names[int(Device::kMicrophone)] = micName;
    outcome.names[int(Device::kLineInput)] = lineName;
  }
  if (!virt.empty()) {
    outcome.opened[int(Device::kVirtual)] = OpenVirtual_1(virt.c_str()) == 0;
    // The library keeps no name for the virtual device: the listing's is the one it opened.
    outcome.names[int(Device::kVirtual)] = endpoints.playback[picks[int(Device::kVirtual)]].name;
  }
  return outcome;
}

void CloseDevices(bool restore) {
  (void)CloseSoundCard(restore ? 1 : 0);  // always 0
  (void)CloseVirtual_1();                 // always 0
}

}  // namespace tavinmixer
