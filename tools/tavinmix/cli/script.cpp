// tavinmix get, set and mixer: one control or the whole mixer, for people and scripts. Every
// run loads the card (on the simulator), opens the devices, does its one thing, and closes
// everything again without restore, so that a set stays; a set writes the card back.
#include <tavinsound.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "mixer/adjust.h"
#include "state/card_state.h"
#include "cli/commands.h"
#include "text/json_writer.h"
#include "state/simulator.h"
#include "views/mixer_view.h"
#include "views/scan_reasons.h"
#include "text/text.h"

namespace tavinmix {
namespace {

void Error(const std::string& message) { std::fprintf(stderr, "tavinmix: %s\n", message.c_str()); }

// A device that is there but not active: "Headphones (Reference Audio) is no longer present".
std::string Departed(const Endpoint& endpoint) {
  const std::string name = EscapeControls(endpoint.name.empty() ? endpoint.identifier : endpoint.name);
  return name + (endpoint.state == "disabled" ? " is disabled" : " is no longer present");
}

// The endpoint a text names among those that are not active (unplugged, disabled, gone), as
// whole identifier or name, or else as the one endpoint whose identifier or name holds it.
const Endpoint* InactiveNamed(const std::vector<Endpoint>& endpoints, const std::string& text) {
  const std::string wanted = LowerAscii(text);
  const auto holds = [&](const Endpoint& e) {
    return LowerAscii(e.identifier).find(wanted) != std::string::npos ||
           LowerAscii(e.name).find(wanted) != std::string::npos;
  };
  // A text that an active endpoint holds too is not about one that went away.
  for (const Endpoint& e : endpoints) {
    if (e.index && holds(e)) return nullptr;
  }
  const Endpoint* holder = nullptr;
  int holders = 0;
  for (const Endpoint& e : endpoints) {
    if (e.index) continue;
    const std::string id = LowerAscii(e.identifier);
    const std::string name = LowerAscii(e.name);
    if (id == wanted || name == wanted) return &e;
    if (holds(e)) {
      holder = &e;
      ++holders;
    }
  }
  return holders == 1 ? holder : nullptr;
}

// When a device named on the command line is not active any more, why in one line.
std::optional<std::string> NamedDeviceGone(const EndpointLists& lists, const DeviceTexts& texts) {
  for (Role role : {Role::Playback, Role::Microphone, Role::Line, Role::Virtual}) {
    const auto& text = role == Role::Virtual ? texts.virtualText
                                             : texts.roles[static_cast<std::size_t>(role)];
    if (!text || text->empty()) continue;
    const bool playback = role == Role::Playback || role == Role::Virtual;
    if (FindEndpoint(lists.Of(playback), *text, playback).endpoint) continue;
    if (const Endpoint* gone = InactiveNamed(lists.Of(playback), *text)) return Departed(*gone);
  }
  return std::nullopt;
}

// Why, in one line, when `device` was opened and its endpoint is not active in `now`.
std::optional<std::string> GoneFrom(const EndpointLists& now, const DeviceState& device) {
  if (!device.opened || !device.endpoint) return std::nullopt;
  for (const Endpoint& e : now.Of(device.endpoint->playback)) {
    if (e.identifier == device.endpoint->identifier && !e.index) return Departed(e);
  }
  return std::nullopt;
}

// The open device that is no longer active now, if one is (it went away during the run).
std::optional<std::string> OpenDeviceGone(const Devices& devices) {
  const EndpointLists now = AllEndpoints();
  for (const DeviceState& device : devices.roles) {
    if (auto gone = GoneFrom(now, device)) return gone;
  }
  return GoneFrom(now, devices.virtualDevice);
}

// Why a control has no reading, with the device it belongs to: "no control (the line input
// #1 Line In has none)", "not open (no device is open)".
std::string StatusReason(Control control, int status, const Devices& devices) {
  std::string reason = StatusName(status);
  const Role role = Info(control).role;
  const DeviceState& device =
      role == Role::Virtual ? devices.virtualDevice : devices.roles[static_cast<std::size_t>(role)];
  std::string where;
  if (status == TAVIN_STATUS_FAILED) {
    // A failure on a device that went away is no mystery: say that it went.
    if (auto gone = GoneFrom(AllEndpoints(), device)) return *gone;
  }
  if (status == TAVIN_STATUS_NOT_OPEN) {
    where = "no device is open";
  } else if (status == TAVIN_STATUS_NO_CONTROL && !device.endpoint) {
    where = "no " + std::string(RoleName(role)) + " is open";
  } else if (status == TAVIN_STATUS_NO_CONTROL) {
    where = "the " + std::string(RoleName(role)) + " " + Describe(*device.endpoint) +
            (device.opened ? " has none" : " did not open");
  }
  return where.empty() ? reason : reason + " (" + where + ")";
}

void PrintControl(const Options& options, const MixerRow& row) {
  if (options.json) {
    JsonWriter json;
    WriteControlJson(json, row);
    std::fputs(json.Text().c_str(), stdout);
  } else if (row.reading.status == TAVIN_STATUS_OK) {
    std::printf("%s\n", FormatPlain(Info(row.control).kind, row.reading.value).c_str());
  }
}

void WriteDeviceJson(JsonWriter& json, const DeviceState& device,
                     const std::vector<std::string>& reasons = {}) {
  if (!device.endpoint) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("index").Integer(device.endpoint->index.value_or(-1));
  json.Key("name").String(device.endpoint->name);
  json.Key("identifier").String(device.endpoint->identifier);
  json.Key("named").Bool(device.named);
  json.Key("opened").Bool(device.opened);
  if (!reasons.empty()) {
    json.Key("reasons").BeginArray();
    for (const auto& reason : reasons) json.String(reason);
    json.EndArray();
  }
  json.EndObject();
}

// The reasons of the open beside what they explain: a device's by its role, a control's on its
// row. The library's choice of one boost of two is no stop, and the mixer shows it as before.
std::map<Role, std::vector<std::string>> AttachReasons(const Devices& devices, Mixer& mixer) {
  std::map<Role, std::vector<std::string>> byDevice;
  const auto reasons = ExplainRecordedOpen(devices, mixer);
  if (!reasons) return byDevice;
  for (const Reason& reason : *reasons) {
    if (reason.choice) continue;
    if (reason.device) byDevice[*reason.device] = reason.lines;
    for (MixerRow& row : mixer) {
      if (reason.control == row.control) row.reasons = reason.lines;
    }
  }
  return byDevice;
}

// Loads the card, opens the devices, runs `body` on them, closes, and keeps the card where
// the run changes it. Returns the exit code.
int WithDevices(const Options& options, bool changes,
                const std::function<int(const Devices&)>& body) {
  std::string error;
  const auto card = CardFile::Load(options.card, changes, error);
  if (!card) {
    Error(error);
    return 1;
  }
  const EndpointLists lists = AllEndpoints();
  RecordCalls(true);  // what the scans do, for the reasons a control is not found
  const auto devices = OpenDevices(lists, options.devices, error);
  RecordCalls(false);
  if (!devices) {
    Error(NamedDeviceGone(lists, options.devices).value_or(error));
    return 1;
  }
  int code = body(*devices);
  CloseDevices();
  if (changes && !card->Keep(error)) {
    Error("the change is made but not kept: " + error);
    code = 1;
  }
  if (options.save && !SaveCardAs(*options.save, error)) {
    Error(error);
    code = 1;
  }
  return code;
}

}  // namespace

int RunGet(const Options& options) {
  return WithDevices(options, false, [&](const Devices& devices) {
    const MixerRow row = ReadRow(options.control);
    PrintControl(options, row);
    if (row.reading.status == TAVIN_STATUS_OK) return 0;
    Error(std::string(Info(options.control).name) + ": " +
          StatusReason(options.control, row.reading.status, devices));
    return 1;
  });
}

int RunSet(const Options& options) {
  return WithDevices(options, true, [&](const Devices& devices) {
    const SetOutcome outcome = ApplyRequest(options.control, options.request);
    const MixerRow row{
        options.control, outcome.reading,
        outcome.reading.status == TAVIN_STATUS_OK ? ControlRange(options.control) : std::nullopt,
        {}};
    if (outcome.ok) {
      PrintControl(options, row);
      return 0;
    }
    const ControlInfo& info = Info(options.control);
    std::string why = !outcome.reason.empty()
                          ? outcome.reason
                          : StatusReason(options.control, outcome.status, devices);
    if (outcome.reason.empty() && outcome.reading.status == TAVIN_STATUS_OK) {
      // The setter said no and the control is not as asked: say what it is.
      why = "failed (it reads " + FormatValue(info.kind, outcome.reading.value) + ")";
    }
    Error(std::string(info.name) + ": " + why);
    return 1;
  });
}

int RunMixer(const Options& options) {
  return WithDevices(options, false, [&](const Devices& devices) {
    Mixer mixer = ReadMixer();
    const auto reasons = AttachReasons(devices, mixer);
    // A device that went away while the mixer was read: its controls say "failed", and one
    // line says why.
    const std::optional<std::string> gone = OpenDeviceGone(devices);
    if (gone) Error(*gone);
    const int code = gone ? 1 : 0;
    if (!options.json) {
      std::printf("Devices\n%s\nMixer\n%s", RenderDevices(devices, reasons).c_str(),
                  RenderMixer(mixer, {}, true).c_str());
      return code;
    }
    JsonWriter json;
    json.BeginObject();
    json.Key("devices").BeginObject();
    for (Role role : kRoles) {
      json.Key(role == Role::Playback     ? "playback"
               : role == Role::Microphone ? "microphone"
                                          : "line");
      const auto found = reasons.find(role);
      WriteDeviceJson(json, devices.roles[static_cast<std::size_t>(role)],
                      found == reasons.end() ? std::vector<std::string>{} : found->second);
    }
    json.Key("virtual");
    WriteDeviceJson(json, devices.virtualDevice);
    json.EndObject();
    json.Key("controls").BeginArray();
    for (const MixerRow& row : mixer) WriteControlJson(json, row);
    json.EndArray();
    json.EndObject();
    std::fputs(json.Text().c_str(), stdout);
    return code;
  });
}

int RunWhy(const Options& options) {
  return WithDevices(options, false, [&](const Devices& devices) {
    const auto explained = ExplainRecordedOpen(devices, ReadMixer(), options.whyControl);
    if (!explained) {
      Error("why reads the simulator's record of the library's calls, which this simulator "
            "does not keep");
      return 1;
    }
    const std::vector<Reason>& reasons = *explained;
    if (options.json) {
      JsonWriter json;
      json.BeginObject();
      json.Key("reasons").BeginArray();
      for (const Reason& reason : reasons) {
        json.BeginObject();
        json.Key("subject").String(reason.subject);
        json.Key("state").String(reason.state);
        json.Key("lines").BeginArray();
        for (const auto& line : reason.lines) json.String(line);
        json.EndArray();
        json.EndObject();
      }
      json.EndArray();
      json.EndObject();
      std::fputs(json.Text().c_str(), stdout);
    } else if (reasons.empty()) {
      std::printf("%s\n", options.whyControl
                               ? (std::string(Info(*options.whyControl).name) +
                                  ": the library found it")
                                     .c_str()
                               : "every device opened and every control was found");
    } else {
      std::fputs(RenderReasons(reasons).c_str(), stdout);
    }
    return 0;
  });
}

int RunReset(const Options& options) {
  std::string done, error;
  if (!ResetCard(options.card, done, error)) {
    Error(error);
    return 1;
  }
  std::printf("%s\n", done.c_str());
  return 0;
}

}  // namespace tavinmix
