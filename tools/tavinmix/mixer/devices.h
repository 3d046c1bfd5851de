// The devices `get`, `set` and `mixer` open: a playback device, a microphone and a line input
// (and the virtual device), each named on the command line or chosen as a host would.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mixer/controls.h"
#include "mixer/endpoints.h"

namespace tavinmix {

// The three devices of the sound card (Role::Virtual is the virtual device, beside it).
constexpr std::array<Role, 3> kRoles{Role::Playback, Role::Microphone, Role::Line};

// "playback device", "microphone", "line input", "virtual device".
std::string_view RoleName(Role role);

// What the command line says of each role (indexed by Role): nothing (choose one), a text that
// picks an endpoint (see FindEndpoint), or "" (or "none"): leave the role closed.
struct DeviceTexts {
  std::array<std::optional<std::string>, 3> roles;
  std::optional<std::string> virtualText;  // the virtual device opens only when named
};

struct DeviceState {
  const Endpoint* endpoint = nullptr;  // into the EndpointLists the devices were chosen from
  bool named = false;                  // named on the command line, not chosen
  bool opened = false;
};

struct Devices {
  std::array<DeviceState, 3> roles;  // indexed by Role
  DeviceState virtualDevice;
  int openResult = 0;  // OpenSoundCard's
};

// Chooses the endpoint of each role and opens them with one OpenSoundCard, by their whole
// identifiers. A role with no text gets:
//   playback:   the default playback endpoint;
//   microphone: the default recording endpoint if its name says "mic", else the first that does;
//   line input: the first recording endpoint other than the microphone, those whose names do not
//               say "mic" first, the default first among equals.
// A text that picks nothing is an error (one line, and nothing is opened). A device that does
// not open is not: its scan may have found some of its controls all the same, and a control
// it lacks says so when it is read.
std::optional<Devices> OpenDevices(const EndpointLists& lists, const DeviceTexts& texts,
                                   std::string& error);

// Closes the sound card without restore (a set must stay) and the virtual device.
void CloseDevices();

// The devices chosen for each role, as an aligned "Devices" section: "#0 Speakers", "(none)",
// and "(did not open)" after one that the library could not open, with the lines `notes`
// holds for its role below it.
std::string RenderDevices(const Devices& devices,
                          const std::map<Role, std::vector<std::string>>& notes = {});

// The three names GetDeviceNames reports, as an aligned "Devices" section.
std::string RenderDeviceNames();

}  // namespace tavinmix
