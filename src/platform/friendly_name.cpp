#include "platform/interface_ids.h"
#include "platform/platform.h"

namespace tavin {

HRESULT CreateDeviceEnumerator(IMMDeviceEnumerator** enumerator) {
  return CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                          InterfaceId<IMMDeviceEnumerator>::Get(),
                          reinterpret_cast<void**>(enumerator));
}

#if defined(_WIN32)

// Endpoints report their friendly name as VT_LPWSTR. Wine's PropVariantToBSTR is a stub that
// ends the process when called, so that one type is converted here: a new platform string
// holding the whole wide string, as the system routine would make it. Every other value type
// (VT_BSTR, VT_EMPTY, ...) still goes through the system routine.
HRESULT FriendlyNameToBstr(const PROPVARIANT& value, BSTR* text) {
  if (value.vt == VT_LPWSTR) {
    static constexpr WCHAR kEmpty[1] = {0};
    *text = SysAllocString(value.pwszVal != nullptr ? value.pwszVal : kEmpty);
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
