#include "state/card_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tavinsim.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "state/simulator.h"
#include "text/text.h"

namespace tavinmix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStateFile = "card.json";
constexpr const char* kLockFile = "card.lock";

// tavinmix's folder in the user's state folder: XDG_STATE_HOME (which must be an absolute
// path to count), else ~/.local/state.
std::optional<fs::path> StateFolder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') return fs::path(xdg) / "tavinmix";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return fs::path(home) / ".local" / "state" / "tavinmix";
  return std::nullopt;
}

std::string SystemError() { return std::strerror(errno); }

std::string Shown(const fs::path& path) { return EscapeControls(path.string()); }

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The simulator places a JSON syntax error by byte (counted from 1); people and editors count
// lines and columns (characters, from 1).
std::string PlaceSyntaxError(const std::string& error, const fs::path& path) {
  constexpr std::string_view kPrefix = "JSON syntax error at byte ";
  if (error.rfind(kPrefix, 0) != 0) return error;
  std::size_t digits = kPrefix.size();
  std::size_t byte = 0;
  while (digits < error.size() && error[digits] >= '0' && error[digits] <= '9') {
    byte = byte * 10 + static_cast<std::size_t>(error[digits++] - '0');
  }
  const auto text = ReadFile(path);
  if (!text || byte == 0) return error;
  const std::size_t offset = std::min(byte - 1, text->size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if ((*text)[i] == '\n') ++line, lineStart = i + 1;
  }
  const std::size_t column =
      DisplayWidth(std::string_view(*text).substr(lineStart, offset - lineStart)) + 1;
  return "JSON syntax error at line " + std::to_string(line) + ", column " +
         std::to_string(column) + error.substr(digits);
}

bool LoadFile(const fs::path& path, std::string& error) {
  if (TavinSim_LoadFile(path.c_str()) == 0) return true;
  error = CardFileError(Shown(path), PlaceSyntaxError(TavinSim_LastError(), path));
  return false;
}

// The file that writing to `path` replaces: a symbolic link is followed, to where it points
// even where nothing is there yet, so the file it points to is the one replaced and the link
// stays.
fs::path Followed(fs::path path) {
  std::error_code ec;
  for (int links = 0; links < 40 && fs::is_symlink(path, ec); ++links) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// The permissions of a file the process creates: 0666 less the user's file mode mask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Replaces the file whole: a new file beside it, under a name no other file has, written and
// flushed to the disk, then renamed over it, so that a run that stops half way or a reader at
// the same time never meets half a card. The file keeps its permissions (a new one gets those
// the user's mask gives). Messages name the file asked for: the new file is the tool's own
// business.
bool WriteWhole(const fs::path& asked, const std::string& text, std::string& error) {
  const fs::path path = Followed(asked);
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + Shown(asked) + ": " + SystemError();
    return false;
  }
  struct stat existing {};
  const mode_t mode = stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : NewFileMode();
  const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  const std::string writeError = SystemError();
  const bool closed = close(fd) == 0;
  std::error_code ec;
  if (!written || !closed) {
    error = "cannot write " + Shown(asked) + ": " + (written ? SystemError() : writeError);
    fs::remove(temporary, ec);
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + Shown(asked) + ": " + SystemError();
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

bool WriteCard(const fs::path& path, std::string& error) {
  const auto text = CardText();
  if (!text) {
    error = "the simulator's snapshot is not JSON";
    return false;
  }
  return WriteWhole(path, *text, error);
}

// Takes the lock of what `fd` (opened on `path`) names, waiting for it. Returns `fd`, or -1
// with `error` set and `fd` closed.
int LockExclusively(int fd, const fs::path& path, std::string& error) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error = "cannot lock " + Shown(path) + ": " + SystemError();
      close(fd);
      return -1;
    }
  }
  return fd;
}

