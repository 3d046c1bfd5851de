// The command line of tavinmix: which command, on which card, with which devices.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "capture/anonymise.h"
#include "mixer/controls.h"
#include "mixer/devices.h"
#include "mixer/values.h"

namespace tavinmix {

struct CommandSpec;

struct Options {
  const CommandSpec* command = nullptr;
  bool help = false;     // -h, --help, or the help command: print `command`'s help
  bool version = false;  // --version

  std::optional<std::string> card;  // --card FILE: this card file instead of the saved card
  std::optional<std::string> save;  // --save FILE: write the card as it stands at the end
  DeviceTexts devices;              // --open, --play, --mic, --line, --defaults, --virtual
  bool json = false;                // --json
  bool dot = false;                 // topology --dot
  std::optional<std::string> out;   // capture --out FILE: the card file to write
  Anonymise anonymise = Anonymise::Nothing;  // capture --anonymise[=names]

  Control control = Control::Master;        // get and set
  std::optional<Control> whyControl;        // why CONTROL
  SetRequest request;                       // set
  bool capture = false;                     // topology capture
  std::optional<std::string> endpointText;  // topology playback|capture TEXT
};

// Either the options or a one-line reason why the command line is wrong.
struct ParsedArgs {
  std::optional<Options> options;
  std::string error;
};

ParsedArgs ParseArgs(std::span<const std::string_view> args);

// The arguments after the command's name, for each kind of command. On a wrong command line
// they return false and say why in `error`.
bool ParseNoArguments(std::span<const std::string_view> words, Options& options,
                      std::string& error);
bool ParseGet(std::span<const std::string_view> words, Options& options, std::string& error);
bool ParseSet(std::span<const std::string_view> words, Options& options, std::string& error);
bool ParseWhy(std::span<const std::string_view> words, Options& options, std::string& error);
bool ParseTopology(std::span<const std::string_view> words, Options& options, std::string& error);
bool ParseHelp(std::span<const std::string_view> words, Options& options, std::string& error);

}  // namespace tavinmix
