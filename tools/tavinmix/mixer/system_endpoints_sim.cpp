// The simulated sound system's endpoints, from its snapshot of the card.
#include <tavinsim.h>

#include <nlohmann/json.hpp>

#include "mixer/system_endpoints.h"

namespace tavinmix {

std::optional<std::vector<SystemEndpoint>> SystemEndpoints() {
  const auto card = nlohmann::json::parse(TavinSim_Snapshot(), nullptr, false);
  if (card.is_discarded() || !card.is_object()) return std::nullopt;
  std::vector<SystemEndpoint> endpoints;
  for (const auto& e : card.value("endpoints", nlohmann::json::array())) {
    SystemEndpoint endpoint;
    endpoint.identifier = e.value("id", "");
    if (e.contains("name") && e["name"].is_string()) endpoint.name = e["name"].get<std::string>();
    endpoint.playback = e.value("flow", "render") == "render";
    const std::string state = e.value("state", "active");
    endpoint.state = state == "notpresent" ? "not present" : state;
    endpoint.isDefault = e.value("default", false);
    endpoints.push_back(std::move(endpoint));
  }
  // The system's default of a direction is the active endpoint marked default, else the first
  // active one (a mark on an endpoint that is not active is passed over).
  for (const bool playback : {true, false}) {
    SystemEndpoint* marked = nullptr;
    SystemEndpoint* first = nullptr;
    for (auto& endpoint : endpoints) {
      if (endpoint.playback != playback) continue;
      const bool active = endpoint.state == "active";
      if (active && endpoint.isDefault && !marked) marked = &endpoint;
      if (active && !first) first = &endpoint;
      endpoint.isDefault = false;
    }
    if (SystemEndpoint* chosen = marked ? marked : first) chosen->isDefault = true;
  }
  return endpoints;
}

}  // namespace tavinmix
