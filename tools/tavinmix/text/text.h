// Text helpers of tavinmix: the library's 8-bit names, decibel figures and aligned tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavinmix {

// Appends code point `c` (at most U+10FFFF) to `out` in UTF-8.
void AppendUtf8(char32_t c, std::string& out);

// The library narrows friendly names to one byte per UTF-16 unit (its low 8 bits): read as
// Latin-1, that byte is the character for every name below U+0100, so "é" comes back as 0xE9.
std::string Latin1ToUtf8(std::string_view latin1);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The text with its control characters (C0, DEL and C1) written as escapes ("\n", "\t",
// "\x1b", "\u0085"), so that a name or an argument stays on its line in a message or a tree.
std::string EscapeControls(std::string_view utf8);

// Columns a UTF-8 string takes on a terminal (one per code point; no wide characters here).
std::size_t DisplayWidth(std::string_view utf8);

// The shortest text that reads back as the same single-precision level: -10.5, 6, 0.1.
std::string FormatLevel(double level);
// As FormatLevel with an explicit sign for levels above 0: "+6", "-10.5", "0".
std::string FormatSigned(double level);
// FormatSigned with the unit: "+6 dB", "-10.5 dB", "0 dB".
std::string FormatDb(double level);

// Letters A to Z lowered, every other byte kept (the library compares identifiers this way).
std::string LowerAscii(std::string_view text);

// Rows of cells printed with each column padded to its widest cell; the last column is not
// padded. Every line starts with `indent`.
class Table {
 public:
  explicit Table(std::string indent = "  ") : indent_(std::move(indent)) {}
  void Row(std::vector<std::string> cells) {
    rows_.push_back(std::move(cells));
    notes_.emplace_back();
  }
  // A line below the last row, indented under it and outside the columns.
  void Note(std::string line) { notes_.back().push_back(std::move(line)); }
  std::string Render() const;

 private:
  std::string indent_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::vector<std::string>> notes_;  // by row
};

}  // namespace tavinmix
