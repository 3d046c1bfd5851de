// The platform as the core sees it: on Windows the SDK's own headers, elsewhere the simulated
// sound system's declarations of the same names. This is the only header of the core that
// names a platform; everything else includes it.
#pragma once

#if defined(_WIN32)
#include "platform/windows_sdk.h"
#else
#include <tavinsim_platform.h>
#endif

namespace tavin {

// HRESULT_FROM_WIN32(ERROR_INVALID_FUNCTION): a monitor on some drivers answers it although the
// write took effect.
constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80070001u);

// Creates the device enumerator into `enumerator` (which must be empty) and returns the result.
HRESULT CreateDeviceEnumerator(IMMDeviceEnumerator** enumerator);

// Turns a friendly-name property value into a platform string, as PropVariantToBSTR does. On a
// system whose PropVariantToBSTR is unusable for plain wide strings the conversion of VT_LPWSTR
// values is made here instead; every other value type goes through the system routine.
HRESULT FriendlyNameToBstr(const PROPVARIANT& value, BSTR* text);

}  // namespace tavin
