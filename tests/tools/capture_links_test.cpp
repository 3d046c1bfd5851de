// An adapter's links put back together from its parts' lists: one list of links that gives
// back every list that was read, links recovered from the other end where a list or an entry
// was lost, and what cannot be kept said.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "capture/capture_links.h"

namespace {

using tavinmix::OrderLinks;
using tavinmix::PartLinks;
using Ids = std::vector<std::optional<std::string>>;
using Links = std::vector<std::pair<std::string, std::string>>;

PartLinks Part(const std::string& id, std::optional<Ids> incoming, std::optional<Ids> outgoing) {
  PartLinks part;
  part.id = id;
  part.incomingRead = incoming.has_value();
  part.incoming = incoming.value_or(Ids{});
  part.outgoingRead = outgoing.has_value();
  part.outgoing = outgoing.value_or(Ids{});
  return part;
}

// Each part's lists as a card with these links gives them.
std::map<std::string, std::pair<Ids, Ids>> ListsOf(const Links& links) {
  std::map<std::string, std::pair<Ids, Ids>> lists;
  for (const auto& [from, to] : links) {
    lists[to].first.emplace_back(from);
    lists[from].second.emplace_back(to);
  }
  return lists;
}

Links Sorted(Links links) {
  std::sort(links.begin(), links.end());
  return links;
}

TEST(CaptureLinks, OneListOfLinksGivesBackEveryListRead) {
  // A card whose links interleave: repeated, to itself, round a loop, fed by several.
  const Links card = {{"in", "sum"}, {"vol", "sum"}, {"loop", "loop"}, {"sum", "out"},
                      {"in", "vol"}, {"vol", "sum"}, {"sum", "loop"}, {"loop", "vol"},
                      {"lone", "out"}, {"in", "sum"}};
  const auto lists = ListsOf(card);
  std::vector<PartLinks> parts;
  for (const char* id : {"out", "in", "vol", "sum", "loop", "lone", "unlinked"}) {
    const auto found = lists.find(id);
    const bool linked = found != lists.end();
    parts.push_back(Part(id, linked ? found->second.first : Ids{},
                         linked ? found->second.second : Ids{}));
  }
  const auto ordered = OrderLinks(parts);
  EXPECT_TRUE(ordered.problems.empty());
  EXPECT_EQ(Sorted(ordered.links), Sorted(card));
  EXPECT_EQ(ListsOf(ordered.links), lists);
}

TEST(CaptureLinks, WhatOneEndLostTheOtherGivesAndContradictionsAreSaid) {
  struct Case {
    const char* what;
    std::vector<PartLinks> parts;
    Links links;  // in order where the lists fix it, else sorted
    bool ordered;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"an outgoing list not read: its links from their targets, in their order",
       {Part("a", Ids{}, std::nullopt), Part("b", Ids{"a"}, Ids{}),
        Part("c", Ids{"a", "a"}, Ids{})},
       {{"a", "b"}, {"a", "c"}, {"a", "c"}}, false, {}},
      {"an entry lost: that link from its target",
       {Part("a", Ids{}, Ids{"b", std::nullopt}), Part("b", Ids{"a"}, Ids{}),
        Part("c", Ids{"a"}, Ids{})},
       {{"a", "b"}, {"a", "c"}}, true, {}},
      {"a link only one whole list names",
       {Part("a", Ids{}, Ids{"b"}), Part("b", Ids{}, Ids{}), Part("c", Ids{"b"}, Ids{})},
       {{"a", "b"}}, true,
       {"c's incoming list names b, whose outgoing list does not name it back: the link is left "
        "out",
        "a's outgoing list names b, whose incoming list does not name it back: the link is kept"}},
      {"a part of another adapter",
       {Part("a", Ids{}, Ids{"elsewhere", "b"}), Part("b", Ids{"a"}, Ids{})}, {{"a", "b"}}, true,
       {"a's lists name elsewhere, which is not a part of this adapter: that link is left out"}},
      {"orders that contradict each other: every link, one order",
       {Part("p", Ids{}, Ids{"q", "r"}), Part("s", Ids{}, Ids{"r", "q"}),
        Part("q", Ids{"s", "p"}, Ids{}), Part("r", Ids{"p", "s"}, Ids{})},
       {{"p", "q"}, {"p", "r"}, {"s", "q"}, {"s", "r"}}, false,
       {"the incoming and outgoing lists give no one order of the links: some lists will come "
        "back in another order"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = OrderLinks(c.parts);
    EXPECT_EQ(c.ordered ? result.links : Sorted(result.links), c.links);
    EXPECT_EQ(result.problems, c.problems);
  }
}

}  // namespace
