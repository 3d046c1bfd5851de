// The audio platform as tavinmix reads it directly (the capture, and on Windows the system's
// endpoint list): on Windows the SDK's headers, elsewhere the simulated sound system's
// declarations of the same names (sim/include/tavinsim_platform.h), implemented by libtavinsim.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off: the order matters.
#include <windows.h>
#include <objbase.h>
#include <propidl.h>
#include <propsys.h>
#include <ks.h>
#include <ksmedia.h>

// mingw-w64's import libraries lack the audio identifiers and property keys: the headers read
// with INITGUID define them (selectany), as the library's own build does.
#include <initguid.h>
#include <propkeydef.h>
#include <mmdeviceapi.h>
// mingw-w64 10's devicetopology.h spells IPart's GetTopologyObject with a final s (the slot is
// right) and declares IAudioAutoGainControl with the wrong methods; the header is read with the
// first corrected and the second out of the way, and the system's declaration follows.
#define GetTopologyObjects GetTopologyObject
#define IAudioAutoGainControl TavinmixMisdeclaredAutoGainControl
#include <devicetopology.h>
#include <endpointvolume.h>
#undef IAudioAutoGainControl
#undef GetTopologyObjects
#include <functiondiscoverykeys_devpkey.h>
// clang-format on

// IUnknown, then GetEnabled, SetEnabled; IID_IAudioAutoGainControl is the header's.
struct IAudioAutoGainControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;
};

// The same header spells two names differently from the system (identifiers and methods are
// right): IAudioMidRange, ISubUnit.
#if defined(__IAudioMidRange_INTERFACE_DEFINED__) && !defined(__IAudioMidrange_INTERFACE_DEFINED__)
using IAudioMidrange = IAudioMidRange;
inline constexpr const IID& IID_IAudioMidrange = IID_IAudioMidRange;
#endif
#if defined(__ISubUnit_INTERFACE_DEFINED__) && !defined(__ISubunit_INTERFACE_DEFINED__)
using ISubunit = ISubUnit;
inline constexpr const IID& IID_ISubunit = IID_ISubUnit;
#endif

#ifndef E_NOTFOUND
#define E_NOTFOUND HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
#endif

#else
#include <tavinsim_platform.h>
#endif

#include <string>
#include <string_view>

#include "text.h"

namespace tavinmix {

// A platform string (UTF-16 code units; WCHAR is wchar_t on Windows) as UTF-8; "" for none.
inline std::string Utf8Of(const WCHAR* text) {
  if (text == nullptr) return "";
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return Utf16ToUtf8({reinterpret_cast<const char16_t*>(text), length});
}

}  // namespace tavinmix
