// Without the simulator (the Windows build) the card is the computer's: nothing to load or
// keep. The command line refuses --card, --save and reset there before any of this runs.
#include "card_state.h"

namespace tavinmix {

CardFile::CardFile(CardFile&& other) noexcept : path_(std::move(other.path_)), lock_(-1) {}

CardFile::~CardFile() = default;

std::optional<CardFile> CardFile::Load(const std::optional<std::string>& card, bool,
                                       std::string& error) {
  if (!card) return CardFile{};
  error = "--card needs the simulated sound system (the Linux build)";
  return std::nullopt;
}

bool CardFile::Keep(std::string&) const { return true; }

bool SaveCardAs(const std::string&, std::string& error) {
  error = "--save needs the simulated sound system (the Linux build)";
  return false;
}

bool ResetCard(const std::optional<std::string>&, std::string&, std::string& error) {
  error = "reset needs the simulated sound system (the Linux build)";
  return false;
}

}  // namespace tavinmix
