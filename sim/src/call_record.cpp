// The record of the calls a caller made on the card's objects, for tools that explain what a
// caller did (which parts it walked, which controls it asked for). Off until asked for; an
// accepted load clears it. Each entry keeps the object, the method and its first argument; the
// objects are named from the card only when the record is read.
#include <tavinsim.h>

#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "lock.h"
#include "objects.h"

namespace tavinsim {

constinit bool g_recordingCalls = false;

namespace {

// A run that never stops recording keeps the first million calls and counts the rest.
constexpr std::size_t kMaxRecordedCalls = 1 << 20;

struct RecordedCall {
  const Object* object;
  Method method;
  std::uint32_t arg;
};

std::vector<RecordedCall>& Record() {
  static std::vector<RecordedCall> record;
  return record;
}
std::uint64_t g_unrecorded = 0;

// What an object is, as the card names it: its kind and id, and for a list its direction, for
// a control its interface.
struct ObjectName {
  const char* kind;
  std::string id;
  const char* detail = nullptr;
};

using Names = std::unordered_map<const Object*, ObjectName>;

void NameNode(Names& names, const Node& node, const std::string& id) {
  const char* kind = node.kind == NodeKind::Part        ? "part"
                     : node.kind == NodeKind::Connector ? "connector"
                                                        : "endpoint connector";
  names[&node.o] = {kind, id};
  if (node.incoming) names[&node.incoming->o] = {"list", id, "incoming"};
  if (node.outgoing) names[&node.outgoing->o] = {"list", id, "outgoing"};
  auto control = [&](const auto& holder, Itf itf) {
    if (holder) names[&holder->o] = {"control", id, InterfaceName(itf)};
  };
  control(node.volume, Itf::IAudioVolumeLevel);
  control(node.bass, Itf::IAudioBass);
  control(node.treble, Itf::IAudioTreble);
  control(node.midrange, Itf::IAudioMidrange);
  control(node.mute, Itf::IAudioMute);
  control(node.agc, Itf::IAudioAutoGainControl);
  control(node.loudness, Itf::IAudioLoudness);
  for (const auto& entry : node.controlInterfaces) {
    names[&entry->o] = {"control interface", id, InterfaceName(entry->control)};
  }
}

Names NameObjects(const Card& card) {
  Names names;
  names[&card.enumerator.o] = {"enumerator", ""};
  for (const auto& byMask : card.collections) {
    for (const auto& collection : byMask) {
      if (collection) names[&collection->o] = {"collection", ""};
    }
  }
  for (const auto& device : card.endpoints) {
    names[&device->o] = {"endpoint", device->id};
    names[&device->store.o] = {"property store", device->id};
    if (device->volume) names[&device->volume->o] = {"endpoint volume", device->id};
    names[&device->topology.o] = {"topology", device->id};
    NameNode(names, device->connector, device->id);
  }
  for (std::size_t a = 0; a < card.adapters.size(); ++a) {
    const Adapter& adapter = *card.adapters[a];
    names[&adapter.topology.o] = {"topology", "adapter/" + std::to_string(a)};
    for (const auto& node : adapter.connectors) NameNode(names, *node, node->id);
    for (const auto& node : adapter.parts) NameNode(names, *node, node->id);
  }
  return names;
}

nlohmann::ordered_json Describe(const RecordedCall& call, const Names& names) {
  nlohmann::ordered_json entry;
  if (const auto found = names.find(call.object); found != names.end()) {
    entry["object"] = found->second.kind;
    entry["id"] = found->second.id;
    if (found->second.detail != nullptr) entry["detail"] = found->second.detail;
  } else {
    entry["object"] = "replaced card";
  }
  const MethodInfo& info = kMethods[static_cast<std::size_t>(call.method)];
  entry["call"] = std::string(InterfaceName(info.itf)) + "." + std::string(info.name);
  if (call.arg != kNoArg) {
    if (info.arg == ArgKind::Iid && call.arg < static_cast<std::uint32_t>(kInterfaceCount)) {
      entry["arg"] = InterfaceName(static_cast<Itf>(call.arg));
    } else {
      entry["arg"] = call.arg;
    }
  }
  return entry;
}

}  // namespace

void RecordCall(const Object& o, Method m, std::uint32_t arg) {
  try {
    if (Record().size() < kMaxRecordedCalls) {
      Record().push_back({&o, m, arg});
      return;
    }
  } catch (...) {
  }
  ++g_unrecorded;
}

void ClearCallRecord() {
  Record().clear();
  g_unrecorded = 0;
}

}  // namespace tavinsim

using namespace tavinsim;

extern "C" {

void TavinSim_RecordCalls(int on) {
  const SimLock lock;
  if (on != 0) ClearCallRecord();
  g_recordingCalls = on != 0;
}

const char* TavinSim_CallRecord(void) {
  const SimLock lock;
  try {
    const Names names = NameObjects(CurrentCard());
    nlohmann::ordered_json calls = nlohmann::ordered_json::array();
    for (const RecordedCall& call : Record()) calls.push_back(Describe(call, names));
    nlohmann::ordered_json document;
    document["calls"] = std::move(calls);
    document["unrecorded"] = g_unrecorded;
    return Publish(document.dump());
  } catch (...) {
    return "";
  }
}

}  // extern "C"
