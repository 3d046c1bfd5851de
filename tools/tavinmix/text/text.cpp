/*
 * Provides text conversions and formatting helpers. AppendUtf8 is the one encoder used by the
 * Latin-1 and UTF-16 converters. FormatDb builds on FormatSigned, which builds on FormatLevel.
 * Table::Render sizes each column by its widest cell, counted in code points, before padding.
 */
#include "text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavinmix {

void AppendUtf8(char32_t c, std::string& out) {
  // Nothing is validated: a surrogate value is encoded as given, and a value above 0x10FFFF yields
  // a malformed lead byte.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  // Each Latin-1 byte takes at most two UTF-8 bytes.
  out.reserve(latin1.size() * 2);
  for (char c : latin1) AppendUtf8(static_cast<unsigned char>(c), out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    const bool high = cp >= 0xD800 && cp <= 0xDBFF;
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips the low unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A high surrogate without a following low one, or a lone low surrogate, becomes U+FFFD.
      cp = 0xFFFD;
    }
    AppendUtf8(cp, out);
  }
  return out;
}

std::string EscapeControls(std::string_view utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (c1) {
      const auto code = static_cast<unsigned char>(utf8[++i]);
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 0xF];
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (char c : utf8) {
    // Counts every byte that is not a continuation byte, so a stray invalid byte counts as one
    // column.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::string FormatLevel(double level) {
  // NaN is the only value that is not equal to itself.
  if (!std::isfinite(level)) return level != level ? "nan" : (level < 0 ? "-inf" : "inf");
  // Levels are single-precision on the platform: print the shortest float form, not the
  // double widening of it (0.1f would otherwise read 0.100000001490116).
  const float value = static_cast<float>(level) == 0.0f ? 0.0f : static_cast<float>(level);
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatSigned(double level) {
  std::string text = FormatLevel(level);
  // Zero and negative levels get no '+'; the '-' comes from to_chars.
  if (level > 0 && std::isfinite(level)) text.insert(text.begin(), '+');
  return text;
}

std::string FormatDb(double level) { return FormatSigned(level) + " dB"; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Table::Render() const {
  std::vector<std::size_t> widths;
  for (const auto& row : rows_) {
    // Rows may have different numbers of cells; widths grows to fit the longest row.
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
  }
  std::string out;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const auto& row = rows_[r];
    std::string line = indent_;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Pads to the column width plus a two-space gap: with a width of 5, the cell "ab" is
      // followed by 5 spaces.
      if (i + 1 < row.size()) line.append(widths[i] - DisplayWidth(row[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
    // notes_ has one entry per row because Row pushes to both vectors.
    for (const auto& note : notes_[r]) out += indent_ + "  " + note + "\n";
  }
  return out;
}

}  // namespace tavinmix
