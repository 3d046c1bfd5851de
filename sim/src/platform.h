// The platform the simulator implements: in tavinsim.dll the Windows SDK's own declarations
// (corrected where mingw-w64 has them wrong), elsewhere the simulator's declarations of the same
// names, which the core compiles against too.
#pragma once

#if defined(_WIN32)
#include "windows/sdk.h"
#else
#include <tavinsim_platform.h>
#endif
