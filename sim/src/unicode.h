// UTF-8 and UTF-16 code points, one at a time.
#pragma once

#include <cstddef>

#include "sim.h"

namespace tavinsim {

// Decodes one UTF-8 sequence at text[*pos] and moves past it; a malformed, overlong or
// surrogate-encoding byte becomes U+FFFD, one byte at a time.
char32_t DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t* pos);
// Reads one code point from UTF-16 and moves past it; a lone surrogate reads as U+FFFD.
char32_t DecodeUtf16(const char16_t* text, std::size_t length, std::size_t* pos);
// Write one code point (or only count its units when out is null); return the units.
std::size_t PutUtf16(char32_t c, char16_t* out);
std::size_t PutUtf8(char32_t c, char* out);

}  // namespace tavinsim
