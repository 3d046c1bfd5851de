// tavinmix: the demo host of TavinSound and a mixer command line for scripts.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "args.h"
#include "commands.h"
#include "simulator.h"

namespace {

int Run(int argc, char** argv) {
  using namespace tavinmix;
  // argv[0] is left out, so only the arguments are parsed.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedArgs parsed = ParseArgs(args);
  if (!parsed.options) {
    std::fprintf(stderr, "tavinmix: %s\n", parsed.error.c_str());
    // Exit status 2 marks a request that cannot run: either a bad argument here, or a command the
    // available sound system cannot serve below.
    return 2;
  }
  const Options& options = *parsed.options;
  // The simulator is connected before any command runs, so the checks below can see whether it is
  // available.
  ConnectSimulator();
  if (!SimulatorAvailable()) {
    if (options.card || options.save) {
      std::fprintf(stderr, "tavinmix: --card and --save need the simulated sound system (on "
                           "Windows, tavinsim.dll registered as the audio device enumerator)\n");
      return 2;
    }
    if (options.command == Command::Topology) {
      std::fprintf(stderr, "tavinmix: topology reads the card from the simulated sound system: "
                           "run it on the Linux build\n");
      return 2;
    }
  }
  switch (options.command) {
    case Command::Help: std::fputs(UsageText().data(), stdout); return 0;
    case Command::Demo: return RunDemo();
    case Command::List: return RunList(options);
    case Command::Get:
    case Command::Set:
    case Command::Mixer: return RunScript(options);
    case Command::Topology: return RunTopology(options);
  }
  // Reached only for a command value outside the cases above.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavinmix: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tavinmix: unexpected error\n");
  }
  return 1;
}
