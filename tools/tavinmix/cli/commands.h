// The subcommands of tavinmix, one table: name, help, the options each takes, how it reads its
// arguments and what runs it. Each returns the process exit code: 0 done, 1 the operation
// failed (the library, the sound system or a file said no), 2 a wrong command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/args.h"

namespace tavinmix {

// The options a command takes, as bits.
enum OptionSet : unsigned {
  kCardOption = 1 << 0,     // --card
  kSaveOption = 1 << 1,     // --save
  kDeviceOptions = 1 << 2,  // --open, --play, --mic, --line, --defaults, --virtual
  kJsonOption = 1 << 3,     // --json
  kDotOption = 1 << 4,      // --dot
  kOutOption = 1 << 5,      // --out
  kAnonymiseOption = 1 << 6,  // --anonymise
};

struct CommandSpec {
  std::string_view name;
  std::string_view summary;  // one line for the general help
  std::string_view help;     // usage, what it does, its options and examples
  unsigned options;          // OptionSet bits
  bool (*parse)(std::span<const std::string_view> words, Options& options, std::string& error);
  int (*run)(const Options& options);
};

std::span<const CommandSpec> Commands();
const CommandSpec* FindCommand(std::string_view name);

// The general help (no command), or the command's.
std::string HelpText(const CommandSpec* command);
std::string VersionText();

int RunDemo(const Options& options);
int RunList(const Options& options);
int RunGet(const Options& options);
int RunSet(const Options& options);
int RunMixer(const Options& options);
int RunTopology(const Options& options);
int RunWhy(const Options& options);
int RunReset(const Options& options);
int RunCapture(const Options& options);
// Prints the help of options.command (the general help where there is none). Every request
// for help comes here: `help COMMAND`, `COMMAND --help`, `--help`.
int RunHelp(const Options& options);

}  // namespace tavinmix
