#include "devices/narrow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavin {

char* NarrowBstr(BSTR text) {
  const UINT length = text != nullptr ? SysStringLen(text) : 0;
  char* narrow = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (narrow == nullptr) return nullptr;
  for (UINT i = 0; i < length; ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
  narrow[length] = '\0';
  return narrow;
}

void NarrowIdentifier(LPCWSTR id, char* out) {
  out[0] = '\0';
  if (id == nullptr) return;
  char* scratch = static_cast<char*>(std::malloc(kNameBufferSize));
  if (scratch == nullptr) return;
  if (WideCharToMultiByte(CP_ACP, 0, id, -1, scratch, kNameBufferSize, nullptr, nullptr) > 0) {
    std::memcpy(out, scratch, std::strlen(scratch) + 1);
    std::free(scratch);
    return;
  }
  std::free(scratch);
  // Too long for the buffer (or not convertible): convert it whole and keep the first 254
  // bytes. The lookup matches parts of identifiers, so the cut text still finds the device.
  const int needed = WideCharToMultiByte(CP_ACP, 0, id, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  char* whole = static_cast<char*>(std::malloc(static_cast<size_t>(needed)));
  if (whole == nullptr) return;
  if (WideCharToMultiByte(CP_ACP, 0, id, -1, whole, needed, nullptr, nullptr) > 0) {
    const size_t kept = std::min(std::strlen(whole), static_cast<size_t>(kNameBufferSize - 1));
    std::memcpy(out, whole, kept);
    out[kept] = '\0';
  }
  std::free(whole);
}

BSTR WidenText(const char* text) {
  const int length = lstrlenA(text) + 1;  // the terminator counts
  BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (wide == nullptr) return nullptr;
  if (MultiByteToWideChar(CP_ACP, 0, text, length, wide, length) == 0) {
    SysFreeString(wide);
    return nullptr;
  }
  return wide;
}

void LowerAsciiInPlace(WCHAR* text) {
  for (; *text != 0; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<WCHAR>(*text + ('a' - 'A'));
  }
}

bool ContainsText(const WCHAR* haystack, const WCHAR* needle) {
  if (*needle == 0) return true;
  for (; *haystack != 0; ++haystack) {
    const WCHAR* h = haystack;
    const WCHAR* n = needle;
    while (*n != 0 && *h == *n) {
      ++h;
      ++n;
    }
    if (*n == 0) return true;
  }
  return false;
}

}  // namespace tavin
