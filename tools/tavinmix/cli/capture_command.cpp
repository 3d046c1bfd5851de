// tavinmix capture: the sound system written as a card file.
#include <cstdio>
#include <string>

#include "capture/anonymise.h"
#include "capture/capture.h"
#include "state/card_state.h"
#include "card/card_writer.h"
#include "cli/commands.h"
#include "state/simulator.h"
#include "text/text.h"

namespace tavinmix {
namespace {

// One line: how many controls of kinds a card cannot hold were left out, and of which kinds.
std::string UnknownControlsLine(const std::map<std::string, int>& unknown) {
  int total = 0;
  std::string kinds;
  for (const auto& [kind, count] : unknown) {
    total += count;
    kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
  }
  return "left out " + std::to_string(total) + " control" + (total == 1 ? "" : "s") +
         " of kinds a card cannot hold: " + kinds;
}

std::string Summary(const CardModel& card) {
  std::size_t nodes = 0;
  for (const AdapterModel& adapter : card.adapters) {
    nodes += adapter.connectors.size() + adapter.parts.size();
  }
  return std::to_string(card.endpoints.size()) + " endpoints, " +
         std::to_string(card.adapters.size()) + " adapters with " + std::to_string(nodes) +
         " connectors and parts";
}

}  // namespace

int RunCapture(const Options& options) {
  std::string error;
  // The simulated card it reads: the saved card or --card FILE (on Windows only where the
  // simulator is the registered enumerator; else the computer's sound system).
  if (!CardFile::Load(options.card, /*changes=*/false, error)) {
    std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
    return 1;
  }
  CaptureResult result = CaptureSystem();
  for (const std::string& problem : result.problems) {
    std::fprintf(stderr, "tavinmix: %s\n", problem.c_str());
  }
  if (!result.unknownControls.empty()) {
    std::fprintf(stderr, "tavinmix: %s\n",
                 EscapeControls(UnknownControlsLine(result.unknownControls)).c_str());
  }
  if (!result.card) return 1;
  AnonymiseCard(*result.card, options.anonymise);
  const std::string text = CardDocument(*result.card);

  // Where a simulator is at hand, the card must load into it: a card that does not is a fault
  // of the capture, reported as such (and written all the same, for what it holds).
  bool loads = true;
  if (const SimulatorFunctions* sim = Simulator(); sim != nullptr && sim->load(text.c_str()) != 0) {
    std::fprintf(stderr, "tavinmix: the card captured does not load (%s): a fault of tavinmix\n",
                 sim->lastError());
    loads = false;
  }
  if (!options.out) {
    std::fputs(text.c_str(), stdout);
  } else if (WriteFileWhole(*options.out, text, error)) {
    std::printf("%s: %s\n", EscapeControls(*options.out).c_str(), Summary(*result.card).c_str());
  } else {
    std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
    return 1;
  }
  return loads ? 0 : 1;
}

}  // namespace tavinmix
