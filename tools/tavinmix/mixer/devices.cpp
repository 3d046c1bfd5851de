/*
 * Chooses the sound card's playback, microphone and line-input endpoints and an optional virtual
 * device, opens them through the library, and renders the result. OpenDevices first resolves the
 * named roles and then picks the unnamed ones. It drops any endpoint whose identifier cannot
 * select it, opens the card, and decodes the card's result into per-role opened flags. It opens
 * the virtual device last. CloseDevices closes both the card and the virtual device.
 */
#include "mixer/devices.h"

#include <tavinsound.h>

#include <vector>

#include "text/text.h"

namespace tavinmix {
namespace {

// OpenSoundCard's result is the exclusive-or of these over the devices that failed; the eight
// combinations give eight distinct values.
constexpr std::array<int, 3> kFailureCodes{1, 3, 6};  // by Role

// The roles an OpenSoundCard result says failed.
std::array<bool, 3> FailedRoles(int openResult) {
  // Tries every subset of roles (bit i set for role i) until its exclusive-or matches. A result of
  // 5 is 3 ^ 6, so the microphone and line input failed. A result of 0 means none failed.
  for (int failed = 0; failed < 8; ++failed) {
    int code = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      if (failed & (1 << i)) code ^= kFailureCodes[i];
    }
    if (code == openResult) return {(failed & 1) != 0, (failed & 2) != 0, (failed & 4) != 0};
  }
  // A result that no subset produces marks every role as failed.
  return {true, true, true};
}

std::size_t Slot(Role role) { return static_cast<std::size_t>(role); }

constexpr const char* kHidden =
    " cannot be opened: an endpoint before it has its whole identifier in its own";

const Endpoint* ChoosePlayback(const std::vector<Endpoint>& playback) {
  const Endpoint* first = nullptr;
  for (const auto& e : playback) {
    // An endpoint whose index tests false is skipped. The default endpoint wins; otherwise the
    // first remaining endpoint is used.
    if (!e.index) continue;
    if (e.isDefault) return &e;
    if (!first) first = &e;
  }
  return first;
}

const Endpoint* ChooseMicrophone(const std::vector<Endpoint>& recording, const Endpoint* line) {
  const Endpoint* first = nullptr;
  for (const auto& e : recording) {
    // The line input's endpoint is excluded, but at this point it is set only when the line input
    // was named.
    if (!e.index || &e == line || !NamedMicrophone(e)) continue;
    if (e.isDefault) return &e;
    if (!first) first = &e;
  }
  return first;
}

const Endpoint* ChooseLine(const std::vector<Endpoint>& recording, const Endpoint* mic) {
  const Endpoint* best = nullptr;
  auto rank = [](const Endpoint& e) {
    // The lowest rank wins: a non-microphone default is 0, another non-microphone is 1, a
    // microphone default is 2, and any other microphone is 3. Ties keep the earlier endpoint.
    return (NamedMicrophone(e) ? 2 : 0) + (e.isDefault ? 0 : 1);
  };
  for (const auto& e : recording) {
    if (!e.index || &e == mic) continue;
    if (!best || rank(e) < rank(*best)) best = &e;
  }
  return best;
}

}  // namespace

std::string_view RoleName(Role role) {
  switch (role) {
    case Role::Playback: return "playback device";
    case Role::Microphone: return "microphone";
    case Role::Line: return "line input";
    case Role::Virtual: return "virtual device";
  }
  return "";
}

