// tavinmix topology: the adapter topology seen from one endpoint, as the library's scans walk
// it, with each part marked with the controls (their get/set names) the library found on it:
// upstream of the output connector for playback (where the tone chain and the monitor branches
// are), and for capture every connector of the adapter with what lies downstream of it (where
// the boost and the line-input switch are). --dot writes the same as a Graphviz graph, --json
// as one JSON document.
#include <tavinsim.h>
#include <tavinsound.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "card/card_reader.h"
#include "cli/commands.h"
#include "mixer/devices.h"
#include "mixer/endpoints.h"
#include "state/card_state.h"
#include "state/simulator.h"
#include "text/text.h"
#include "views/mixer_view.h"
#include "views/scan_reasons.h"
#include "views/topology_view.h"

namespace tavinmix {
namespace {

// Which endpoint to show: the default one of the direction, or the one the text picks.
const Endpoint* ChooseEndpoint(const Options& options, const EndpointLists& lists,
                               std::string& error) {
  const bool playback = !options.capture;
  const bool any = std::any_of(lists.Of(playback).begin(), lists.Of(playback).end(),
                               [](const Endpoint& e) { return e.index.has_value(); });
  if (!any) {
    const bool other = std::any_of(lists.Of(!playback).begin(), lists.Of(!playback).end(),
                                   [](const Endpoint& e) { return e.index.has_value(); });
    error = std::string("the card has no active ") + (playback ? "playback" : "recording") +
            " endpoint" +
            (other ? playback ? ": tavinmix topology recording shows its recording side"
                              : ": tavinmix topology playback shows its playback side"
                   : "");
    return nullptr;
  }
  const EndpointChoice choice =
      FindEndpoint(lists.Of(playback), options.endpointText.value_or("default"), playback);
  error = choice.error;
  return choice.endpoint;
}

// Why the endpoint did not open and why each control of its role was not found, from the
// record of the open above; none where the simulator keeps no record. The library's choice of
// one boost of two is no stop: the summary of the controls says it already.
std::vector<Reason> OpenReasons(Role role, const Endpoint& listed, int opened,
                                const std::vector<SlotFinding>& findings) {
  Devices devices;
  DeviceState& device = devices.roles[static_cast<std::size_t>(role)];
  device.endpoint = &listed;
  device.named = true;
  device.opened = opened == 0;  // the one role opened: any failure is its own
  devices.openResult = opened;
  std::vector<MixerRow> rows;
  for (const auto& f : findings) rows.push_back({f.control, {f.status, 0}, std::nullopt, {}});
  std::vector<Reason> reasons = ExplainRecordedOpen(devices, rows).value_or(std::vector<Reason>{});
  std::erase_if(reasons, [](const Reason& r) { return r.choice; });
  return reasons;
}

}  // namespace

int RunTopology(const Options& options) {
  std::string error;
  if (!CardFile::Load(options.card, false, error)) {
    std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
    return 1;
  }
  const EndpointLists lists = AllEndpoints();
  const Endpoint* listed = ChooseEndpoint(options, lists, error);
  if (!listed) {
    std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
    return 1;
  }
  const CardModel card = CardFromSnapshot(nlohmann::json::parse(TavinSim_Snapshot()));
  const CardGraph graph(card);
  const EndpointModel* endpoint = graph.FindEndpoint(listed->identifier);
  if (!endpoint) {
    std::fprintf(stderr, "tavinmix: the endpoint %s is not in the simulator's card\n",
                 EscapeControls(listed->identifier).c_str());
    return 1;
  }

  // Open the endpoint in the one role a host would give it, so that only that role's scan
  // marks parts: a recording endpoint is the microphone when its name says so.
  const Role role = !options.capture          ? Role::Playback
                    : NamedMicrophone(*listed) ? Role::Microphone
                                               : Role::Line;
  std::array<std::string, 3> texts;
  texts[static_cast<std::size_t>(role)] = listed->identifier;
  RecordCalls(true);  // what the scan does, for the reasons a control is not found
  const int opened = OpenSoundCard(texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
  RecordCalls(false);
  std::vector<Control> controls;
  for (const auto& info : AllControls()) {
    if (info.role == role) controls.push_back(info.control);
  }
  const std::vector<SlotFinding> findings = ProbeSlots(controls);
  (void)CloseSoundCard(0);  // always 0

  const std::vector<Reason> reasons = OpenReasons(role, *listed, opened, findings);

  Marks marks;
  for (const auto& f : findings) {
    if (f.key) marks[*f.key].push_back(std::string(Info(f.control).name));
  }
  TreeWriter tree(graph, marks);
  tree.Endpoint(*endpoint, role == Role::Playback);
  if (role != Role::Playback) tree.Connectors();

  const TopologyView view{graph, *endpoint, *listed, role, opened, tree, marks, findings, reasons};
  if (options.dot) {
    std::fputs(RenderDot(view).c_str(), stdout);
  } else if (options.json) {
    std::fputs(RenderJson(view).c_str(), stdout);
  } else {
    const std::string open = "OpenSoundCard(\"" + EscapeControls(texts[0]) + "\", \"" +
                             EscapeControls(texts[1]) + "\", \"" + EscapeControls(texts[2]) +
                             "\")";
    std::fputs(RenderText(view, open).c_str(), stdout);
  }
  return 0;
}

}  // namespace tavinmix
