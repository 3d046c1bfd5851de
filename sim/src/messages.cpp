// The simulator's messages: texts from a card or a caller quoted so that a message stays one
// short line, and a message cut to the simulator's bound.
#include <string>
#include <string_view>

#include "sim.h"

namespace tavinsim {

namespace {

// The length of the longest start of `text` of at most `limit` bytes that ends between two
// UTF-8 characters.
std::size_t CutPoint(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// A text from the card or the caller, cut so that a message quoting it stays short.
constexpr std::size_t kQuotedBytes = 80;

std::string_view Cut(std::string_view text, bool* cut) {
  const std::size_t keep = CutPoint(text, kQuotedBytes);
  *cut = keep < text.size();
  return text.substr(0, keep);
}

}  // namespace

std::string Quote(const std::string& whole) {
  bool cut = false;
  const std::string_view text = Cut(whole, &cut);
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + (cut ? "...\"" : "\"");
}

std::string TextForMessage(const std::string& whole) {
  for (unsigned char c : whole) {
    if (c < 0x20 || c == 0x7F) return Quote(whole);
  }
  bool cut = false;
  const std::string_view text = Cut(whole, &cut);
  return std::string(text) + (cut ? "..." : "");
}

// A message still too long (a place deep under long keys) keeps its start and its end, where
// the reason is, and loses the middle of the place.
std::string OneLine(const std::string& message) {
  if (message.size() <= kMaxMessageBytes) return message;
  constexpr std::size_t kHead = 100;
  const std::size_t head = CutPoint(message, kHead);
  std::size_t tail = message.size() - (kMaxMessageBytes - 3 - head);
  while (tail < message.size() && (static_cast<unsigned char>(message[tail]) & 0xC0) == 0x80) {
    ++tail;
  }
  return message.substr(0, head) + "..." + message.substr(tail);
}

}  // namespace tavinsim