// Makes the state folder and takes its lock: a run that changes the saved card holds it from
// loading the card to writing it back, so two runs at once change it one after the other.
// Returns the lock's descriptor, or -1 with `error` set.
int LockStateFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the state folder " + Shown(folder) + ": " + ec.message();
    return -1;
  }
  const fs::path lockPath = folder / kLockFile;
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) {
    error = "cannot open " + Shown(lockPath) + ": " + SystemError();
    return -1;
  }
  return LockExclusively(lock, lockPath, error);
}

// Takes the lock of the folder that holds a card file (where a link to it points): runs that
// change card files of one folder at the same time change them one after the other, and leave
// no lock file beside them. Returns the lock's descriptor, or -1 with `error` set.
int LockFolderOf(const fs::path& card, std::string& error) {
  fs::path folder = Followed(card).parent_path();
  if (folder.empty()) folder = ".";
  const int lock = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0) {
    error = "cannot open the folder " + Shown(folder) + ": " + SystemError();
    return -1;
  }
  return LockExclusively(lock, folder, error);
}

constexpr const char* kNoStateFolder =
    "no state folder to keep the card in: set XDG_STATE_HOME or HOME, or name a card file "
    "with --card FILE";

}  // namespace

CardFile::CardFile(CardFile&& other) noexcept : path_(std::move(other.path_)), lock_(other.lock_) {
  other.lock_ = -1;
}

CardFile::~CardFile() {
  if (lock_ >= 0) close(lock_);  // closing the descriptor releases the lock
}

std::optional<CardFile> CardFile::Load(const std::optional<std::string>& card, bool changes,
                                       std::string& error) {
  CardFile file;
  if (card) {
    if (card->empty()) {
      error = CardFileError("", "");
      return std::nullopt;
    }
    if (changes) {
      file.lock_ = LockFolderOf(*card, error);
      if (file.lock_ < 0) {
        std::string loadError;  // a card that cannot be read says so first
        if (!LoadFile(*card, loadError)) error = loadError;
        return std::nullopt;
      }
    }
    if (!LoadFile(*card, error)) return std::nullopt;
    file.path_ = *card;
    return file;
  }
  const auto folder = StateFolder();
  if (!folder) {
    if (!changes) return file;  // the reference card, as loaded at start
    error = kNoStateFolder;
    return std::nullopt;
  }
  if (changes) {
    file.lock_ = LockStateFolder(*folder, error);
    if (file.lock_ < 0) return std::nullopt;
  }
  file.path_ = (*folder / kStateFile).string();
  std::error_code ec;
  if (fs::exists(file.path_, ec) && !LoadFile(file.path_, error)) {
    error += " (tavinmix reset goes back to the reference card)";
    return std::nullopt;
  }
  return file;
}

bool CardFile::Keep(std::string& error) const {
  if (path_.empty()) return true;
  return WriteCard(path_, error);
}

bool SaveCardAs(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "--save needs a file name, not an empty text";
    return false;
  }
  return WriteCard(path, error);
}

bool WriteFileWhole(const std::string& path, const std::string& text, std::string& error) {
  return WriteWhole(path, text, error);
}

bool ResetCard(const std::optional<std::string>& card, std::string& done, std::string& error) {
  if (card) {
    const int lock = LockFolderOf(*card, error);
    if (lock < 0) return false;
    TavinSim_LoadDefault();
    const bool written = WriteCard(*card, error);
    close(lock);
    if (!written) return false;
    done = Shown(*card) + " now holds the reference card";
    return true;
  }
  const auto folder = StateFolder();
  if (!folder) {
    error = kNoStateFolder;
    return false;
  }
  const int lock = LockStateFolder(*folder, error);
  if (lock < 0) return false;
  const fs::path path = *folder / kStateFile;
  std::error_code ec;
  const bool removed = fs::remove(path, ec);
  close(lock);
  if (ec) {
    error = "cannot remove " + Shown(path) + ": " + ec.message();
    return false;
  }
  done = removed ? "the saved card is back to the reference card (" + Shown(path) + " removed)"
                 : "the saved card is the reference card already";
  return true;
}

}  // namespace tavinmix
