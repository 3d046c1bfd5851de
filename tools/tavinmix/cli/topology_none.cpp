// Without the simulator (the Windows build) there is no card to read the topology from.
#include <cstdio>

#include "cli/commands.h"

namespace tavinmix {

int RunTopology(const Options&) {
  std::fprintf(stderr, "tavinmix: topology reads the card from the simulated sound system: run "
                       "it on the Linux build\n");
  return 2;
}

}  // namespace tavinmix
