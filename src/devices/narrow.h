// Text conversions between the platform's wide strings and the 8-bit strings of the interface.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace tavin {

// The identifier and name buffers of the interface hold at most 254 characters and a
// terminator.
constexpr int kNameBufferSize = 255;

// A new 8-bit copy of a platform string: byte i is the low 8 bits of UTF-16 unit i, for the
// string's stored length (an absent string gives ""). The code page plays no part, so U+00E9
// gives 0xE9 and U+2122 gives 0x22; a unit such as U+3000 gives a zero byte, which ends the
// name for every later use. The caller frees the result with free(); null only when memory
// is exhausted.
char* NarrowBstr(BSTR text);

// The length to keep of `text` (`length` bytes, in the ANSI code page) so that it fits a
// kNameBufferSize buffer with its terminator: all of it up to 254 bytes, else at most 254 bytes
// ending on a character boundary of the code page, so that no character is split and the kept
// bytes read as the start of the whole text (a cut identifier then still finds its endpoint).
size_t KeptInNameBuffer(const char* text, size_t length);

// Writes `id` converted through the ANSI code page into `out` (kNameBufferSize bytes). An
// identifier longer than 254 bytes after conversion is cut as KeptInNameBuffer says; one that
// cannot be converted, or is absent, is written as "".
void NarrowIdentifier(LPCWSTR id, char* out);

// A new platform string holding `text` widened through the ANSI code page, terminator
// included; null when memory is exhausted or the code page cannot convert the text. The caller
// frees it with SysFreeString.
BSTR WidenText(const char* text);

// Lower-cases the letters A to Z in place; every other unit is left as it is.
void LowerAsciiInPlace(WCHAR* text);

// Whether `needle` occurs in `haystack` (both zero-terminated). The empty needle occurs
// everywhere.
bool ContainsText(const WCHAR* haystack, const WCHAR* needle);

}  // namespace tavin
