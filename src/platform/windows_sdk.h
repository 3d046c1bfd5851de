// The Windows SDK as the core sees it: the mingw-w64 headers with their slips in the audio
// interfaces mended (include/tavin_windows_audio.h, shared with the simulator's COM server and
// tavinmix). Included only through platform/platform.h.
#pragma once

#if !defined(_WIN32)
#error "windows_sdk.h is for Windows builds only"
#endif

#include <tavin_windows_audio.h>
