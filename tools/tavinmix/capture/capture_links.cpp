/*
 * Puts one adapter's links into a single order built from each part's incoming and outgoing lists.
 * Orderer indexes parts by id and turns every read outgoing list into links, numbering repeats
 * between the same pair. It then matches each incoming list against those links, adding a link
 * only where the source's outgoing list was not read whole, and reports links named by one side
 * only. Every list becomes a chain of link indices, and Sort emits the links in an order that
 * keeps all chains, breaking cycles where lists disagree.
 */
#include "capture/capture_links.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace tavinmix {
namespace {

// Marks a list entry that is empty or names no part of this adapter; callers skip it.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// One link: the n-th from `from` to `to` (a link may repeat). Ends are places in `parts`.
struct Link {
  // The count separates repeated links between one pair: an outgoing list from A of [B, B] gives
  // (A, B, 0) and (A, B, 1).
  std::size_t from, to, nth;
};

bool Whole(const std::vector<std::optional<std::string>>& list) {
  return std::all_of(list.begin(), list.end(), [](const auto& id) { return id.has_value(); });
}

class Orderer {
 public:
  explicit Orderer(const std::vector<PartLinks>& parts) : parts_(parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) index_.emplace(parts[i].id, i);
  }

  OrderedLinks Run() {
    for (std::size_t x = 0; x < parts_.size(); ++x) ReadOutgoing(x);
    for (std::size_t y = 0; y < parts_.size(); ++y) ReadIncoming(y);
    for (std::size_t l = 0; l < links_.size(); ++l) {
      const Link& link = links_[l];
      const PartLinks& target = parts_[link.to];
      // An unmatched outgoing link is reported only when the target's incoming list was read
      // whole; otherwise the missing mention may be one of its unread entries.
      if (!matched_[l] && target.incomingRead && Whole(target.incoming)) {
        result_.problems.push_back(parts_[link.from].id + "'s outgoing list names " + target.id +
                                   ", whose incoming list does not name it back: the link is kept");
      }
    }
    Sort();
    return std::move(result_);
  }

 private:
  std::size_t Place(const std::optional<std::string>& id, const std::string& whose) {
    if (!id) return kNone;
    auto it = index_.find(*id);
    if (it != index_.end()) return it->second;
    result_.problems.push_back(whose + "'s lists name " + *id +
                               ", which is not a part of this adapter: that link is left out");
    return kNone;
  }

  std::size_t Add(std::size_t from, std::size_t to, std::size_t nth) {
    links_.push_back({from, to, nth});
    matched_.push_back(false);
    // Keying by (from, to, nth) lets the n-th time an incoming list names x match the n-th time
    // x's outgoing list named this part.
    byKey_.emplace(std::tuple{from, to, nth}, links_.size() - 1);
    return links_.size() - 1;
  }

  void ReadOutgoing(std::size_t x) {
    const PartLinks& part = parts_[x];
    // An unread list adds no chain and puts no constraint on the order.
    if (!part.outgoingRead) return;
    std::map<std::size_t, std::size_t> seen;
    std::vector<std::size_t> chain;
    for (const auto& id : part.outgoing) {
      const std::size_t y = Place(id, part.id);
      if (y != kNone) chain.push_back(Add(x, y, seen[y]++));
    }
    chains_.push_back(std::move(chain));
  }

  void ReadIncoming(std::size_t y) {
    const PartLinks& part = parts_[y];
    if (!part.incomingRead) return;
    std::map<std::size_t, std::size_t> seen;
    std::vector<std::size_t> chain;
    for (const auto& id : part.incoming) {
      const std::size_t x = Place(id, part.id);
      if (x == kNone) continue;
      const std::size_t nth = seen[x]++;
      auto it = byKey_.find(std::tuple{x, y, nth});
      if (it != byKey_.end()) {
        matched_[it->second] = true;
        chain.push_back(it->second);
        continue;
      }
      const PartLinks& source = parts_[x];
      // The source's outgoing list is complete, so a link it does not name is treated as not
      // there. For example, if B's incoming list names A but A's whole outgoing list is [C], the
      // link from A to B is dropped.
      if (source.outgoingRead && Whole(source.outgoing)) {
        result_.problems.push_back(part.id + "'s incoming list names " + source.id +
                                   ", whose outgoing list does not name it back: the link is "
                                   "left out");
        continue;
      }
      // The source's outgoing list was not read, or not all of it: this is one of its links.
      const std::size_t added = Add(x, y, nth);
      matched_[added] = true;
      chain.push_back(added);
    }
    chains_.push_back(std::move(chain));
  }

  // Every list's order is a chain of links; the links come out in an order that keeps every
  // chain, choosing by source part and then by when the link was first read where the chains
  // leave a choice. Lists that contradict each other leave a cycle, which is broken at the
  // first link by that same choice.
  void Sort() {
    // Each pair of neighbours in a chain is an edge, and waiting counts how many chain
    // predecessors a link still has to follow.
    std::vector<std::vector<std::size_t>> next(links_.size());
    std::vector<std::size_t> waiting(links_.size(), 0);
    for (const auto& chain : chains_) {
      for (std::size_t i = 1; i < chain.size(); ++i) {
        next[chain[i - 1]].push_back(chain[i]);
        ++waiting[chain[i]];
      }
    }
    // Ties are broken by source part index and then by link index, which is the order in which
    // links were first read.
    auto key = [&](std::size_t l) { return std::pair{links_[l].from, l}; };
    std::set<std::pair<std::size_t, std::size_t>> ready, left;
    for (std::size_t l = 0; l < links_.size(); ++l) {
      (waiting[l] == 0 ? ready : left).insert(key(l));
    }
    bool broken = false;
    while (!ready.empty() || !left.empty()) {
      // No link is free, so the lists form a cycle; the smallest remaining link by that same key
      // is forced out.
      if (ready.empty()) {
        broken = true;
        ready.insert(*left.begin());
        left.erase(left.begin());
      }
      const std::size_t l = ready.begin()->second;
      ready.erase(ready.begin());
      result_.links.emplace_back(parts_[links_[l].from].id, parts_[links_[l].to].id);
      for (std::size_t n : next[l]) {
        // A link forced out by a cycle break is no longer in left, so the erase finds nothing and
        // it is not emitted twice; the zero check keeps the count from going below zero.
        if (waiting[n] == 0 || --waiting[n] != 0) continue;
        if (left.erase(key(n)) != 0) ready.insert(key(n));
      }
    }
    if (broken) {
      result_.problems.push_back(
          "the incoming and outgoing lists give no one order of the links: some lists will "
          "come back in another order");
    }
  }

  const std::vector<PartLinks>& parts_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<Link> links_;
  std::vector<bool> matched_;
  std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::size_t> byKey_;
  std::vector<std::vector<std::size_t>> chains_;
  OrderedLinks result_;
};

}  // namespace

OrderedLinks OrderLinks(const std::vector<PartLinks>& parts) { return Orderer(parts).Run(); }

}  // namespace tavinmix
