// Any bytes given to the simulator's card loader either load or are refused with a one-line
// reason, and a refusal changes nothing. Whatever loads gives a snapshot that loads back to the
// same snapshot (the accounting aside, which counts the loads themselves).
#include <nlohmann/json.hpp>
#include <tavinsim.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Violation(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_card_loader: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The snapshot without its accounting, as a JSON value.
nlohmann::json CardOf(const char* snapshot) {
  nlohmann::json card = nlohmann::json::parse(snapshot, nullptr, false);
  if (card.is_discarded() || !card.is_object()) Violation("the snapshot is not a JSON object", snapshot);
  if (card.erase("accounting") != 1) Violation("the snapshot has no accounting", snapshot);
  return card;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The loader reads a C string: the document ends at the first zero byte.
  const std::string document(reinterpret_cast<const char*>(data), size);
  // The snapshot as it stands: only an accepted load changes it (a refused one leaves even
  // the accounting as it was).
  static std::string current = TavinSim_Snapshot();

  const int loaded = TavinSim_Load(document.c_str());
  const std::string error = TavinSim_LastError();
  if (loaded == 1) {
    if (error.empty()) Violation("refused without a reason", document);
    if (error.find('\n') != std::string::npos || error.find('\r') != std::string::npos) {
      Violation("the reason is not one line", error);
    }
    if (current != TavinSim_Snapshot()) Violation("a refused load changed the card", error);
    return 0;
  }
  if (loaded != 0) Violation("TavinSim_Load answered neither 0 nor 1", std::to_string(loaded));
  if (!error.empty()) Violation("an accepted load left a reason", error);

  const std::string first = TavinSim_Snapshot();
  if (TavinSim_Load(first.c_str()) != 0) {
    Violation("the snapshot does not load back", std::string(TavinSim_LastError()) + "\n" + first);
  }
  const std::string second = TavinSim_Snapshot();
  current = second;
  if (CardOf(first.c_str()) != CardOf(second.c_str())) {
    Violation("the snapshot loads back to another card", first + "\n---\n" + second);
  }
  return 0;
}
