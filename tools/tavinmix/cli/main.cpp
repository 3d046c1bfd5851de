// tavinmix: the demo host of TavinSound and a mixer command line for scripts.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "state/simulator.h"

namespace {

using namespace tavinmix;

// Commands that need the simulated sound system, and the options that do.
int RefuseWithoutSimulator(const Options& options) {
  if (options.card || options.save) {
    std::fprintf(stderr,
                 "tavinmix: --card and --save need the simulated sound system (the Linux "
                 "build, or on Windows tavinsim.dll registered as the audio device "
                 "enumerator)\n");
    return 2;
  }
  const std::string_view name = options.command ? options.command->name : "";
  if (name == "topology" || name == "reset") {
    std::fprintf(stderr,
                 "tavinmix: %s works on the simulated sound system: run it on the "
                 "Linux build\n",
                 name.data());
    return 2;
  }
  return 0;
}

int Run(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedArgs parsed = ParseArgs(args);
  if (!parsed.options) {
    std::fprintf(stderr, "tavinmix: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = *parsed.options;
  if (options.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  if (options.help) return RunHelp(options);
  ConnectSimulator();
  if (!SimulatorAvailable()) {
    if (const int code = RefuseWithoutSimulator(options)) return code;
  }
  return options.command->run(options);
}

// What was written to standard output must have arrived: a full disk or a closed pipe is a
// failure of the run, not a success with lost output.
int CheckOutput(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  const int error = errno;
  std::fprintf(stderr, "tavinmix: cannot write the output: %s\n",
               error ? std::strerror(error) : "write error");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return CheckOutput(Run(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavinmix: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tavinmix: unexpected error\n");
  }
  return 1;
}
