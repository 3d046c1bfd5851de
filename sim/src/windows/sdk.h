// The platform tavinsim.dll implements: the Windows SDK's own interface declarations, so that
// its objects carry the system's vtables and identifiers. The mingw-w64 headers' slips in the
// audio interfaces are mended in include/tavin_windows_audio.h, the one view of them that the
// core and tavinmix read too.
#pragma once

#if !defined(_WIN32)
#error "sim/src/windows/sdk.h is for the Windows build only"
#endif

#include <tavin_windows_audio.h>
