// The audio platform as tavinmix reads it directly (the capture, and on Windows the system's
// endpoint list): on Windows the SDK's headers, elsewhere the simulated sound system's
// declarations of the same names (sim/include/tavinsim_platform.h), implemented by libtavinsim.
#pragma once

#if defined(_WIN32)
// The mingw-w64 headers with their slips in the audio interfaces mended, as the library reads them.
#include <tavin_windows_audio.h>
#else
#include <tavinsim_platform.h>
#endif

#include <string>
#include <string_view>

#include "text/text.h"

namespace tavinmix {

// A platform string (UTF-16 code units; WCHAR is wchar_t on Windows) as UTF-8; "" for none.
inline std::string Utf8Of(const WCHAR* text) {
  if (text == nullptr) return "";
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return Utf16ToUtf8({reinterpret_cast<const char16_t*>(text), length});
}

}  // namespace tavinmix
