/*
 * Builds the endpoint lists that `list` shows and that command-line texts are matched against.
 * ListOne asks the library, for one direction, for a count and then each endpoint's name and
 * identifier, and numbers each endpoint by its library index. AllEndpoints then lays the system's
 * view over those lists: default marks and whole names, plus inactive endpoints that have no
 * index. Every later step filters on `index`, so only active endpoints can be rendered without
 * states, picked or named by number. FindEndpoint tries its tests from the most exact to the least
 * and stops at the first test that matches anything.
 */
#include "mixer/endpoints.h"

#include <tavinsound.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "mixer/system_endpoints.h"
#include "text/case_folding.h"
#include "text/text.h"

namespace tavinmix {
namespace {

// The library writes a friendly name whole, with no length given: room for any real name.
constexpr std::size_t kNameBuffer = 4096;

// count and query are the library's pair for one direction (stdcall on 32-bit Windows).
template <typename Count, typename Query>
std::vector<Endpoint> ListOne(Count count, Query query, bool playback) {
  std::vector<Endpoint> endpoints;
  int n = 0;
  // A failing count gives an empty list, the same as a card with no endpoints.
  if (count(&n) != 0) return endpoints;
  for (int i = 0; i < n; ++i) {
    std::array<char, kNameBuffer> name{};
    std::array<char, TAVIN_NAME_BUFFER_SIZE> identifier{};
    // A failing query ends the list at that point, so the indexes stay 0 to n-1 with no gaps, as
    // FindEndpoint's range message assumes.
    if (query(static_cast<unsigned int>(i), name.data(), identifier.data()) != 0) break;
    Endpoint endpoint;
    endpoint.index = i;
    // The library's name is 8-bit; AddSystemView may replace it with the system's UTF-8 name.
    endpoint.name = Latin1ToUtf8(name.data());
    endpoint.identifier = identifier.data();
    endpoint.playback = playback;
    endpoints.push_back(std::move(endpoint));
  }
  return endpoints;
}

// Adds what the system says to one direction's list: default marks, names, inactive endpoints.
void AddSystemView(std::vector<Endpoint>& endpoints, const std::vector<SystemEndpoint>& system,
                   bool playback) {
  for (const auto& s : system) {
    if (s.playback != playback) continue;
    const auto known = std::find_if(endpoints.begin(), endpoints.end(), [&](const Endpoint& e) {
      // Only indexed (active) endpoints can match, and identifiers are compared exactly, with
      // case.
      return e.index && e.identifier == s.identifier;
    });
    if (known != endpoints.end()) {
      // Default marks come only from the system, so with no system view no endpoint is marked
      // default.
      known->isDefault = s.isDefault;
      // The system's name is whole; the library's is narrowed to 8 bits.
      if (s.name) known->name = *s.name;
    } else if (s.state != "active") {
      // An active system endpoint that the library did not list is skipped; only inactive ones are
      // appended, with no index.
      Endpoint endpoint;
      endpoint.name = s.name.value_or("");
      endpoint.identifier = s.identifier;
      endpoint.playback = playback;
      endpoint.state = s.state;
      endpoints.push_back(std::move(endpoint));
    }
  }
}

std::string StateText(const Endpoint& endpoint) {
  // The default mark is shown only on an active endpoint; any other endpoint shows its state
  // alone.
  if (endpoint.state == "active" && endpoint.isDefault) return "active (default)";
  return endpoint.state;
}

std::string RenderSection(const char* title, const std::vector<Endpoint>& endpoints, bool states) {
  std::string out = std::string(title) + "\n";
  std::vector<const Endpoint*> shown;
  for (const auto& endpoint : endpoints) {
    // Without `states`, the inactive endpoints are hidden.
    if (states || endpoint.index) shown.push_back(&endpoint);
  }
  if (shown.empty()) return out + "  (no active endpoint)\n";
  Table table;
  if (states) {
    table.Row({"#", "name", "identifier", "state"});
  } else {
    table.Row({"#", "name", "identifier"});
  }
  for (const Endpoint* e : shown) {
    // "-" in the # column marks an inactive endpoint, which has no library index.
    std::vector<std::string> row{e->index ? std::to_string(*e->index) : "-",
                                 EscapeControls(e->name), EscapeControls(e->identifier)};
    if (states) row.push_back(StateText(*e));
    table.Row(std::move(row));
  }
  return out + table.Render();
}

// Identifiers as the library matches them: A to Z lowered.
bool Contains(std::string_view text, std::string_view part) {
  return LowerAscii(text).find(LowerAscii(part)) != std::string::npos;
}

// Names as people read them: full Unicode case folding.
bool NameContains(std::string_view name, std::string_view part) {
  return FoldCase(name).find(FoldCase(part)) != std::string::npos;
}

}  // namespace

EndpointLists LibraryEndpoints() {
  return {ListOne(GetNumberPlayDevices, GetPlayBackDevice, true),
          ListOne(GetNumberRecordDevices, GetRecordDevice, false)};
}

EndpointLists AllEndpoints() {
  EndpointLists lists = LibraryEndpoints();
  if (const auto system = SystemEndpoints()) {
    AddSystemView(lists.playback, *system, true);
    AddSystemView(lists.recording, *system, false);
  }
  return lists;
}

std::string ShortIdentifierText(const std::vector<Endpoint>& endpoints, std::size_t index) {
  const std::string& id = endpoints[index].identifier;
  // If the identifier has 8 characters or fewer, the loop does not run and the whole identifier is
  // returned. Example: for a 10-character id whose 8-character tail occurs in an earlier
  // identifier, the 9-character tail is tried next, and the whole id is returned if that tail is
  // taken too.
  for (std::size_t length = std::min<std::size_t>(8, id.size()); length < id.size(); ++length) {
    const std::string tail = id.substr(id.size() - length);
    bool taken = false;
    // Only endpoints before `index` are checked, because the library opens the first endpoint that
    // matches.
    for (std::size_t i = 0; i < index && !taken; ++i) {
      taken = Contains(endpoints[i].identifier, tail);
    }
    if (!taken) return tail;
  }
  return id;
}

std::string RenderEndpointLists(const EndpointLists& lists, bool states) {
  return RenderSection("Playback endpoints", lists.playback, states) + "\n" +
         RenderSection("Recording endpoints", lists.recording, states);
}

EndpointChoice FindEndpoint(const std::vector<Endpoint>& endpoints, std::string_view text,
                            bool playback) {
  const std::string direction = playback ? "playback" : "recording";
  const std::string quoted = "\"" + EscapeControls(text) + "\"";
  std::vector<const Endpoint*> active;
  for (const auto& endpoint : endpoints) {
    if (endpoint.index) active.push_back(&endpoint);
  }
  // With no active endpoint every text fails here, "default" included.
  if (active.empty()) return {nullptr, "there is no active " + direction + " endpoint"};

  // A lone "#", or a "#" followed by text that is not wholly a number (such as "#1a"), falls
  // through to the name and identifier tests.
  if (text.size() > 1 && text.front() == '#') {
    int index = -1;
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), index);
    if (ec == std::errc() && end == text.data() + text.size()) {
      for (const Endpoint* e : active) {
        // The dereference is sound because `active` holds only indexed endpoints.
        if (*e->index == index) return {e, ""};
      }
      return {nullptr, quoted + ": there is no active " + direction + " endpoint #" +
                           std::to_string(index) + " (they are #0 to #" +
                           std::to_string(active.size() - 1) + ")"};
    }
  }
  // "default" is matched without letter case; an endpoint whose name is "default" can still be
  // picked by its # or by part of its identifier.
  if (LowerAscii(text) == "default") {
    for (const Endpoint* e : active) {
      if (e->isDefault) return {e, ""};
    }
    // Where the system does not say, the library's lookup of an empty text: the first one.
    return {active.front(), ""};
  }

  // From the most exact to the least: the whole identifier or name, then a part of either.
  using Test = bool (*)(const Endpoint&, std::string_view);
  // The order decides ties across tests. For example, a text that is the whole name of one
  // endpoint and also part of another's name picks the first endpoint, with no ambiguity error.
  const std::array<std::pair<Test, const char*>, 4> tests{{
      {[](const Endpoint& e, std::string_view t) {
         return LowerAscii(e.identifier) == LowerAscii(t);
       },
       "is the identifier of"},
      {[](const Endpoint& e, std::string_view t) { return FoldCase(e.name) == FoldCase(t); },
       "is the name of"},
      {[](const Endpoint& e, std::string_view t) { return Contains(e.identifier, t); },
       "is in the identifiers of"},
      {[](const Endpoint& e, std::string_view t) { return NameContains(e.name, t); },
       "is in the names of"},
  }};
  for (const auto& [test, what] : tests) {
    std::vector<const Endpoint*> found;
    for (const Endpoint* e : active) {
      if (test(*e, text)) found.push_back(e);
    }
    if (found.size() == 1) return {found.front(), ""};
    // An ambiguous test ends the search; the looser tests after it are not tried.
    if (found.size() > 1) {
      std::string which;
      for (const Endpoint* e : found) which += (which.empty() ? "" : ", ") + Describe(*e);
      return {nullptr, quoted + " " + what + " " + std::to_string(found.size()) + " active " +
                           direction + " endpoints (" + which +
                           "): give its #N or more of its name"};
    }
  }
  return {nullptr, "no active " + direction + " endpoint has the index, name or identifier " +
                       quoted + " (tavinmix list shows them)"};
}

// Walks the list in order: reaching the endpoint itself first means its identifier picks it. This
// also returns true when the endpoint is not in the list and no active identifier contains its
// identifier.
bool IdentifierPicks(const std::vector<Endpoint>& endpoints, const Endpoint& endpoint) {
  for (const auto& e : endpoints) {
    if (&e == &endpoint) return true;
    // Inactive endpoints are skipped, since the library lists only active ones.
    if (e.index && Contains(e.identifier, endpoint.identifier)) return false;
  }
  return true;
}

// The match is on ASCII letters without case, so "Mic", "MIC" and "Microphone" all count.
bool NamedMicrophone(const Endpoint& endpoint) { return Contains(endpoint.name, "mic"); }

std::string Describe(const Endpoint& endpoint) {
  const std::string name = EscapeControls(endpoint.name);
  // An inactive endpoint is described by its name alone.
  return endpoint.index ? "#" + std::to_string(*endpoint.index) + " " + name : name;
}

}  // namespace tavinmix
