// Where the playback scan went: up the tone chain from the output connector to the junction,
// then up the junction's branches to the monitors, read from the calls it made.
#include <set>

#include "views/scan_stops.h"

namespace tavinmix::scanread {
namespace {

// Whether the scan read past the first entry of `id`'s incoming list: only the branch loop at
// the junction does (the chain's steps and the monitors' walks read entry 0 alone).
bool ReadSecondInput(const ScanRead& scan, const std::string& id) {
  return scan.Reached(scan.Find([&](const Call& c) {
    return c.object == "list" && c.id == id && c.detail == "incoming" &&
           c.method == "IPartsList.GetPart" && c.arg == "1";
  }));
}

// The parts the chain asked for tone controls: every part after the output connector, but the
// one the walk could not go on from.
std::vector<std::string> ToneParts(const ToneChain& chain) {
  std::vector<std::string> parts(chain.nodes.begin() + 1, chain.nodes.end());
  if (chain.junction.empty() && chain.loopsTo.empty() && !parts.empty()) parts.pop_back();
  return parts;
}

const char* ToneInterface(Control c) {
  return c == Control::Bass ? "a bass" : c == Control::Treble ? "a treble" : "a mid-range";
}

// The parts whose names a walk read, from `from` on.
std::vector<std::string> NamesRead(const ScanRead& scan, std::size_t from) {
  return Names(scan.card(), scan.NodesCalled("IPart.GetName", from));
}

}  // namespace

ToneChain ReadToneChain(const ScanRead& scan) {
  ToneChain chain;
  std::set<std::string> seen;
  for (std::size_t at = 0;; ++at) {
    at = scan.Find([](const Call& c) { return IsNode(c) && c.method == "IPart.EnumPartsIncoming"; },
                   at);
    if (!scan.Reached(at)) break;
    const std::string id = scan.At(at).id;
    if (!seen.insert(id).second) {
      chain.loopsTo = id;
      break;
    }
    chain.nodes.push_back(id);
    if (ReadSecondInput(scan, id)) {
      chain.junction = id;
      break;
    }
  }
  return chain;
}

std::string PlaybackStop(const ScanRead& scan, const ToneChain& chain) {
  if (chain.nodes.empty() || !chain.junction.empty()) return "";
  const CardView& card = scan.card();
  const std::string from = card.Name(chain.nodes.front());
  if (chain.nodes.size() == 1 && chain.loopsTo.empty()) {
    return "playback scan: nothing feeds " + from +
           ", so there is no tone chain to walk: the device does not open";
  }
  std::vector<std::string> walked(chain.nodes.begin() + 1, chain.nodes.end());
  std::string text = "playback scan: from " + from + " the tone chain went up";
  if (!chain.loopsTo.empty()) {
    text += " through " + Join(Names(card, walked)) + " and came back to " +
            card.Name(chain.loopsTo) + " (the links loop)";
  } else {
    const std::string last = walked.back();
    walked.pop_back();
    if (!walked.empty()) text += " through " + Join(Names(card, walked));
    if (card.Node(last) != nullptr && card.Incoming(last).empty()) {
      text += " and reached " + card.Name(last) + ", which nothing feeds";
    } else {
      text += " and stopped at " + card.Name(last);
    }
  }
  return text + ", without a part fed by two or more parts (a junction)";
}

// "no part on the tone chain from Speaker Out up to the junction Sum has a bass control (the
// scan asked Tone and Sum)".
std::string ToneLine(const ScanRead& scan, const ToneChain& chain, Control control) {
  const CardView& card = scan.card();
  const std::vector<std::string> parts = ToneParts(chain);
  std::string text = "no part on the tone chain from " + card.Name(chain.nodes.front());
  if (!chain.junction.empty()) text += " up to the junction " + card.Name(chain.junction);
  text += std::string(" has ") + ToneInterface(control) + " control";
  return text + (parts.empty() ? " (there is no part on it)"
                               : " (the scan asked " + Join(Names(card, parts)) + ")");
}

// Monitors: the branches of the junction and the names their walks read.
std::string MonitorLine(const ScanRead& scan, const ToneChain& chain, const char* which,
                        const char* keywords) {
  const CardView& card = scan.card();
  const std::vector<std::string>& branches = card.Incoming(chain.junction);
  const std::size_t from = scan.Find([&](const Call& c) {
    return c.object == "list" && c.id == chain.junction && c.method == "IPartsList.GetCount";
  });
  const auto read = NamesRead(scan, from);
  return std::string(which) + ": none of the branches into " + card.Name(chain.junction) + " (" +
         Join(Names(card, branches)) + ") leads up to a part named like " + keywords +
         " with a volume level at or above it" +
         (read.empty() ? std::string() : " (the walks read " + Join(read) + ")");
}

}  // namespace tavinmix::scanread
