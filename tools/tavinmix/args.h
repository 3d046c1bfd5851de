// The command line of tavinmix: what to run, on which card, with which devices.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "controls.h"

namespace tavinmix {

enum class Command { Demo, List, Get, Set, Mixer, Topology, Help };

struct Options {
  Command command = Command::Demo;
  std::optional<std::string> card;         // --card FILE: load this card first
  std::optional<std::string> save;         // --save FILE: write the snapshot at the end
  std::optional<std::array<std::string, 3>> open;  // --open PLAY,MIC,LINE
  bool defaults = false;                   // --defaults (also what no --open means)
  std::optional<std::string> virtualText;  // --virtual TEXT
  bool dot = false;                        // topology --dot
  bool capture = false;                    // topology capture
  std::optional<std::string> endpointText; // topology playback|capture TEXT
  Control control = Control::Master;       // get and set
  double value = 0;                        // set
};

// Either the options or a one-line reason why the command line is wrong.
struct ParsedArgs {
  std::optional<Options> options;
  std::string error;
};

ParsedArgs ParseArgs(std::span<const std::string_view> args);

std::string_view UsageText();

}  // namespace tavinmix
