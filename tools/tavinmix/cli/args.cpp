/*
 * Parses the command line in stages. One pass sorts the arguments into option values and plain
 * words, and the first word then picks the command. Every option given is checked against the
 * chosen command, ApplyOptions resolves conflicts and copies the values into Options, and the
 * command's own parse function reads the remaining words. Each option may appear once and is kept
 * with its value in the order given. ApplyOptions runs before the command's parse, so parsers such
 * as ParseControl can already see values like --virtual.
 */
#include "cli/args.h"

#include <array>
#include <vector>

#include "cli/commands.h"
#include "text/text.h"

namespace tavinmix {
namespace {

// Whether an option takes a value: none, one (--opt VALUE or --opt=VALUE), or one that may
// follow an equals sign only (--opt or --opt=VALUE).
enum class Takes { Nothing, Value, MaybeValue };

struct OptionSpec {
  std::string_view name;
  Takes takes;
  unsigned set;  // the OptionSet bit a command must have to take it
};

// ParseArgs compares each set bit with the chosen command's options mask; a name missing from this
// table is an unknown option whatever the command.
constexpr std::array<OptionSpec, 12> kOptions{{
    {"--card", Takes::Value, kCardOption},
    {"--save", Takes::Value, kSaveOption},
    {"--open", Takes::Value, kDeviceOptions},
    {"--play", Takes::Value, kDeviceOptions},
    {"--mic", Takes::Value, kDeviceOptions},
    {"--line", Takes::Value, kDeviceOptions},
    {"--defaults", Takes::Nothing, kDeviceOptions},
    {"--virtual", Takes::Value, kDeviceOptions},
    {"--json", Takes::Nothing, kJsonOption},
    {"--dot", Takes::Nothing, kDotOption},
    {"--out", Takes::Value, kOutOption},
    {"--anonymise", Takes::MaybeValue, kAnonymiseOption},
}};

const OptionSpec* FindOption(std::string_view name) {
  for (const auto& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Control characters are escaped, so a strange argument still gives a one-line error.
std::string Quote(std::string_view text) { return "\"" + EscapeControls(text) + "\""; }

ParsedArgs Fail(std::string error) { return {std::nullopt, std::move(error)}; }

// Whether the option with this name is among those given.
bool Given(const std::vector<std::pair<const OptionSpec*, std::string>>& given,
           std::string_view name) {
  for (const auto& [option, value] : given) {
    if (option->name == name) return true;
  }
  return false;
}

// Puts the given options into `options`; false with `error` where they contradict each other.
bool ApplyOptions(const std::vector<std::pair<const OptionSpec*, std::string>>& given,
                  Options& options, std::string& error) {
  // Only whether an option was given counts here, not its value: an empty --play= still conflicts
  // with --open.
  const bool roles = Given(given, "--play") || Given(given, "--mic") || Given(given, "--line");
  if (Given(given, "--open") && (roles || Given(given, "--defaults"))) {
    error = "--open names all three devices: give it alone, or --play, --mic and --line";
    return false;
  }
  if (Given(given, "--defaults") && roles) {
    error = "--defaults and --play, --mic or --line exclude each other";
    return false;
  }
  // json and dot were set while the arguments were read, so this check works before the loop below
  // copies anything.
  if (options.json && options.dot) {
    error = "--json and --dot exclude each other";
    return false;
  }
  auto& roleTexts = options.devices.roles;
  for (const auto& [option, value] : given) {
    const std::string_view name = option->name;
    // An empty value comes from --card= or from an empty quoted argument.
    if ((name == "--card" || name == "--save" || name == "--out") && value.empty()) {
      error = std::string(name) + " needs a file name, not an empty text";
      return false;
    }
    if (name == "--card") {
      options.card = value;
    } else if (name == "--out") {
      options.out = value;
    } else if (name == "--anonymise") {
      // Both --anonymise and --anonymise= give an empty value, so both mean the identifiers only.
      if (value.empty()) {
        options.anonymise = Anonymise::Identifiers;
      } else if (value == "names") {
        options.anonymise = Anonymise::IdentifiersAndNames;
      } else {
        error = "--anonymise takes nothing (the identifiers) or =names (the names too), not " +
                Quote(value);
        return false;
      }
    } else if (name == "--save") {
      options.save = value;
    } else if (name == "--virtual") {
      options.devices.virtualText = value;
    } else if (name == "--play") {
      roleTexts[0] = value;
    } else if (name == "--mic") {
      roleTexts[1] = value;
    } else if (name == "--line") {
      roleTexts[2] = value;
    } else if (name == "--open") {
      // PLAY,MIC,LINE: an empty or missing text leaves that device closed.
      std::array<std::string, 3> texts;
      std::size_t field = 0;
      for (char c : value) {
        if (c != ',') {
          texts[field].push_back(c);
        } else if (++field == texts.size()) {
          error = "--open takes at most three texts: PLAY,MIC,LINE";
          return false;
        }
      }
      // All three role texts are replaced, empty ones included; --open never meets --play, --mic
      // or --line here, because the check above refused that.
      for (std::size_t i = 0; i < texts.size(); ++i) roleTexts[i] = texts[i];
    }
  }
  return true;
}

}  // namespace

ParsedArgs ParseArgs(std::span<const std::string_view> args) {
  Options options;
  std::vector<std::string_view> words;
  std::vector<std::pair<const OptionSpec*, std::string>> given;
  bool optionsEnd = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An empty argument or a lone "-" is a word, and after "--" every argument is one, even one
    // that looks like an option.
    if (optionsEnd || arg.size() < 2 || arg.front() != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // --name VALUE or --name=VALUE.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    // Only arguments starting with two dashes are looked up, so a single-dash argument other than
    // -h is never an option.
    const OptionSpec* option = arg.starts_with("--") ? FindOption(name) : nullptr;
    if (!option) {
      // The value of `set CONTROL VALUE` may start with a dash: "set bass -6", "set master -5%".
      if (words.size() == 2 && words.front() == "set") {
        words.push_back(arg);
        continue;
      }
      return Fail("unknown option " + Quote(arg) + " (tavinmix --help lists them)");
    }
    // A MaybeValue option without an equals sign keeps this empty value, as a Nothing option does.
    std::string value;
    if (equals != std::string_view::npos) {
      if (option->takes == Takes::Nothing) return Fail(std::string(name) + " takes no value");
      value = std::string(arg.substr(equals + 1));
    } else if (option->takes == Takes::Value) {
      if (i + 1 >= args.size()) {
        // Most shells take an unquoted #N as the start of a comment and drop it with the rest
        // of the line: the option then arrives without its value.
        const std::string hint =
            option->set == kDeviceOptions
                ? " (a device number must be quoted in most shells: " + std::string(name) +
                      " '#1')"
                : "";
        return Fail("option " + std::string(name) + " needs a value" + hint);
      }
      value = std::string(args[++i]);
    }
    // The check is by name, so "--card a --card=b" is refused too.
    if (Given(given, name)) return Fail(std::string(name) + " is given twice");
    if (name == "--json") options.json = true;
    if (name == "--dot") options.dot = true;
    given.emplace_back(option, std::move(value));
  }
  // --version returns before the command is looked up or any option is checked, so it wins over
  // everything else on the line.
  if (options.version) return {options, ""};

  // The command: the first word; help about a command: "help set", "set --help".
  const std::string_view name = words.empty() ? "demo" : words.front();
  options.command = FindCommand(name);
  if (!options.command) {
    std::string names;
    for (const auto& command : Commands()) {
      names += (names.empty() ? "" : ", ") + std::string(command.name);
    }
    return Fail("unknown command " + Quote(name) + " (commands: " + names + ")");
  }
  // Help skips the option checks below, but an unknown command name has already failed above.
  if (options.help) {
    if (words.empty()) options.command = nullptr;  // tavinmix --help: the general help
    return {options, ""};
  }

  for (const auto& [option, value] : given) {
    // Each option is checked against the chosen command before any value is applied, so an
    // out-of-place option is reported even when its value is also wrong.
    if (!(options.command->options & option->set)) {
      return Fail(std::string(option->name) + " does not apply to " +
                  std::string(options.command->name) + " (tavinmix help " +
                  std::string(options.command->name) + ")");
    }
  }
  std::string error;
  if (!ApplyOptions(given, options, error)) return Fail(error);
  // The command's name is dropped; when there are no words, the demo command gets an empty span.
  const auto rest = std::span(words).subspan(words.empty() ? 0 : 1);
  if (!options.command->parse(rest, options, error)) return Fail(error);
  return {options, ""};
}

bool ParseNoArguments(std::span<const std::string_view> words, Options& options,
                      std::string& error) {
  if (words.empty()) return true;
  // Only the first extra word is quoted in the message.
  error = std::string(options.command->name) + " takes no arguments, not " + Quote(words[0]);
  return false;
}

namespace {

bool ParseControl(std::string_view word, Options& options, std::string& error) {
  const auto control = ControlByName(word);
  if (!control) {
    error = "unknown control " + Quote(word) + " (controls: " + ControlNames() + ")";
    return false;
  }
  options.control = *control;
  // ApplyOptions has filled options.devices before the command's parse runs, so a --virtual given
  // anywhere on the line counts here.
  if (IsVirtual(*control) && !options.devices.virtualText) {
    error = std::string(Info(*control).name) +
            " needs --virtual TEXT (the playback endpoint: #N, its name or a part of its "
            "identifier)";
    return false;
  }
  return true;
}

}  // namespace

bool ParseGet(std::span<const std::string_view> words, Options& options, std::string& error) {
  if (words.size() != 1) {
    error = "usage: tavinmix get CONTROL (tavinmix help get)";
    return false;
  }
  return ParseControl(words[0], options, error);
}

bool ParseWhy(std::span<const std::string_view> words, Options& options, std::string& error) {
  if (words.size() > 1) {
    error = "usage: tavinmix why [CONTROL] (tavinmix help why)";
    return false;
  }
  // Without a control, whyControl stays empty while options.control keeps its default.
  if (words.empty()) return true;
  if (!ParseControl(words[0], options, error)) return false;
  options.whyControl = options.control;
  return true;
}

bool ParseSet(std::span<const std::string_view> words, Options& options, std::string& error) {
  if (words.size() != 2) {
    error = "usage: tavinmix set CONTROL VALUE (tavinmix help set)";
    return false;
  }
  if (!ParseControl(words[0], options, error)) return false;
  // The value is read according to the control's kind, and the error is prefixed with the
  // control's name.
  const auto request = ParseRequest(Info(options.control).kind, words[1], error);
  if (!request) {
    error = std::string(Info(options.control).name) + ": " + error;
    return false;
  }
  options.request = *request;
  return true;
}

bool ParseTopology(std::span<const std::string_view> words, Options& options, std::string& error) {
  if (words.empty()) return true;
  // Lower-casing makes the direction case-insensitive; with no words at all, playback is kept
  // (capture stays false) and no endpoint is set.
  const std::string direction = LowerAscii(words[0]);
  // One word for each direction in what tavinmix prints, "recording"; "capture", the
  // platform's word, is taken too.
  if (direction == "recording" || direction == "capture") {
    options.capture = true;
  } else if (direction != "playback") {
    error = "topology looks at playback or recording, not " + Quote(words[0]);
    return false;
  }
  // The direction is checked first, so "topology up a b" reports the direction and not the word
  // count.
  if (words.size() > 2) {
    error = "topology takes one endpoint at most (#N, a name or a part of its identifier)";
    return false;
  }
  if (words.size() == 2) options.endpointText = std::string(words[1]);
  return true;
}

bool ParseHelp(std::span<const std::string_view> words, Options& options, std::string& error) {
  options.help = true;
  // Because command is cleared first, a bare "help" gives the general help, and "help set" then
  // points it at set's help.
  options.command = nullptr;
  if (words.empty()) return true;
  if (words.size() > 1) {
    error = "usage: tavinmix help [COMMAND]";
    return false;
  }
  options.command = FindCommand(words[0]);
  if (!options.command) {
    error = "no help on " + Quote(words[0]) + ": it is not a command (tavinmix help)";
    return false;
  }
  return true;
}

}  // namespace tavinmix
