// The links of an adapter, put back together from what its parts say of them. The platform
// gives each part two lists, the parts it is fed by (incoming) and the parts it feeds
// (outgoing); a card gives one list of links, from which both lists of every part follow in
// its order. OrderLinks finds one list of links that gives back every list that was read.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavinmix {

// What one part or connector said of its links, by the ids of the other ends. A list not read
// (its call failed) says nothing; an entry that could not be read is nothing, and the others
// keep their order.
struct PartLinks {
  std::string id;
  bool incomingRead = false;
  std::vector<std::optional<std::string>> incoming;
  bool outgoingRead = false;
  std::vector<std::optional<std::string>> outgoing;
};

struct OrderedLinks {
  std::vector<std::pair<std::string, std::string>> links;  // [from, to]
  // Why some of what the lists said could not be kept (one line each; none when they agree).
  std::vector<std::string> problems;
};

// `parts` holds every part and connector of one adapter, in the order the links should
// follow where the lists leave a choice. A link is known from its source's outgoing list or,
// where that was not read, from its target's incoming list; a link to an id not among `parts`
// is left out.
OrderedLinks OrderLinks(const std::vector<PartLinks>& parts);

}  // namespace tavinmix
