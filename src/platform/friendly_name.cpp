#include <tavin_com.h>

#include "platform/platform.h"

namespace tavin {

HRESULT CreateDeviceEnumerator(IMMDeviceEnumerator** enumerator) {
  return CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                          InterfaceId<IMMDeviceEnumerator>::Get(),
                          reinterpret_cast<void**>(enumerator));
}

#if defined(_WIN32)

// Endpoints report their friendly name as VT_LPWSTR, or as VT_EMPTY where they have none (or the
// property could not be read). Wine's PropVariantToBSTR is a stub that ends the process when
// called, so these two types are converted here, as the system routine converts them: a new
// platform string holding the whole wide string, or an empty one. Every other value type
// (VT_BSTR, ...) still goes through the system routine.
HRESULT FriendlyNameToBstr(const PROPVARIANT& value, BSTR* text) {
  if (value.vt == VT_LPWSTR || value.vt == VT_EMPTY) {
    static constexpr WCHAR kEmpty[1] = {0};
    const WCHAR* wide = value.vt == VT_LPWSTR && value.pwszVal != nullptr ? value.pwszVal : kEmpty;
    *text = SysAllocString(wide);
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  return PropVariantToBSTR(value, text);
}

#else

HRESULT FriendlyNameToBstr(const PROPVARIANT& value, BSTR* text) {
  return PropVariantToBSTR(value, text);
}

#endif

}  // namespace tavin
