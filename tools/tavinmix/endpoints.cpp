/*
 * Lists the library's active playback and recording endpoints as name and identifier pairs, and
 * renders them as two tables. It also finds the shortest identifier tail that selects one
 * endpoint. ListEndpoints runs ListOne once per direction, and RenderEndpointLists formats both
 * lists through RenderSection.
 */
#include "endpoints.h"

#include <tavinsound.h>

#include <algorithm>
#include <array>

#include "text.h"

namespace tavinmix {
namespace {

// The library writes a friendly name whole, with no length given: room for any real name.
constexpr std::size_t kNameBuffer = 4096;

// count and query are the library's pair for one direction (stdcall on 32-bit Windows).
template <typename Count, typename Query>
std::vector<Endpoint> ListOne(Count count, Query query) {
  std::vector<Endpoint> endpoints;
  int n = 0;
  // A failing count yields an empty list rather than an error.
  if (count(&n) != 0) return endpoints;
  for (int i = 0; i < n; ++i) {
    std::array<char, kNameBuffer> name{};
    std::array<char, TAVIN_NAME_BUFFER_SIZE> identifier{};
    // A failing query stops the listing at that index and keeps the endpoints already read.
    if (query(static_cast<unsigned int>(i), name.data(), identifier.data()) != 0) break;
    endpoints.push_back({Latin1ToUtf8(name.data()), identifier.data()});
  }
  return endpoints;
}

std::string RenderSection(const char* title, const std::vector<Endpoint>& endpoints) {
  std::string out = std::string(title) + "\n";
  if (endpoints.empty()) return out + "  (no active endpoint)\n";
  Table table;
  table.Row({"#", "name", "identifier"});
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    // Rows are numbered from 0, in list order.
    table.Row({std::to_string(i), endpoints[i].name, endpoints[i].identifier});
  }
  return out + table.Render();
}

}  // namespace

EndpointLists ListEndpoints() {
  return {ListOne(GetNumberPlayDevices, GetPlayBackDevice),
          ListOne(GetNumberRecordDevices, GetRecordDevice)};
}

std::string ShortIdentifierText(const std::vector<Endpoint>& endpoints, std::size_t index) {
  const std::string& id = endpoints[index].identifier;
  // Tails grow one character at a time from 8 characters. If the identifier has at most 8
  // characters, or every shorter tail occurs in an earlier identifier, the loop ends and the whole
  // identifier is returned.
  for (std::size_t length = std::min<std::size_t>(8, id.size()); length < id.size(); ++length) {
    const std::string tail = LowerAscii(id.substr(id.size() - length));
    bool taken = false;
    for (std::size_t i = 0; i < index && !taken; ++i) {
      taken = LowerAscii(endpoints[i].identifier).find(tail) != std::string::npos;
    }
    if (!taken) return id.substr(id.size() - length);
  }
  return id;
}

std::string RenderEndpointLists(const EndpointLists& lists) {
  return RenderSection("Playback endpoints", lists.playback) + "\n" +
         RenderSection("Recording endpoints", lists.recording);
}

}  // namespace tavinmix
