// UTF-8 and UTF-16, the two encodings the simulator reads and hands out.
#include "unicode.h"

#include <cstring>

namespace tavinsim {

// Decodes one UTF-8 sequence at text[*pos]; malformed bytes become U+FFFD one at a time.
char32_t DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t* pos) {
  const unsigned char lead = text[*pos];
  if (lead < 0x80) {
    ++*pos;
    return lead;
  }
  int extra;
  char32_t value;
  char32_t least;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, least = 0x10000;
  } else {
    ++*pos;
    return 0xFFFD;
  }
  // The lead needs `extra` more bytes after it: a three-byte lead at pos 5 of a 7-byte text has
  // only one byte left after it (7 - 5 = 2 <= 2), so the truncated sequence becomes U+FFFD.
  if (length - *pos <= static_cast<std::size_t>(extra)) {
    ++*pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = text[*pos + i];
    // Only the lead is consumed on a bad continuation, so that byte is read again as a lead.
    if ((next & 0xC0) != 0x80) {
      ++*pos;
      return 0xFFFD;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Rejects overlong forms such as C0 80, which decodes to 0 and is below the least value of 0x80
  // for two bytes, as well as values past U+10FFFF and UTF-16 surrogates.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++*pos;
    return 0xFFFD;
  }
  *pos += extra + 1;
  return value;
}

// Appends (or only counts, when out is null) the UTF-16 units of one code point.
std::size_t PutUtf16(char32_t c, char16_t* out) {
  if (c < 0x10000) {
    if (out) out[0] = static_cast<char16_t>(c);
    return 1;
  }
  // U+1F600 leaves 0xF600, giving high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
  c -= 0x10000;
  if (out) {
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
  return 2;
}

std::size_t PutUtf8(char32_t c, char* out) {
  unsigned char bytes[4];
  std::size_t n;
  if (c < 0x80) {
    bytes[0] = static_cast<unsigned char>(c), n = 1;
  } else if (c < 0x800) {
    bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F)), n = 2;
  } else if (c < 0x10000) {
    bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F)), n = 3;
  } else {
    bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F)), n = 4;
  }
  // Bytes are built locally first, so a null out only counts them; U+00E9 gives C3 A9, n = 2.
  if (out) std::memcpy(out, bytes, n);
  return n;
}

// Reads one code point from UTF-16; a lone surrogate reads as U+FFFD.
char32_t DecodeUtf16(const char16_t* text, std::size_t length, std::size_t* pos) {
  const char16_t c = text[*pos];
  ++*pos;
  if (c >= 0xD800 && c <= 0xDBFF) {
    // Without a following low surrogate only the high unit is consumed, and the next unit is read
    // again on its own.
    if (*pos < length && text[*pos] >= 0xDC00 && text[*pos] <= 0xDFFF) {
      const char32_t low = text[*pos];
      ++*pos;
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
    }
    return 0xFFFD;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return 0xFFFD;
  return c;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::u16string wide;
  char16_t units[2];
  for (std::size_t pos = 0; pos < text.size();) {
    // Each DecodeUtf8 call advances pos by at least one, so the loop ends; units holds at most the
    // two a code point needs.
    wide.append(units, PutUtf16(DecodeUtf8(bytes, text.size(), &pos), units));
  }
  return wide;
}

}  // namespace tavinsim