std::optional<Devices> OpenDevices(const EndpointLists& lists, const DeviceTexts& texts,
                                   std::string& error) {
  Devices devices;
  // The named devices first: the choices for the other roles leave them out.
  for (Role role : kRoles) {
    const auto& text = texts.roles[Slot(role)];
    // An empty text or "none" in any case skips the role. Because a text is present, the role is
    // also not chosen automatically below, so it stays without a device.
    if (!text || text->empty() || LowerAscii(*text) == "none") continue;
    const EndpointChoice choice =
        FindEndpoint(lists.Of(role == Role::Playback), *text, role == Role::Playback);
    if (!choice.endpoint) {
      error = std::string(RoleName(role)) + ": " + choice.error;
      return std::nullopt;
    }
    devices.roles[Slot(role)] = {choice.endpoint, true, false};
  }
  auto& play = devices.roles[Slot(Role::Playback)];
  auto& mic = devices.roles[Slot(Role::Microphone)];
  auto& line = devices.roles[Slot(Role::Line)];
  // Order matters here: the microphone excludes only a named line input, and then the line input
  // excludes the microphone just chosen.
  if (!texts.roles[Slot(Role::Playback)]) play.endpoint = ChoosePlayback(lists.playback);
  if (!texts.roles[Slot(Role::Microphone)]) {
    mic.endpoint = ChooseMicrophone(lists.recording, line.endpoint);
  }
  if (!texts.roles[Slot(Role::Line)]) line.endpoint = ChooseLine(lists.recording, mic.endpoint);

  // The library opens the first endpoint whose identifier contains the text it is given.
  std::array<std::string, 3> identifiers;
  for (Role role : kRoles) {
    DeviceState& device = devices.roles[Slot(role)];
    if (!device.endpoint) continue;
    if (!IdentifierPicks(lists.Of(role == Role::Playback), *device.endpoint)) {
      // A named endpoint is an error when its identifier cannot select it. An automatically chosen
      // endpoint is dropped instead.
      if (device.named) {
        error = "the " + std::string(RoleName(role)) + " " + Describe(*device.endpoint) + kHidden;
        return std::nullopt;
      }
      device.endpoint = nullptr;
      continue;
    }
    // A role without an endpoint keeps an empty identifier in its position of the OpenSoundCard
    // call.
    identifiers[Slot(role)] = device.endpoint->identifier;
  }

  devices.openResult =
      OpenSoundCard(identifiers[0].c_str(), identifiers[1].c_str(), identifiers[2].c_str());
  const auto failed = FailedRoles(devices.openResult);
  for (Role role : kRoles) {
    DeviceState& device = devices.roles[Slot(role)];
    // A role counts as opened only when it has an endpoint and the result does not list it as
    // failed.
    device.opened = device.endpoint && !failed[Slot(role)];
  }

  const auto& virtualText = texts.virtualText;
  if (virtualText && !virtualText->empty() && LowerAscii(*virtualText) != "none") {
    const EndpointChoice choice = FindEndpoint(lists.playback, *virtualText, true);
    if (!choice.endpoint || !IdentifierPicks(lists.playback, *choice.endpoint)) {
      error = choice.endpoint ? "the virtual device " + Describe(*choice.endpoint) + kHidden
                              : "virtual device: " + choice.error;
      // The card opened above is closed again before the error is returned.
      CloseDevices();
      return std::nullopt;
    }
    devices.virtualDevice = {choice.endpoint, true, false};
    devices.virtualDevice.opened = OpenVirtual_1(choice.endpoint->identifier.c_str()) == 0;
  }
  return devices;
}

void CloseDevices() {
  // Both always answer 0.
  (void)CloseSoundCard(0);
  (void)CloseVirtual_1();
}

std::string RenderDevices(const Devices& devices,
                          const std::map<Role, std::vector<std::string>>& notes) {
  Table table;
  auto row = [&table, &notes](Role role, const DeviceState& device) {
    std::string text = "(none)";
    if (device.endpoint) {
      text = Describe(*device.endpoint);
      // The scan that failed may still have found some of the device's controls.
      if (!device.opened) text += " (did not open)";
    }
    table.Row({std::string(RoleName(role)), text});
    if (const auto found = notes.find(role); found != notes.end()) {
      for (const auto& note : found->second) table.Note(note);
    }
  };
  for (Role role : kRoles) row(role, devices.roles[Slot(role)]);
  // The virtual row appears only when a virtual device was chosen. Each row is followed by its
  // role's notes, if any.
  if (devices.virtualDevice.endpoint) row(Role::Virtual, devices.virtualDevice);
  return table.Render();
}

std::string RenderDeviceNames() {
  std::array<char, TAVIN_NAME_BUFFER_SIZE> playback{}, line{}, mic{};
  // The names come back in playback, line, microphone order. The table shows the microphone before
  // the line input, and shows an empty name as "(none)".
  GetDeviceNames(playback.data(), line.data(), mic.data());
  auto shown = [](const char* name) {
    return *name ? EscapeControls(Latin1ToUtf8(name)) : std::string("(none)");
  };
  Table table;
  table.Row({"playback", shown(playback.data())});
  table.Row({"microphone", shown(mic.data())});
  table.Row({"line input", shown(line.data())});
  return table.Render();
}

}  // namespace tavinmix
