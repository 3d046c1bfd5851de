/*
 * Holds every subcommand's help text and the one table that binds each command name to its
 * summary, help, accepted option bits, argument parser and runner. FindCommand looks a name up in
 * that table, and HelpText builds a command's help from its own text plus the shared sections that
 * its option bits and parser call for. Without a command, HelpText builds the general help,
 * listing each table entry's summary in table order. RunHelp prints that text, and VersionText
 * pastes the build's version string into both places of its line; nothing here keeps state beyond
 * the constant table.
 */
#include "cli/commands.h"

#include <array>
#include <cstdio>

#ifndef TAVINMIX_VERSION
// Without a version from the build, VersionText reads "tavinmix unknown (TavinSound unknown)".
#define TAVINMIX_VERSION "unknown"
#endif

namespace tavinmix {
namespace {

// HelpText appends this to a command's help when its option bits include kDeviceOptions, which the
// table gives to get, set, mixer and why.
constexpr std::string_view kDeviceHelp =
    R"help(devices: each DEVICE is #N (the index tavinmix list shows), default, a name, a part of the
identifier or of the name (letters in any case), or none:
  --play DEVICE        the playback device
  --mic DEVICE         the microphone
  --line DEVICE        the line input
  --virtual DEVICE     the virtual device (needed by virtual and virtual-mute)
  --open PLAY,MIC,LINE all three at once; an empty one stays closed
  --defaults           choose all three (what happens without device options)
A device not named is chosen as a host would: the default playback endpoint; the default
recording endpoint as the microphone if its name says "mic" (else the first that does); as the
line input the first other recording endpoint, preferring names without "mic". A DEVICE that
picks no endpoint, or several, is an error.
)help";

// HelpText appends this to every command with kCardOption except demo: list, get, set, mixer,
// topology, why, reset and capture.
constexpr std::string_view kCardHelp =
    R"help(the card (Linux, the simulated sound system):
  The card keeps its settings between runs, like a real sound card: in
  $XDG_STATE_HOME/tavinmix/card.json (else ~/.local/state/tavinmix/card.json); until a set
  writes it, the built-in reference card. tavinmix reset goes back to the reference card.
  --card FILE          work on this card file instead; a set writes the card back to FILE
)help";

// Indented like an option line and appended with no blank line before it, so it reads as one more
// entry under the card section; every command with kSaveOption also has kCardOption, so that
// section is always just above.
constexpr std::string_view kSaveHelp =
    "  --save FILE          also write the card as it stands at the end to FILE\n";

// Closes every help text, the general one and each command's.
constexpr std::string_view kExitHelp =
    "exit codes: 0 done; 1 the operation failed (the library, the sound system or a file said\n"
    "no, or a DEVICE picked no endpoint); 2 the command line is wrong.\n";

// Demo has kCardOption, but HelpText leaves out the card section for it, so the read-only --card
// line here is the only one its help shows.
constexpr std::string_view kDemoHelp =
    R"help(usage: tavinmix [demo] [--card FILE]

A host's day with the library on the built-in reference card: list the endpoints, open the
devices and the virtual device, read the mixer, change it, close with restore, look again,
and meet a microphone with a boost level. The demo runs on the reference card in memory, or
with --card on that card file (a capture, say), which it reads and never writes: it neither
reads nor changes the saved card. On Windows it runs on the computer's sound system, and
closes with restore there too.

  --card FILE          run on this card file (a capture, say) instead, read only

examples:
  tavinmix
  tavinmix demo
  tavinmix --card their-machine.json
)help";

constexpr std::string_view kListHelp =
    R"help(usage: tavinmix list [--json] [--card FILE]

The playback and recording endpoints: the index (#N) the library gives each active one, its
name and identifier, and its state; "active (default)" marks the default of each direction.
Endpoints that are not active are listed without an index (the library cannot open them).

  --json               one JSON document: {"endpoints": [{"index", "name", "identifier",
                       "direction", "default", "state"}, ...]} (see the README)

examples:
  tavinmix list
  tavinmix list --json | python3 -c 'import json, sys; print(json.load(sys.stdin))'
)help";

// Get and set are the two commands whose help also gets the control list, since HelpText picks
// them out by their parser functions.
constexpr std::string_view kGetHelp =
    R"help(usage: tavinmix get CONTROL [--json] [devices] [--card FILE]

