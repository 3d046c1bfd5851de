/*
 * Turns the text given to `set` into a SetRequest, according to the control's Kind. ParseRequest
 * trims spaces and passes the text to one parser per kind. Each parser peels units ("dB", "%") and
 * step signs off the ends with StripSuffix and TakeStepSign, then reads what is left with
 * ParseNumber or ParseWhole. Any leftover or malformed text makes a parser return nothing, and
 * ParseRequest then writes a one-line error that quotes the input.
 */
#include "mixer/values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "text/text.h"

namespace tavinmix {
namespace {

using Type = SetRequest::Type;

// The suffix matches without letter case, so "db" and "DB" also count.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         LowerAscii(text.substr(text.size() - suffix.size())) == LowerAscii(suffix);
}

// Only spaces are trimmed, not tabs.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Removes a unit suffix ("%", "dB") and the blanks before it; says whether there was one.
bool StripSuffix(std::string_view& text, std::string_view suffix) {
  if (!EndsWith(text, suffix)) return false;
  text.remove_suffix(suffix.size());
  text = TrimBlanks(text);
  return true;
}

// A finite decimal number with an optional sign.
std::optional<double> ParseNumber(std::string_view text) {
  // One sign at most: "+5" and "-5", not "+-5".
  if (!text.empty() && text.front() == '+') {
    // std::from_chars takes a leading '-' but not a '+', so the '+' is removed here.
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  // Rejects an empty text and a second '+', as in "++5".
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be read: "5x" fails, and the "inf" and "nan" that from_chars accepts are
  // rejected as not finite.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> ParseWhole(std::string_view text) {
  const auto value = ParseNumber(text);
  // "2.5" fails, as does any value that an int cannot hold.
  if (!value || *value != std::trunc(*value) || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

// A step's sign, written before the number ("+5%") or after it ("5%+"): +1 or -1, with the
// sign removed from `text`; 0 when the text has none.
int TakeStepSign(std::string_view& text, bool leadingCounts) {
  // A trailing sign is checked first, and a lone "+" is not taken as a sign. Example: "5%+" gives
  // +1 and leaves "5%".
  if (text.size() > 1 && (text.back() == '+' || text.back() == '-')) {
    const int sign = text.back() == '+' ? 1 : -1;
    text.remove_suffix(1);
    text = TrimBlanks(text);
    return sign;
  }
  // ParseLevel's first pass passes false, so the sign in "-3.5" stays part of the level.
  if (leadingCounts && text.size() > 1 && (text.front() == '+' || text.front() == '-')) {
    const int sign = text.front() == '+' ? 1 : -1;
    text.remove_prefix(1);
    return sign;
  }
  return 0;
}

// A level in dB below the top of the range ("-6dB", "0dB"): the whole percent whose level is
// nearest to it. 1 % stands for -40 dB; a level below that is 0 %.
std::optional<SetRequest> ParseVolumeLevel(std::string_view text) {
  if (!StripSuffix(text, "dB")) return std::nullopt;
  const auto level = ParseNumber(text);
  // A level above 0 dB is rejected; "0dB" is accepted.
  if (!level || *level > 0) return std::nullopt;
  if (*level < *VolumeDb(1)) return SetRequest{Type::Absolute, 0};
  int nearest = 1;
  for (int percent = 2; percent <= 100; ++percent) {
    // The strict < keeps the lower percent when two are equally near.
    if (std::abs(*VolumeDb(percent) - *level) < std::abs(*VolumeDb(nearest) - *level)) {
      nearest = percent;
    }
  }
  return SetRequest{Type::Absolute, double(nearest)};
}

std::optional<SetRequest> ParseVolume(std::string_view text) {
  // dB is checked before any sign, so "-6dB" is a level and not a step of 6.
  if (EndsWith(text, "dB")) return ParseVolumeLevel(text);
  const int sign = TakeStepSign(text, true);
  StripSuffix(text, "%");
  // Rejects a second sign: "+-5" leaves "-5" here.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  const auto value = ParseWhole(text);
  // Only an absolute volume is capped at 100: "+150%" is a Step of 150. Example: "5%-" gives sign
  // -1 and then "5", so the request is Step -5.
  if (!value || *value < 0 || (sign == 0 && *value > 100)) return std::nullopt;
  if (sign != 0) return SetRequest{Type::Step, double(sign * *value)};
  return SetRequest{Type::Absolute, double(*value)};
}

// Tone and boost levels; `whole` for the boost level, which takes whole dB.
std::optional<SetRequest> ParseLevel(std::string_view text, bool whole) {
  auto number = [whole](std::string_view t) -> std::optional<double> {
    if (whole) {
      const auto value = ParseWhole(t);
      return value ? std::optional<double>(*value) : std::nullopt;
    }
    return ParseNumber(t);
  };
  // A step after the number: "2dB+", "2+", "5%-".
  std::string_view rest = text;
  // Example: "2dB+" leaves "2dB", and since it has no "%" the result is Step +2; "5%-" gives
  // RangeStep -5.
  if (const int sign = TakeStepSign(rest, false)) {
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) return std::nullopt;
    if (StripSuffix(rest, "%")) {
      // Percent steps may be fractional for both kinds; only dB values follow `whole`.
      const auto percent = ParseNumber(rest);
      if (!percent || *percent < 0) return std::nullopt;
      return SetRequest{Type::RangeStep, sign * *percent};
    }
    StripSuffix(rest, "dB");
    const auto value = number(rest);
    if (!value || *value < 0) return std::nullopt;
    return SetRequest{Type::Step, sign * *value};
  }
  // A percentage with a sign before it: "+5%", "-5%".
  rest = text;
  if (StripSuffix(rest, "%")) {
    const int sign = TakeStepSign(rest, true);
    const auto percent = ParseNumber(rest);
    // A percentage needs a leading sign here: "5%" fails, since an unsigned percent is no level.
    if (sign == 0 || !percent || *percent < 0 || rest.front() == '-') return std::nullopt;
    return SetRequest{Type::RangeStep, sign * *percent};
  }
  // A level, its sign included: "-3.5", "+6dB".
  rest = text;
  // The "dB" is optional, and the sign stays in the number.
  StripSuffix(rest, "dB");
  const auto value = number(rest);
  if (!value) return std::nullopt;
  return SetRequest{Type::Absolute, *value};
}

std::optional<SetRequest> ParseSwitch(std::string_view text) {
  const std::string word = LowerAscii(text);
  if (word == "toggle") return SetRequest{Type::Toggle, 0};
  // Words match without letter case.
  if (word == "on" || word == "true" || word == "yes") return SetRequest{Type::Absolute, 1};
  if (word == "off" || word == "false" || word == "no") return SetRequest{Type::Absolute, 0};
  // Any whole number, negative or above 1 included, is passed on unchecked as Absolute.
  if (const auto value = ParseWhole(text)) return SetRequest{Type::Absolute, double(*value)};
  return std::nullopt;
}

}  // namespace

// `error` is written only on failure; on success it is left as it was.
std::optional<SetRequest> ParseRequest(Kind kind, std::string_view text, std::string& error) {
  const std::string quoted = "\"" + EscapeControls(text) + "\"";
  std::optional<SetRequest> request;
  switch (kind) {
    case Kind::Volume:
      request = ParseVolume(TrimBlanks(text));
      if (!request) {
        error =
            "a volume is a whole percent from 0 to 100, a step such as +5% or 5%-, or a level "
            "in dB below the top of its range such as -6dB, not " +
            quoted;
      }
      break;
    case Kind::Tone:
      request = ParseLevel(TrimBlanks(text), false);
      if (!request) {
        error =
            "a tone level is a number of dB such as 6 or -3.5, or a step such as 2dB+, "
            "2dB- or +10% of the range, not " +
            quoted;
      }
      break;
    case Kind::BoostLevel:
      request = ParseLevel(TrimBlanks(text), true);
      if (!request) {
        error =
            "the boost level is a whole number of dB, or a step such as 10dB+ or +10% of "
            "the range, not " +
            quoted;
      }
      break;
    case Kind::Switch:
      request = ParseSwitch(TrimBlanks(text));
      if (!request) {
        error = "a switch is on, off or toggle (or a whole number), not " + quoted;
      }
      break;
  }
  return request;
}

}  // namespace tavinmix
