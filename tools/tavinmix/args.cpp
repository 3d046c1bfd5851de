/*
 * ParseArgs reads the arguments in one pass and takes each option with its value wherever it
 * stands, while every other word is collected in order. Afterwards the first collected word picks
 * the command, or "demo" when there is none. Each command then checks its remaining words and
 * rejects options that belong to other commands. A failure returns no options and a one-line
 * reason, and a help word anywhere returns Help at once.
 */
#include "args.h"

#include <vector>

namespace tavinmix {
namespace {

// The control names here are written by hand, while the error for an unknown control builds its
// list from AllControls.
constexpr std::string_view kUsage =
    R"(usage:
  tavinmix [demo]                     the demo on the built-in reference card
  tavinmix list [--card FILE]         the active playback and recording endpoints
  tavinmix [OPTIONS] get CONTROL      print one control's value
  tavinmix [OPTIONS] set CONTROL VALUE
  tavinmix [OPTIONS] mixer            print every control
  tavinmix topology [--card FILE] [playback [TEXT] | capture [TEXT]] [--dot]
                                      the adapter topology and which part fills each slot
options of get, set and mixer:
  --card FILE              load this card into the simulator first
  --save FILE              write the card as it stands at the end to FILE
  --open PLAY,MIC,LINE     open the devices whose identifiers contain these texts
                           (an empty text skips that device)
  --defaults               open the default devices (what happens without --open)
  --virtual TEXT           open the virtual device (needed by virtual and virtual-mute)
controls:
  master master-mute line-monitor line-monitor-mute mic-monitor mic-monitor-mute
  mic-record line-record mic-boost no-monitor bass treble midrange mic-boost-level
  virtual virtual-mute
values: volumes in whole percent (0-100), tone levels in dB, the boost level in whole dB,
switches on or off.
)";

// Joins the names in AllControls order with ", " between them, and gives "" when there are no
// controls.
std::string ControlList() {
  std::string names;
  for (const auto& info : AllControls()) {
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

// Leaves options empty, so callers can test for the error by checking options alone.
ParsedArgs Fail(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

std::string_view UsageText() { return kUsage; }

ParsedArgs ParseArgs(std::span<const std::string_view> args) {
  Options options;
  std::vector<std::string_view> words;
  // Which options were given, to check them against the command afterwards.
  bool scriptOption = false;  // --save, --open, --defaults, --virtual

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Advances i past the value it takes, so the main loop does not read the value again as a
    // word. It gives nullopt when the option is the last argument.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return std::string(args[++i]);
    };
    // This is checked before anything else, so "get help" or "--card" followed by "help" still
    // asks for help and ignores any errors in the other arguments.
    if (arg == "--help" || arg == "-h" || arg == "help") {
      options.command = Command::Help;
      return {options, ""};
    }
    if (arg == "--card" || arg == "--save" || arg == "--open" || arg == "--virtual") {
      auto text = value();
      if (!text) return Fail("option " + std::string(arg) + " needs a value");
      if (arg == "--card") {
        options.card = *text;
      } else if (arg == "--save") {
        options.save = *text;
        scriptOption = true;
      } else if (arg == "--virtual") {
        options.virtualText = *text;
        scriptOption = true;
      } else {
        // Each comma starts the next field, and missing fields stay empty. For example,
        // "spk,,line" gives {"spk","","line"} and "spk" gives {"spk","",""}. A third comma, as in
        // "a,b,c,", fails.
        std::array<std::string, 3> texts;
        std::size_t field = 0;
        for (char c : *text) {
          if (c != ',') {
            texts[field].push_back(c);
          } else if (++field == texts.size()) {
            return Fail("--open takes at most three texts: PLAY,MIC,LINE");
          }
        }
        options.open = texts;
        scriptOption = true;
      }
    } else if (arg == "--defaults") {
      options.defaults = true;
      scriptOption = true;
    } else if (arg == "--dot") {
      options.dot = true;
    } else if (arg.size() > 1 && arg.front() == '-' && !(arg[1] >= '0' && arg[1] <= '9') &&
               arg[1] != '.') {
      // A negative number is a value ("set bass -6"); any other dash word is an option.
      return Fail("unknown option " + std::string(arg));
    } else {
      // A lone "-", "-6" and "-.5" all end up here as words.
      words.push_back(arg);
    }
  }
  // This is checked after the loop, so the order of the two options on the command line does not
  // matter.
  if (options.open && options.defaults) return Fail("--open and --defaults exclude each other");

  const std::string_view command = words.empty() ? "demo" : words.front();
  // The rest of the words are those after the command word, and there are none when words is
  // empty.
  const auto rest = std::span(words).subspan(words.empty() ? 0 : 1);
  if (command == "demo") {
    options.command = Command::Demo;
    if (!rest.empty()) return Fail("demo takes no arguments");
    if (options.card || scriptOption || options.dot) {
      return Fail("demo runs on the built-in reference card and takes no options");
    }
  } else if (command == "list") {
    options.command = Command::List;
    if (!rest.empty()) return Fail("list takes no arguments");
    if (scriptOption || options.dot) return Fail("list takes only --card FILE");
  } else if (command == "topology") {
    options.command = Command::Topology;
    // A bare "topology" looks at playback with no endpoint text.
    if (scriptOption) return Fail("topology takes only --card FILE and --dot");
    if (!rest.empty()) {
      if (rest[0] == "capture") {
        options.capture = true;
      } else if (rest[0] != "playback") {
        return Fail("topology looks at playback or capture, not \"" + std::string(rest[0]) +
                    "\"");
      }
      // The direction word is checked first, so "topology foo a b" reports foo rather than the
      // count.
      if (rest.size() > 2) return Fail("topology takes one endpoint text at most");
      if (rest.size() == 2) options.endpointText = std::string(rest[1]);
    }
  } else if (command == "get" || command == "set" || command == "mixer") {
    options.command = command == "get" ? Command::Get
                      : command == "set" ? Command::Set
                                         : Command::Mixer;
    if (options.dot) return Fail("--dot belongs to topology");
    // Set wants a control and a value, get wants only the control, and mixer wants nothing.
    const std::size_t wanted = options.command == Command::Set   ? 2
                               : options.command == Command::Get ? 1
                                                                 : 0;
    if (rest.size() != wanted) {
      return Fail(options.command == Command::Set   ? "usage: set CONTROL VALUE"
                  : options.command == Command::Get ? "usage: get CONTROL"
                                                    : "mixer takes no arguments");
    }
    if (wanted > 0) {
      const auto control = ControlByName(rest[0]);
      if (!control) {
        return Fail("unknown control \"" + std::string(rest[0]) + "\" (controls: " +
                    ControlList() + ")");
      }
      options.control = *control;
      // A virtual control is refused without --virtual before its value is parsed, so "set virtual
      // abc" reports the missing option first.
      if (IsVirtual(*control) && !options.virtualText) {
        return Fail(std::string(rest[0]) + " needs --virtual TEXT (a part of the endpoint's identifier)");
      }
    }
    if (options.command == Command::Set) {
      std::string error;
      // ParseValue reads the text according to the control's unit, fills error on failure, and
      // returns no value.
      const auto value = ParseValue(Info(options.control).unit, rest[1], error);
      if (!value) return Fail(std::string(rest[0]) + ": " + error);
      options.value = *value;
    }
  } else {
    return Fail("unknown command \"" + std::string(command) +
                "\" (commands: demo, list, get, set, mixer, topology)");
  }
  return {options, ""};
}

}  // namespace tavinmix