Prints one control's value as set takes it: a volume in whole percent (50), a tone or boost
level in dB with its sign (+2, -3.5, 0), a switch as on or off. Control names are as mixer
shows them (see below), in any letter case. A control that the open devices do not have
("no control"), or that cannot be read, is an error (exit 1); with --json its document says so.

  --json               the control as a JSON object (see the README)

examples:
  tavinmix get master
  tavinmix get Bass
  tavinmix --mic "USB" get mic-boost-level
  tavinmix get line-record --json
)help";

constexpr std::string_view kSetHelp =
    R"help(usage: tavinmix set CONTROL VALUE [--json] [devices] [--card FILE] [--save FILE]

Sets one control, then prints what it reads back (as get does). It succeeds when the control
ends in the asked state, also when it was in that state already.

values:
  volumes          50, 50%: whole percent, 0 to 100
                   -6dB: the percent whose level is nearest to 6 dB below the top
                   +5%, -5%, 5%+, 5%- (the % may be left out): a step; the reading moves
                   at least 1 % that way unless the range ends first (a volume reads back
                   one lower about half the time: the percent scale truncates)
  tone levels      -3.5, +6, 6dB: a level in dB, inside the tone range
                   2dB+, 2dB- (or 2+, 2-): a step in dB; +10%, 10%-: in percent of the range
  boost level      10, 10dB: whole dB; 10dB+, 10dB-: a step; +10%, 10%-: of the range
  switches         on, off (true, false, yes, no, or a whole number), toggle
Steps stop at the ends of the range. A level outside the range is refused with the range.

  --json               the control after the set, as get --json prints it

examples:
  tavinmix set master 50
  tavinmix set master +5%
  tavinmix set master -- -6dB
  tavinmix set bass -- -6
  tavinmix set treble 2dB-
  tavinmix set master-mute toggle
  tavinmix --line "Line In" set line-record 80
)help";

constexpr std::string_view kMixerHelp =
    R"help(usage: tavinmix mixer [--json] [devices] [--card FILE] [--save FILE]

Prints the open devices and every control: its value, for a volume the level below the top of
its range that the percent stands for (100 % is 0 dB; 10 % is -20 dB), its status (ok, no
control, failed, not open) and its range where the library reports one.

  --json               one JSON document: {"devices": {...}, "controls": [...]} (see the README)

examples:
  tavinmix mixer
  tavinmix mixer --mic '#2'
  tavinmix mixer --json
)help";

// Topology has no device option bits, so the shared device section is not added; its DEVICE
// argument is explained only in this text.
constexpr std::string_view kTopologyHelp =
    R"help(usage: tavinmix topology [playback [DEVICE] | recording [DEVICE]] [--dot | --json] [--card FILE]

The adapter topology seen from one endpoint, as the library's scans walk it, with each part
marked with the controls (get/set names) the library found on it. Playback: from the output
connector up to the parts that feed it (the signal flows up the tree, towards the endpoint).
Recording (or capture): from the endpoint's connector, and every connector of the adapter with what it feeds
(the signal flows down the tree). A recording endpoint is opened as the microphone when its
name says "mic", else as the line input. DEVICE as for get: #N, default, a name or a part of
the identifier; without it, the default endpoint. Linux only (it reads the simulated card).

  --dot                the same as a Graphviz graph (tavinmix topology --dot | dot -Tsvg)
  --json               one JSON document: the parts, the links and the controls each part holds

examples:
  tavinmix topology
  tavinmix topology recording
  tavinmix topology recording "Line In"
  tavinmix topology playback '#1' --dot > headphones.dot
)help";

// Why takes the device options and --card, so its help gains the device and card sections but not
// the save line.
constexpr std::string_view kWhyHelp =
    R"help(usage: tavinmix why [CONTROL] [--json] [devices] [--card FILE]

Opens the devices as mixer does and says, for each device that did not open and each control
the library did not find (or only CONTROL), where the library's scan went on the card and where
it stopped: no junction on the tone chain, no connector named for the input, no part named
like the control, or a matching part without the control. It reads the simulator's record of
the calls the library made during the open, so it works on the simulated sound system only
(Linux, or tavinsim.dll registered on Windows).

  --json               {"reasons": [{"subject", "state", "lines": [...]}, ...]}

