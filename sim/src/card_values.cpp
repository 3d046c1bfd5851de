// The readers of a card's values: each takes one value at its place in the document and
// refuses the document, naming the place, when the value is not what the card format allows.
#include <cmath>
#include <limits>

#include "card_json.h"

namespace tavinsim::cardjson {

// An empty path names the whole document; the LoadError thrown here ends all further reading.
[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
  throw LoadError{(path.empty() ? std::string("document") : path) + ": " + what};
}

// A key at the top level gets no leading dot: Join("", "endpoints") is "endpoints" and
// Join("endpoints[2]", "volume") is "endpoints[2].volume".
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string Index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// The first key not in allowed, in the object's own order, refuses the document; the message lists
// the allowed keys in the order given, separated by commas.
void CheckKeys(const json& object, const std::string& path,
               std::initializer_list<const char*> allowed) {
  for (const auto& item : object.items()) {
    bool known = false;
    for (const char* name : allowed) known = known || item.key() == name;
    if (!known) {
      std::string list;
      for (const char* name : allowed) list += (list.empty() ? "" : ", ") + std::string(name);
      Refuse(Join(path, TextForMessage(item.key())), "unknown key (known keys: " + list + ")");
    }
  }
}

// Refuse does not return, so the end iterator is never dereferenced; the refusal names the
// object's place, not the key's.
const json& Require(const json& object, const std::string& path, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) Refuse(path, std::string("missing required key \"") + key + "\"");
  return *it;
}

// The pointer refers into object and is valid only as long as object is.
const json* Optional(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void ExpectObject(const json& value, const std::string& path) {
  if (!value.is_object()) Refuse(path, "expected an object");
}

void ExpectArray(const json& value, const std::string& path) {
  if (!value.is_array()) Refuse(path, "expected an array");
}

std::string GetString(const json& value, const std::string& path) {
  if (!value.is_string()) Refuse(path, "expected a string");
  return value.get<std::string>();
}

std::optional<std::string> GetNameOrNull(const json& value, const std::string& path) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) Refuse(path, "expected a string or null");
  return value.get<std::string>();
}

bool GetBool(const json& value, const std::string& path) {
  if (!value.is_boolean()) Refuse(path, "expected true or false");
  return value.get<bool>();
}

// Integers are accepted too and pass through double. A magnitude past the largest float is refused
// rather than becoming infinity; very small values are not refused and may round toward zero.
float GetFloat(const json& value, const std::string& path, const char* expected) {
  if (!value.is_number()) Refuse(path, std::string("expected ") + expected);
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    Refuse(path, "number out of the single-precision range");
  }
  return static_cast<float>(number);
}

namespace {

// A JSON integer that fits 32 bits, signed or not, as its bits (a negative one wraps); nothing
// for any other value.
std::optional<std::uint32_t> ThirtyTwoBits(const json& value) {
  // Unsigned values up to 0xFFFFFFFF and signed ones from the smallest int32 up are taken as their
  // low 32 bits, so -1 gives 0xFFFFFFFF; floating numbers such as 1.0 give nothing.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= std::numeric_limits<std::int32_t>::min() && n <= 0xFFFFFFFFll) {
      return static_cast<std::uint32_t>(n);
    }
  }
  return std::nullopt;
}

}  // namespace

// A 32-bit integer keeps its exact bits, so 2 stays 2 and 0xFFFFFFFF becomes -1 as a BOOL.
BOOL GetSwitch(const json& value, const std::string& path) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (const auto bits = ThirtyTwoBits(value)) return static_cast<BOOL>(*bits);
  Refuse(path, "expected true, false or a 32-bit integer");
}

HRESULT GetHresult(const json& value, const std::string& path) {
  const char* expected = "expected an HRESULT (a hexadecimal string such as \"0x80004005\" or a number)";
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // The string form is "0x" or "0X" and then one to eight hex digits, so the length is 3 to 10
    // and the value always fits 32 bits.
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') ||
        text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) {
      Refuse(path, expected);
    }
    return static_cast<HRESULT>(static_cast<std::uint32_t>(std::stoul(text.substr(2), nullptr, 16)));
  }
  // The number form has the same bits: -2147467259 and 2147500037 both give 0x80004005.
  if (const auto bits = ThirtyTwoBits(value)) return static_cast<HRESULT>(*bits);
  Refuse(path, expected);
}

// An absent map and an empty object both leave *out untouched, with no table made. For each entry
// the HRESULT is checked before the key, and the first bad entry refuses the document.
void ReadFailMap(const json* value, const std::string& path, Scope scope, FailMap* out) {
  if (value == nullptr) return;
  ExpectObject(*value, path);
  if (value->empty()) return;
  std::vector<std::pair<FailKey, HRESULT>> keys;
  for (const auto& item : value->items()) {
    const std::string place = path + "[" + Quote(item.key()) + "]";
    const HRESULT hr = GetHresult(item.value(), place);
    FailKey key;
    const std::string why = ParseFailKey(item.key(), scope, &key);
    if (!why.empty()) Refuse(place, why);
    out->entries.emplace_back(item.key(), hr);
    keys.emplace_back(std::move(key), hr);
  }
  out->table = std::make_unique<FailTable>();
  // Keys without a prefix are applied in the first pass and prefixed ones in the second, each pass
  // in document order, so prefixed keys always reach ApplyFailKey after unprefixed ones wherever
  // they stand in the document.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [key, hr] : keys) {
      if (key.prefixed == (pass == 1)) ApplyFailKey(*out->table, key, hr);
    }
  }
}

// Checks run in order: min, max and step present and numeric, min not above max, step of 0 or
// more, then levels an array of at most kMaxChannels numbers, each within min..max. With min -10
// and max 0, the levels [-3, 2] are refused at "levels[1]". An empty levels array is accepted.
LevelBlock ReadLevels(const json& value, const std::string& path) {
  LevelBlock block;
  block.range.min = GetFloat(Require(value, path, "min"), Join(path, "min"));
  block.range.max = GetFloat(Require(value, path, "max"), Join(path, "max"));
  block.range.step = GetFloat(Require(value, path, "step"), Join(path, "step"));
  if (block.range.min > block.range.max) Refuse(path, "min is greater than max");
  if (block.range.step < 0) Refuse(Join(path, "step"), "expected a step of 0 or more");
  const std::string levelsPath = Join(path, "levels");
  const json& levels = Require(value, path, "levels");
  if (!levels.is_array()) Refuse(levelsPath, "expected an array of numbers");
  if (levels.size() > kMaxChannels) {
    Refuse(levelsPath, "more than " + std::to_string(kMaxChannels) + " channels");
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string place = Index(levelsPath, i);
    const float level = GetFloat(levels[i], place);
    if (level < block.range.min || level > block.range.max) {
      Refuse(place, "level outside min..max");
    }
    block.levels.push_back(level);
  }
  return block;
}

}  // namespace tavinsim::cardjson
