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

size_t KeptInNameBuffer(const char* text, size_t length) {
  constexpr size_t kLimit = kNameBufferSize - 1;
  if (length <= kLimit) return length;
  // A cut inside a character leaves its first bytes, which the code page reads as something
  // else than the character they began: a replacement or default character, or nothing. So a
  // cut falls on a boundary when the kept bytes read as the start of what a few bytes more read
  // as, and read back as themselves. No character of a code page is longer than four bytes.
  constexpr size_t kLongestCharacter = 4;
  const size_t window = std::min(length, kLimit + kLongestCharacter);
  WCHAR whole[kLimit + kLongestCharacter];
  const int wholeLength = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(window), whole,
                                              static_cast<int>(window));
  if (wholeLength <= 0) return kLimit;  // the code page cannot read it: keep the bytes that fit
  for (size_t cut = kLimit; cut + kLongestCharacter > kLimit && cut > 0; --cut) {
    WCHAR kept[kLimit];
    const int keptLength = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(cut), kept,
                                               static_cast<int>(cut));
    if (keptLength <= 0 || keptLength > wholeLength ||
        std::memcmp(kept, whole, static_cast<size_t>(keptLength) * sizeof(WCHAR)) != 0) {
      continue;
    }
    char back[kLimit];
    const int backLength = WideCharToMultiByte(CP_ACP, 0, kept, keptLength, back,
                                               static_cast<int>(kLimit), nullptr, nullptr);
    if (backLength == static_cast<int>(cut) && std::memcmp(back, text, cut) == 0) return cut;
  }
  return kLimit;  // no boundary near the end (the text is not valid in the code page)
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
  // Too long for the buffer (or not convertible): convert it whole and keep what fits, up to a
  // character boundary. The lookup matches parts of identifiers, so the cut text still finds
  // the device.
  const int needed = WideCharToMultiByte(CP_ACP, 0, id, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return;
  char* whole = static_cast<char*>(std::malloc(static_cast<size_t>(needed)));
  if (whole == nullptr) return;
  if (WideCharToMultiByte(CP_ACP, 0, id, -1, whole, needed, nullptr, nullptr) > 0) {
    const size_t kept = KeptInNameBuffer(whole, std::strlen(whole));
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