examples:
  tavinmix why
  tavinmix why bass
  tavinmix --card my-card.json why mic-boost
)help";

constexpr std::string_view kResetHelp =
    R"help(usage: tavinmix reset [--card FILE]

Puts the saved card back to the built-in reference card (removes the state file); with
--card FILE, writes the reference card into FILE. Linux only.

examples:
  tavinmix reset
)help";

// No shared section covers --out and --anonymise, so this text is their only help; the card
// section follows it.
constexpr std::string_view kCaptureHelp =
    R"help(usage: tavinmix capture [--out FILE] [--anonymise[=names]] [--card FILE]

Writes the sound system as a card file, to replay it elsewhere: tavinmix --card FILE on
Linux, or tavinsim.dll on Windows, gives a host the same endpoints and mixer. It reads every
playback and recording endpoint in every state (identifier, name, state, default, endpoint
volume), the adapter topology each is connected to (connectors, parts, links, and the
volume, tone, mute, gain and loudness controls with their levels), and adapters connected to
those. What a card cannot hold is named on standard error: controls of other kinds (counted),
and calls that failed, each leaving out what it would have read. On Linux it reads the
simulated card (the saved card, or --card FILE) and checks that the card it wrote loads.

  --out FILE           write the card to FILE (replacing it whole), not to standard output
  --anonymise          made-up identifiers for endpoints, connectors and parts (the same
                       card gives the same ones; connections and links kept)
  --anonymise=names    also the endpoints' and adapters' names ("Playback 1", "Adapter 1";
                       "Microphone 2" or "Line In 3" where the name says so, as the devices
                       are picked by it); the parts' names stay, as the library's scans read
                       them

A card holds the identifiers (which tell this machine from others), the names of the devices
and adapters (which tell the hardware, and names people gave them), and every level and
switch as it stands; nothing else (see the README).

examples:
  tavinmix capture --out my-machine.json
  tavinmix capture --anonymise=names > card.json
  tavinmix --card my-machine.json
)help";

// Help has no option bits, so its text is followed only by the exit codes.
constexpr std::string_view kHelpHelp =
    R"help(usage: tavinmix help [COMMAND]

The general help, or a command's (also: tavinmix COMMAND --help).

examples:
  tavinmix help
  tavinmix help set
)help";

// The option bits that get, set and mixer share: --card, --save, the device options and --json.
constexpr unsigned kScriptOptions = kCardOption | kSaveOption | kDeviceOptions | kJsonOption;

