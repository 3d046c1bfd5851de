// The card between runs on Windows. The computer's sound system keeps its own settings, so
// without a simulator there is nothing to load or keep: the command line refuses --card,
// --save and reset before any of this runs. Where tavinsim.dll is registered as the audio
// device enumerator (simulator.h), a run works on the file --card names, and writes it back
// when it changed the card, as on Linux; without --card on the card the simulator holds (the
// one TAVINSIM_CARD names, else the reference card). There is no saved card between runs.
#include "state/card_state.h"

#include <windows.h>

#include <fstream>

#include "state/simulator.h"
#include "text/text.h"

namespace tavinmix {
namespace {

bool WriteCard(const std::string& path, std::string& error) {
  const auto text = CardText();
  if (!text) {
    error = "the simulator's snapshot is not JSON";
    return false;
  }
  return WriteFileWhole(path, *text, error);
}

}  // namespace

bool WriteFileWhole(const std::string& path, const std::string& text, std::string& error) {
  const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file || !MoveFileExA(temporary.c_str(), path.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = "cannot write " + EscapeControls(path);
    (void)DeleteFileA(temporary.c_str());  // what is left of it, if anything
    return false;
  }
  return true;
}

CardFile::CardFile(CardFile&& other) noexcept : path_(std::move(other.path_)), lock_(-1) {}

CardFile::~CardFile() = default;

std::optional<CardFile> CardFile::Load(const std::optional<std::string>& card, bool,
                                       std::string& error) {
  CardFile file;
  if (!card) return file;
  const SimulatorFunctions* sim = Simulator();
  if (sim == nullptr) {
    error = "--card needs the simulated sound system: tavinsim.dll registered as the audio "
            "device enumerator";
    return std::nullopt;
  }
  if (card->empty() || sim->loadFile(card->c_str()) != 0) {
    error = CardFileError(EscapeControls(*card), card->empty() ? "" : sim->lastError());
    return std::nullopt;
  }
  file.path_ = *card;
  return file;
}

bool CardFile::Keep(std::string& error) const {
  if (path_.empty()) return true;
  return WriteCard(path_, error);
}

bool SaveCardAs(const std::string& path, std::string& error) { return WriteCard(path, error); }

bool ResetCard(const std::optional<std::string>& card, std::string& done, std::string& error) {
  if (!card) {
    error = "there is no saved card on Windows: reset --card FILE writes the reference card there";
    return false;
  }
  LoadReferenceCard();
  if (!WriteCard(*card, error)) return false;
  done = EscapeControls(*card) + " now holds the reference card";
  return true;
}

}  // namespace tavinmix
