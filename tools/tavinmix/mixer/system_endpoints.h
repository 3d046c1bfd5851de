// What the sound system says of its endpoints beyond the library's listing: every endpoint in
// any state, and which one is the default of each direction. On Linux it is read from the
// simulated sound system's snapshot; on Windows from the system's device enumerator.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavinmix {

struct SystemEndpoint {
  std::string identifier;
  std::optional<std::string> name;  // UTF-8; nothing when the endpoint has none
  bool playback = true;
  std::string state;       // "active", "disabled", "not present" or "unplugged"
  bool isDefault = false;  // the default of its direction (console role)
};

// Every endpoint, in the system's order; nothing when the system cannot be asked.
std::optional<std::vector<SystemEndpoint>> SystemEndpoints();

}  // namespace tavinmix
