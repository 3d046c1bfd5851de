// The active endpoints as the library lists them, and the short identifier texts that pick one.
#pragma once

#include <string>
#include <vector>

namespace tavinmix {

struct Endpoint {
  std::string name;        // UTF-8, converted from the library's 8-bit name
  std::string identifier;  // as the library reports it
};

struct EndpointLists {
  std::vector<Endpoint> playback;
  std::vector<Endpoint> recording;
};

EndpointLists ListEndpoints();

// The shortest tail of endpoints[index]'s identifier (at least 8 characters) that no endpoint
// before it contains, letters compared without case: the library opens the first endpoint
// whose identifier contains the text, so this tail picks exactly that endpoint.
std::string ShortIdentifierText(const std::vector<Endpoint>& endpoints, std::size_t index);

// The "Playback" and "Recording" sections of `tavinmix list`.
std::string RenderEndpointLists(const EndpointLists& lists);

}  // namespace tavinmix
