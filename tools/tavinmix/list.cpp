// tavinmix list: the active endpoints and their identifiers, the texts that open them.
#include <cstdio>

#include "commands.h"
#include "endpoints.h"

namespace tavinmix {

int RunList(const Options& options) {
  if (!LoadCardOption(options)) return 1;
  std::fputs(RenderEndpointLists(ListEndpoints()).c_str(), stdout);
  return 0;
}

}  // namespace tavinmix
