#include "platform/platform.h"

namespace tavin {

HRESULT CreateDeviceEnumerator(IMMDeviceEnumerator** enumerator) {
  return CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IMMDeviceEnumerator, reinterpret_cast<void**>(enumerator));
}

HRESULT FriendlyNameToBstr(const PROPVARIANT& value, BSTR* text) {
  return PropVariantToBSTR(value, text);
}

}  // namespace tavin
