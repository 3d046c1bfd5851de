// The topology as one JSON document: the endpoint and how it was opened, every part the walk
// showed with its controls and the library's controls it holds, the links between them, the
// endpoint's connection, and where each control was found; the reasons beside the endpoint that
// did not open and each control not found.
#include "text/json_writer.h"
#include "views/topology_view.h"

namespace tavinmix {
namespace {

// The card object a finding names, as the JSON document names parts: an endpoint by its
// identifier, a connector or part by its id.
std::string PartId(const std::string& key) {
  const std::string endpointKey = EndpointKey("");
  return key.rfind(endpointKey, 0) == 0 ? key.substr(endpointKey.size()) : key;
}

void WriteName(JsonWriter& json, const std::optional<std::string>& name) {
  if (name) {
    json.String(*name);
  } else {
    json.Null();
  }
}

void WriteControls(JsonWriter& json, const std::vector<PartControl>& controls) {
  json.BeginArray();
  for (const auto& control : controls) {
    json.BeginObject();
    json.Key("kind").String(control.kind);
    if (control.level) {
      json.Key("levels").BeginArray();
      for (double level : control.level->levels) json.Level(level);
      json.EndArray();
      json.Key("min").Level(control.level->min);
      json.Key("max").Level(control.level->max);
      json.Key("step").Level(control.level->step);
    } else {
      json.Key("state").Integer(control.state);
    }
    json.EndObject();
  }
  json.EndArray();
}

void WriteFills(JsonWriter& json, const Marks& marks, const std::string& key) {
  json.Key("fills").BeginArray();
  if (const auto* names = SlotsOf(marks, key)) {
    for (const auto& name : *names) json.String(name);
  }
  json.EndArray();
}

void WriteParts(JsonWriter& json, const TopologyView& view) {
  json.Key("parts").BeginArray();
  json.BeginObject();
  json.Key("id").String(view.endpoint.id);
  json.Key("name");
  WriteName(json, view.endpoint.name);
  json.Key("type").String("endpoint");
  json.Key("adapter").Null();
  json.Key("controls");
  WriteControls(json, ControlsOf(view.endpoint));
  WriteFills(json, view.marks, EndpointKey(view.endpoint.id));
  json.EndObject();
  for (const auto& id : view.tree.Shown()) {
    const GraphNode& node = *view.graph.Find(id);
    json.BeginObject();
    json.Key("id").String(node.model->id);
    json.Key("name");
    WriteName(json, node.model->name);
    json.Key("type").String(node.connector ? "connector" : "part");
    json.Key("adapter").String(view.graph.Card().adapters[node.adapter].name);
    json.Key("controls");
    WriteControls(json, ControlsOf(*node.model));
    WriteFills(json, view.marks, node.model->id);
    json.EndObject();
  }
  json.EndArray();
}

// The links between the parts shown, in signal-flow direction, and the endpoint's connection.
void WriteLinks(JsonWriter& json, const TopologyView& view) {
  const std::vector<std::string>& order = view.tree.Shown();
  const std::set<std::string> shown(order.begin(), order.end());
  json.Key("links").BeginArray();
  for (const auto& id : order) {
    for (const auto& to : view.graph.Find(id)->outgoing) {
      if (!shown.count(to)) continue;
      json.BeginArray().String(id).String(to).EndArray();
    }
  }
  json.EndArray();
  json.Key("connection");
  if (view.tree.Connection().empty()) {
    json.Null();
  } else {
    json.BeginObject();
    json.Key("endpoint").String(view.endpoint.id);
    json.Key("connector").String(view.tree.Connection());
    json.EndObject();
  }
}

// The lines of the reason for the device (no control) or for `control`, if there is one.
void WriteReasons(JsonWriter& json, const std::vector<Reason>& reasons,
                  std::optional<Control> control) {
  for (const Reason& reason : reasons) {
    if (reason.control != control || (!control && !reason.device)) continue;
    json.Key("reasons").BeginArray();
    for (const auto& line : reason.lines) json.String(line);
    json.EndArray();
    return;
  }
}

}  // namespace

std::string RenderJson(const TopologyView& view) {
  JsonWriter json;
  json.BeginObject();
  json.Key("direction").String(view.role == Role::Playback ? "playback" : "recording");
  json.Key("endpoint").BeginObject();
  json.Key("index").Integer(view.listed.index.value_or(-1));
  json.Key("name").String(view.listed.name);
  json.Key("identifier").String(view.endpoint.id);
  WriteReasons(json, view.reasons, std::nullopt);
  json.EndObject();
  json.Key("openedAs").String(view.role == Role::Playback     ? "playback"
                              : view.role == Role::Microphone ? "microphone"
                                                              : "line");
  json.Key("openResult").Integer(view.openResult);
  WriteParts(json, view);
  WriteLinks(json, view);

  json.Key("controls").BeginArray();
  for (const auto& f : view.findings) {
    json.BeginObject();
    json.Key("control").String(Info(f.control).name);
    json.Key("status").String(StatusName(f.status));
    json.Key("part");
    if (f.key) {
      json.String(PartId(*f.key));
    } else {
      json.Null();
    }
    WriteReasons(json, view.reasons, f.control);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return json.Text();
}

}  // namespace tavinmix
