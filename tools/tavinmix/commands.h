// The subcommands of tavinmix. Each returns the process exit code: 0 done, 1 the library or
// the simulator said no, 2 a bad command line.
#pragma once

#include <string>

#include "args.h"

namespace tavinmix {

int RunList(const Options& options);
int RunDemo();
int RunScript(const Options& options);
int RunTopology(const Options& options);

// Loads options.card when there is one; on failure says why on stderr and returns false.
bool LoadCardOption(const Options& options);

// Which devices an OpenSoundCard result says failed: "" for 0, else e.g. "playback, line input".
std::string FailedDevices(int openResult);

// The three names GetDeviceNames reports, as an aligned "Devices" section.
std::string RenderDeviceNames();

}  // namespace tavinmix