// Each entry is name, summary, help, option bits, parser and runner, in the order the general help
// lists them. The array size must equal the entries: more entries fail to compile, and fewer would
// leave trailing entries with empty names and null parser and runner pointers, which
// FindCommand("") and the general help would reach.
constexpr std::array<CommandSpec, 10> kCommands{{
    {"demo", "the demo on the built-in reference card (tavinmix alone runs it)", kDemoHelp,
     kCardOption, ParseNoArguments, RunDemo},
    {"list", "the playback and recording endpoints, with their indexes and states", kListHelp,
     kCardOption | kJsonOption, ParseNoArguments, RunList},
    {"get", "print one control's value", kGetHelp, kScriptOptions, ParseGet, RunGet},
    {"set", "set one control: a value, a step (+5%, 5%-) or toggle", kSetHelp, kScriptOptions,
     ParseSet, RunSet},
    {"mixer", "print the open devices and every control", kMixerHelp, kScriptOptions,
     ParseNoArguments, RunMixer},
    {"topology", "the adapter topology and the part each control was found on", kTopologyHelp,
     kCardOption | kDotOption | kJsonOption, ParseTopology, RunTopology},
    {"why", "why a device did not open and why a control was not found", kWhyHelp,
     kCardOption | kDeviceOptions | kJsonOption, ParseWhy, RunWhy},
    {"reset", "put the saved card back to the reference card", kResetHelp, kCardOption,
     ParseNoArguments, RunReset},
    {"capture", "write the sound system as a card file, to replay it elsewhere", kCaptureHelp,
     kCardOption | kOutOption | kAnonymiseOption, ParseNoArguments, RunCapture},
    {"help", "this help, or a command's", kHelpHelp, 0, ParseHelp, RunHelp},
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const CommandSpec> Commands() { return kCommands; }

// An exact, case-sensitive comparison against each table name; an unknown name, including an empty
// one, gives nullptr.
const CommandSpec* FindCommand(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

namespace {

// The control names, wrapped as a help section.
std::string ControlsHelp() {
  // Each line starts with one space and each name is preceded by another, so the names sit
  // indented by two.
  std::string text = "controls:\n ";
  // The number of characters on the current line so far, counting the leading space.
  std::size_t column = 1;
  for (const auto& info : AllControls()) {
    // Wraps before a name that would push the line past 92 characters: at column 88 a four-letter
    // name needs 88 + 1 + 4 = 93, so it starts a new line at column 1.
    if (column + 1 + info.name.size() > 92) {
      text += "\n ";
      column = 1;
    }
    text += " " + std::string(info.name);
    // Counts the space and the name, exactly what the line above appended.
    column += 1 + info.name.size();
  }
  return text + "\n";
}

}  // namespace

// With a command: its own help, then the control list for get and set, the device section, the
// card section and the save line as its option bits say, and last the exit codes, each section
// after a blank line except the save line. With nullptr: the general help.
std::string HelpText(const CommandSpec* command) {
  if (command) {
    std::string text(command->help);
    // Get and set are recognised by their parser functions, not their names, so any entry that
    // reuses ParseGet or ParseSet also gets the control list.
    if (command->parse == ParseGet || command->parse == ParseSet) text += "\n" + ControlsHelp();
    if (command->options & kDeviceOptions) text += "\n" + std::string(kDeviceHelp);
    // The demo reads a card file only: the saved card is not its business.
    if ((command->options & kCardOption) && command->run != RunDemo) {
      text += "\n" + std::string(kCardHelp);
    }
    // No blank line before it, so it continues the card section's option list appended just above.
    if (command->options & kSaveOption) text += kSaveHelp;
    return text + "\n" + std::string(kExitHelp);
  }
  std::string text =
      "usage: tavinmix [COMMAND] [OPTIONS] [ARGUMENTS]\n\n"
      "The mixer command line of TavinSound, and its demo host. On Linux it works on the\n"
      "simulated sound card, which keeps its settings between runs; on Windows on the\n"
      "computer's sound system.\n\ncommands:\n";
  // Pads each name to 10 columns: "topology" has 8 letters, so 2 spaces follow it. Names must stay
  // at most 10 characters, as 10 - size is unsigned and a longer name makes it wrap around to a
  // huge count.
  for (const auto& c : kCommands) {
    text += "  " + std::string(c.name) + std::string(10 - c.name.size(), ' ') +
            std::string(c.summary) + "\n";
  }
  // Fixed text that does not follow the table's option bits; a new option appears here only if it
  // is written in.
  text +=
      "\noptions (each command's help says which it takes):\n"
      "  --json           machine-readable output: one JSON document\n"
      "  --play, --mic, --line, --virtual DEVICE, --open PLAY,MIC,LINE, --defaults\n"
      "                   the devices get, set and mixer open\n"
      "  --card FILE      work on this card file instead of the saved card\n"
      "  --save FILE      also write the card to FILE at the end\n"
      "  --dot            topology as a Graphviz graph\n"
      "  --out FILE, --anonymise[=names]\n"
      "                   where capture writes the card, and what it makes up\n"
      "  -h, --help       this help; with a command, the command's\n"
      "  --version        the version\n"
      "  --               what follows is arguments, not options (set bass -- -6)\n"
      "An option's value may also follow an equals sign: --card=FILE.\n\n"
      "examples:\n"
      "  tavinmix list\n"
      "  tavinmix set master +5%\n"
      "  tavinmix get master-mute\n"
      "  tavinmix mixer --json\n"
      "  tavinmix help set\n\n";
  return text + std::string(kExitHelp);
}

// Always returns 0; options.command may be null, which gives the general help.
int RunHelp(const Options& options) {
  std::fputs(HelpText(options.command).c_str(), stdout);
  return 0;
}

// TAVINMIX_VERSION is joined by adjacent string literal concatenation, so it must expand to a
// quoted string; the same value names both tavinmix and TavinSound.
std::string VersionText() {
  return "tavinmix " TAVINMIX_VERSION " (TavinSound " TAVINMIX_VERSION ")\n";
}

}  // namespace tavinmix
