// The simulated card between runs. Like a real sound card, it keeps its settings: a run loads
// the saved card (the state file, $XDG_STATE_HOME/tavinmix/card.json, else
// ~/.local/state/tavinmix/card.json; while there is none, the built-in reference card), or the
// card file named by --card; a run that changes the card writes it back there. On Windows the
// tool works on the real sound system, unless tavinsim.dll is registered as the audio device
// enumerator: then --card works as here, but no card is saved between runs
// (card_state_windows.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavinmix {

class CardFile {
 public:
  CardFile() = default;
  CardFile(CardFile&& other) noexcept;
  CardFile& operator=(CardFile&&) = delete;
  ~CardFile();

  // Loads the card a run works on: `card` (--card FILE), else the state file where there is
  // one. `changes`: the run may change the card, so it holds the lock that keeps other runs
  // from changing it in between, until it is written back (KeepCard). On failure returns
  // nothing and says why in `error` (one line, with the file; a JSON syntax error by line and
  // column).
  static std::optional<CardFile> Load(const std::optional<std::string>& card, bool changes,
                                      std::string& error);

  // Writes the card as it stands back where it came from (the state file, created with its
  // folder where needed, or the --card file), replacing the file whole.
  bool Keep(std::string& error) const;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;  // empty: no simulator, nothing to keep
  int lock_ = -1;
};

// The one line for a --card FILE that does not load: for an empty name, that it needs one; for
// a file that cannot be read, "cannot read the card file FILE: REASON"; else "FILE: " and the
// loader's line. `shown` is the name as messages show it.
inline std::string CardFileError(const std::string& shown, std::string_view loaderError) {
  if (shown.empty()) return "--card needs a file name, not an empty text";
  // The loader's line: "document: cannot read the file: REASON (FILE)".
  constexpr std::string_view kUnreadable = "document: cannot read the file: ";
  if (loaderError.starts_with(kUnreadable)) {
    std::string_view reason = loaderError.substr(kUnreadable.size());
    if (const std::size_t file = reason.rfind(" ("); file != std::string_view::npos) {
      reason = reason.substr(0, file);
    }
    return "cannot read the card file " + shown + ": " + std::string(reason);
  }
  return shown + ": " + std::string(loaderError);
}

// Writes the card as it stands now to `path` (--save), without the simulator's accounting.
bool SaveCardAs(const std::string& path, std::string& error);

// Replaces the file at `path` whole with `text`: a new file beside it, moved over it, so that a
// reader never meets half of it.
bool WriteFileWhole(const std::string& path, const std::string& text, std::string& error);

// Puts the saved card back to the built-in reference card: removes the state file, or writes
// the reference card to `card` (--card FILE). Says what it did in `done`.
bool ResetCard(const std::optional<std::string>& card, std::string& done, std::string& error);

}  // namespace tavinmix
