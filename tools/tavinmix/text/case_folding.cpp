/*
 * Folds UTF-8 text one character at a time. Each well-formed sequence is decoded, looked up by
 * binary search in kFoldings, and replaced by its non-zero targets re-encoded as UTF-8. A
 * character missing from the table, or a byte that starts no valid sequence, is copied as it is.
 */
#include "text/case_folding.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text/text.h"

namespace tavinmix {
namespace {

struct Folding {
  char32_t from;
  std::array<char32_t, 3> to;  // unused places are 0
};

// std::lower_bound in FoldCase finds entries only if this table is sorted by `from`.
constexpr Folding kFoldings[] = {
#include "text/case_folding_table.inc"
};

// Decodes one UTF-8 sequence at text[*pos] and moves past it; false (and *pos unmoved) for a
// byte that does not start a well-formed sequence.
bool DecodeUtf8(std::string_view text, std::size_t* pos, char32_t* out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*pos);
  // Leads 0x80–0xC1 (continuation bytes and overlong two-byte leads) and leads above 0xF4 get
  // length 0 and are rejected.
  int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || *pos + length > text.size()) return false;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(*pos + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(*pos + i) & 0x3F);
  }
  // Rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
  const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < lowest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  *pos += length;
  *out = c;
  return true;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c;
    if (!DecodeUtf8(utf8, &pos, &c)) {
      // The byte is copied raw and decoding resumes at the next byte.
      folded += utf8[pos++];
      continue;
    }
    const auto found = std::lower_bound(std::begin(kFoldings), std::end(kFoldings), c,
                                        [](const Folding& f, char32_t v) { return f.from < v; });
    if (found == std::end(kFoldings) || found->from != c) {
      AppendUtf8(c, folded);
      continue;
    }
    for (char32_t to : found->to) {
      if (to != 0) AppendUtf8(to, folded);
    }
  }
  return folded;
}

}  // namespace tavinmix
