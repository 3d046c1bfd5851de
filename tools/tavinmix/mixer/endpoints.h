// The endpoints as `tavinmix list` shows them: the active ones as the library lists and
// numbers them, with the default marked, and the others the system knows; and the texts that
// pick one of them (#N, default, a name, a part of the identifier).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavinmix {

struct Endpoint {
  std::optional<int> index;  // the library's index among the active endpoints; none for others
  std::string name;          // UTF-8
  std::string identifier;    // as the library reports it
  bool playback = true;
  bool isDefault = false;
  std::string state = "active";  // "active", "disabled", "not present" or "unplugged"
};

struct EndpointLists {
  std::vector<Endpoint> playback;
  std::vector<Endpoint> recording;
  const std::vector<Endpoint>& Of(bool playback) const {
    return playback ? this->playback : recording;
  }
};

// The active endpoints as the library lists them (GetPlayBackDevice, GetRecordDevice).
EndpointLists LibraryEndpoints();
// The same, each with its default mark and the system's name for it, followed by the
// endpoints that are not active. Where the system cannot be asked, the library's list alone.
EndpointLists AllEndpoints();

// The shortest tail of endpoints[index]'s identifier (at least 8 characters) that no endpoint
// before it contains, letters compared without case: the library opens the first endpoint
// whose identifier contains the text, so this tail picks exactly that endpoint.
std::string ShortIdentifierText(const std::vector<Endpoint>& endpoints, std::size_t index);

// The "Playback endpoints" and "Recording endpoints" sections: #, name and identifier, and
// with `states` a column for the default mark and the state (and the inactive endpoints).
std::string RenderEndpointLists(const EndpointLists& lists, bool states);

// The active endpoint of one direction that `text` picks: "#N" (the index `list` shows),
// "default", a friendly name, or a part of the identifier or of the name (letters compared
// without case). A text that picks none, or more than one, is an error that quotes it.
struct EndpointChoice {
  const Endpoint* endpoint = nullptr;
  std::string error;  // one line, when no endpoint was picked
};
EndpointChoice FindEndpoint(const std::vector<Endpoint>& endpoints, std::string_view text,
                            bool playback);

// Whether the library, given this endpoint's whole identifier, opens it and not an earlier
// endpoint whose identifier contains that text.
bool IdentifierPicks(const std::vector<Endpoint>& endpoints, const Endpoint& endpoint);

// Whether the name calls the endpoint a microphone ("mic" in any letter case), the library's
// test when it opens the default recording endpoint.
bool NamedMicrophone(const Endpoint& endpoint);

// "#1 Headphones (Reference Audio)": how messages name an endpoint.
std::string Describe(const Endpoint& endpoint);

}  // namespace tavinmix
