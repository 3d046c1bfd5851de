// The card loader: JSON text -> Card. Every refusal is one line naming the place in the
// document ("endpoints[2].volume.levels: expected an array of numbers"). The loader builds a
// complete new card and touches nothing global, so a refused document changes nothing.
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "objects.h"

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

namespace {

using json = nlohmann::json;

struct LoadError {
  std::string message;
};

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
  throw LoadError{(path.empty() ? std::string("document") : path) + ": " + what};
}

std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string Index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// ---- Parsing into a DOM, with duplicate keys and nesting depth checked ----------------------

class DomBuilder {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  json root;
  std::string error;

  bool null() { return Put(json(nullptr)); }
  bool boolean(bool v) { return Put(json(v)); }
  bool number_integer(number_integer_t v) { return Put(json(v)); }
  bool number_unsigned(number_unsigned_t v) { return Put(json(v)); }
  bool number_float(number_float_t v, const string_t&) { return Put(json(v)); }
  bool string(string_t& v) { return Put(json(std::move(v))); }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(string_t& k) {
    if (stack_.back()->contains(k)) {
      error = Where() + ": duplicate key " + Quote(k);
      return false;
    }
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) {
    std::string what;
    if (dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr) {
      // The only range error of the parser: a number beyond a double's range.
      what = "number too large for a double: " + Quote(token);
    } else {
      // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ...":
      // the parser's words after its tag and its place, which the message gives by byte.
      what = e.what();
      const std::size_t at = what.find("parse error");
      const std::size_t colon = at == std::string::npos ? std::string::npos : what.find(": ", at);
      if (colon != std::string::npos) {
        what = what.substr(colon + 2);
      } else if (what.starts_with("[json.exception.") && what.find("] ") != std::string::npos) {
        what = what.substr(what.find("] ") + 2);
      }
      for (char& c : what) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) c = '?';
      }
      if (what.size() > 200) what = what.substr(0, 200) + "...";
    }
    error = "JSON syntax error at byte " + std::to_string(position) + ": " + what;
    return false;
  }

 private:
  json* Place(json&& value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    json* parent = stack_.back();
    if (parent->is_array()) {
      parent->push_back(std::move(value));
      return &parent->back();
    }
    json& slot = (*parent)[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Put(json&& value) {
    Place(std::move(value));
    return true;
  }
  bool Open(json&& container) {
    if (stack_.size() >= static_cast<std::size_t>(kMaxNesting)) {
      error = Where() + ": nested deeper than " + std::to_string(kMaxNesting) + " levels";
      return false;
    }
    std::string segment;
    if (!stack_.empty()) {
      segment = stack_.back()->is_array() ? "[" + std::to_string(stack_.back()->size()) + "]"
                                          : "." + TextForMessage(key_);
    }
    json* placed = Place(std::move(container));
    stack_.push_back(placed);
    segments_.push_back(std::move(segment));
    return true;
  }
  bool Close() {
    stack_.pop_back();
    segments_.pop_back();
    return true;
  }
  std::string Where() const {
    std::string path;
    for (const std::string& s : segments_) path += s;
    if (!path.empty() && path[0] == '.') path.erase(0, 1);
    return path.empty() ? "document" : path;
  }

  std::vector<json*> stack_;
  std::vector<std::string> segments_;
  std::string key_;
};

// ---- Reading values -------------------------------------------------------------------------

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

const json& Require(const json& object, const std::string& path, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) Refuse(path, std::string("missing required key \"") + key + "\"");
  return *it;
}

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

float GetFloat(const json& value, const std::string& path, const char* expected = "a number") {
  if (!value.is_number()) Refuse(path, std::string("expected ") + expected);
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    Refuse(path, "number out of the single-precision range");
  }
  return static_cast<float>(number);
}

// A mute or switch: true (1), false (0) or any 32-bit integer (unsigned ones wrap).
BOOL GetSwitch(const json& value, const std::string& path) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= 0xFFFFFFFFull) return static_cast<BOOL>(static_cast<std::uint32_t>(n));
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= std::numeric_limits<std::int32_t>::min() && n <= 0xFFFFFFFFll) {
      return static_cast<BOOL>(static_cast<std::uint32_t>(n));
    }
  }
  Refuse(path, "expected true, false or a 32-bit integer");
}

HRESULT GetHresult(const json& value, const std::string& path) {
  const char* expected = "expected an HRESULT (a hexadecimal string such as \"0x80004005\" or a number)";
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') ||
        text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) {
      Refuse(path, expected);
    }
    return static_cast<HRESULT>(static_cast<std::uint32_t>(std::stoul(text.substr(2), nullptr, 16)));
  }
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= 0xFFFFFFFFull) return static_cast<HRESULT>(static_cast<std::uint32_t>(n));
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= std::numeric_limits<std::int32_t>::min() && n <= 0xFFFFFFFFll) {
      return static_cast<HRESULT>(static_cast<std::uint32_t>(n));
    }
  }
  Refuse(path, expected);
}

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
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [key, hr] : keys) {
      if (key.prefixed == (pass == 1)) ApplyFailKey(*out->table, key, hr);
    }
  }
}

struct LevelBlock {
  LevelRange range;
  std::vector<float> levels;
};

// min, max, step and levels, as a part's level control or an endpoint volume has them.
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

// ---- Building the card ----------------------------------------------------------------------

class CardBuilder {
 public:
  explicit CardBuilder(const json& doc) : doc_(doc), card_(std::make_unique<Card>()) {}

  std::unique_ptr<Card> Build() {
    ExpectObject(doc_, "");
    CheckKeys(doc_, "", {"codepage", "endpoints", "adapters", "fail", "accounting"});
    Card& card = *card_;
    card.enumerator.o.card = &card;
    if (const json* cp = Optional(doc_, "codepage")) {
      if (!cp->is_number_integer()) Refuse("codepage", "expected a code page number");
      const auto n = cp->get<std::int64_t>();
      if (n < 0 || n > 0xFFFF || !IsSupportedCodePage(static_cast<unsigned>(n))) {
        Refuse("codepage", "code page " + std::to_string(n) +
                               " is not supported (supported: 1252, 28591, 65001)");
      }
      card.codePage = static_cast<unsigned>(n);
    }
    ReadFailMap(Optional(doc_, "fail"), "fail", kScopeTop, &card.fail);
    card.enumerator.o.fail = card.fail.table.get();

    const json* endpoints = Optional(doc_, "endpoints");
    if (endpoints != nullptr) {
      ExpectArray(*endpoints, "endpoints");
      for (std::size_t i = 0; i < endpoints->size(); ++i) {
        ReadEndpoint((*endpoints)[i], Index("endpoints", i));
      }
    }
    if (const json* adapters = Optional(doc_, "adapters")) {
      ExpectArray(*adapters, "adapters");
      for (std::size_t i = 0; i < adapters->size(); ++i) {
        ReadAdapter((*adapters)[i], Index("adapters", i));
      }
    }
    ConnectEndpoints();
    ChooseDefaults(*card_);
    return std::move(card_);
  }

 private:
  struct IdPlace {
    std::string path;
    Node* node = nullptr;  // null for an endpoint
    const Adapter* adapter = nullptr;
  };

  void ClaimId(const std::string& id, const std::string& path, Node* node,
               const Adapter* adapter) {
    if (id.empty()) Refuse(path, "expected a non-empty id");
    auto [it, inserted] = ids_.try_emplace(id, IdPlace{path, node, adapter});
    if (!inserted) Refuse(path, "duplicate id " + Quote(id) + " (first at " + it->second.path + ")");
  }

  void ReadEndpoint(const json& value, const std::string& path) {
    ExpectObject(value, path);
    CheckKeys(value, path,
              {"id", "name", "flow", "state", "default", "volume", "connector", "topology", "fail"});
    Card& card = *card_;
    auto device = std::make_unique<Device>();
    Device& d = *device;
    d.o.card = &card;
    d.id = GetString(Require(value, path, "id"), Join(path, "id"));
    ClaimId(d.id, Join(path, "id"), nullptr, nullptr);
    d.wideId = Utf8ToUtf16(d.id);
    d.name = GetNameOrNull(Require(value, path, "name"), Join(path, "name"));
    if (d.name) d.wideName = Utf8ToUtf16(*d.name);
    const std::string flow = GetString(Require(value, path, "flow"), Join(path, "flow"));
    if (flow == "render") {
      d.flow = Flow::Render;
    } else if (flow == "capture") {
      d.flow = Flow::Capture;
    } else {
      Refuse(Join(path, "flow"), "expected \"render\" or \"capture\"");
    }
    if (const json* state = Optional(value, "state")) {
      const std::string text = GetString(*state, Join(path, "state"));
      if (text == "active") {
        d.state = DEVICE_STATE_ACTIVE;
      } else if (text == "disabled") {
        d.state = DEVICE_STATE_DISABLED;
      } else if (text == "notpresent") {
        d.state = DEVICE_STATE_NOTPRESENT;
      } else if (text == "unplugged") {
        d.state = DEVICE_STATE_UNPLUGGED;
      } else {
        Refuse(Join(path, "state"),
               "expected \"active\", \"disabled\", \"notpresent\" or \"unplugged\"");
      }
    }
    if (const json* isDefault = Optional(value, "default")) {
      d.isDefault = GetBool(*isDefault, Join(path, "default"));
      if (d.isDefault) {
        std::string& first = defaultPaths_[static_cast<int>(d.flow)];
        if (!first.empty()) {
          Refuse(Join(path, "default"), "a second default " + flow + " endpoint (the first is " +
                                            first + ")");
        }
        first = path;
      }
    }
    ReadFailMap(Optional(value, "fail"), Join(path, "fail"), kScopeEndpoint, &d.fail);
    const FailTable* fail = d.fail.table.get();
    d.o.fail = fail;
    if (const json* volume = Optional(value, "volume")) {
      const std::string place = Join(path, "volume");
      ExpectObject(*volume, place);
      CheckKeys(*volume, place, {"min", "max", "step", "levels", "mute"});
      LevelBlock block = ReadLevels(*volume, place);
      d.volume = std::make_unique<EndpointVolume>();
      d.volume->o = Object{&card, fail, 0};
      d.volume->range = block.range;
      d.volume->levels = std::move(block.levels);
      if (const json* mute = Optional(*volume, "mute")) {
        d.volume->mute = GetSwitch(*mute, Join(place, "mute"));
      }
    }
    if (const json* connector = Optional(value, "connector")) {
      d.connectorId = GetString(*connector, Join(path, "connector"));
    }
    if (const json* topology = Optional(value, "topology")) {
      d.hasTopology = GetBool(*topology, Join(path, "topology"));
    }
    WireEndpoint(card, d, fail);
    card.byId.emplace(d.wideId, &d);
    card.endpoints.push_back(std::move(device));
  }

  template <class Control>
  std::unique_ptr<Control> ReadLevelControl(const json& node, const char* key,
                                            const std::string& path, const Object& o) {
    const json* value = Optional(node, key);
    if (value == nullptr) return nullptr;
    const std::string place = Join(path, key);
    ExpectObject(*value, place);
    CheckKeys(*value, place, {"min", "max", "step", "levels"});
    LevelBlock block = ReadLevels(*value, place);
    auto control = std::make_unique<Control>();
    control->o = o;
    control->range = block.range;
    control->levels = std::move(block.levels);
    return control;
  }

  template <class Control>
  std::unique_ptr<Control> ReadSwitchControl(const json& node, const char* key,
                                             const std::string& path, const Object& o) {
    const json* value = Optional(node, key);
    if (value == nullptr) return nullptr;
    auto control = std::make_unique<Control>();
    control->o = o;
    control->value = GetSwitch(*value, Join(path, key));
    return control;
  }

  std::unique_ptr<Node> ReadNode(const json& value, const std::string& path, NodeKind kind,
                                 Adapter& adapter) {
    ExpectObject(value, path);
    CheckKeys(value, path,
              {"id", "name", "volume", "bass", "treble", "midrange", "mute", "agc", "loudness",
               "fail"});
    auto node = std::make_unique<Node>();
    Node& n = *node;
    n.kind = kind;
    n.id = GetString(Require(value, path, "id"), Join(path, "id"));
    ClaimId(n.id, Join(path, "id"), &n, &adapter);
    n.name = GetNameOrNull(Require(value, path, "name"), Join(path, "name"));
    if (n.name) n.wideName = Utf8ToUtf16(*n.name);
    ReadFailMap(Optional(value, "fail"), Join(path, "fail"),
                kind == NodeKind::Part ? kScopePart : kScopeConnector, &n.fail);
    n.o = Object{card_.get(), n.fail.table.get(), 0};
    n.topology = &adapter.topology;
    n.volume = ReadLevelControl<VolumeControl>(value, "volume", path, n.o);
    n.bass = ReadLevelControl<BassControl>(value, "bass", path, n.o);
    n.treble = ReadLevelControl<TrebleControl>(value, "treble", path, n.o);
    n.midrange = ReadLevelControl<MidrangeControl>(value, "midrange", path, n.o);
    if (const json* mute = Optional(value, "mute")) {
      n.mute = std::make_unique<MuteControl>();
      n.mute->o = n.o;
      n.mute->value = GetSwitch(*mute, Join(path, "mute"));
    }
    n.agc = ReadSwitchControl<AgcControl>(value, "agc", path, n.o);
    n.loudness = ReadSwitchControl<LoudnessControl>(value, "loudness", path, n.o);
    n.globalId = Utf8ToUtf16(n.id);
    const std::pair<Itf, bool> controls[] = {{Itf::IAudioVolumeLevel, n.volume != nullptr},
                                             {Itf::IAudioBass, n.bass != nullptr},
                                             {Itf::IAudioTreble, n.treble != nullptr},
                                             {Itf::IAudioMidrange, n.midrange != nullptr},
                                             {Itf::IAudioMute, n.mute != nullptr},
                                             {Itf::IAudioAutoGainControl, n.agc != nullptr},
                                             {Itf::IAudioLoudness, n.loudness != nullptr}};
    for (const auto& [itf, present] : controls) {
      if (!present) continue;
      auto entry = std::make_unique<ControlInterface>();
      entry->o = n.o;
      entry->control = itf;
      n.controlInterfaces.push_back(std::move(entry));
    }
    return node;
  }

  void ReadAdapter(const json& value, const std::string& path) {
    ExpectObject(value, path);
    CheckKeys(value, path, {"name", "connectors", "parts", "links", "fail"});
    Card& card = *card_;
    auto adapter = std::make_unique<Adapter>();
    Adapter& a = *adapter;
    a.name = GetString(Require(value, path, "name"), Join(path, "name"));
    ReadFailMap(Optional(value, "fail"), Join(path, "fail"), kScopeAdapter, &a.fail);
    a.topology.o = Object{&card, a.fail.table.get(), 0};
    // A card gives adapters no identifier: the topology's device id is made from its place.
    a.topology.deviceId = u"adapter/" + Utf8ToUtf16(std::to_string(card.adapters.size()));
    a.topology.adapterName = Utf8ToUtf16(a.name);
    if (const json* connectors = Optional(value, "connectors")) {
      const std::string place = Join(path, "connectors");
      ExpectArray(*connectors, place);
      for (std::size_t i = 0; i < connectors->size(); ++i) {
        a.connectors.push_back(
            ReadNode((*connectors)[i], Index(place, i), NodeKind::Connector, a));
        a.topology.connectors.push_back(a.connectors.back().get());
      }
    }
    if (const json* parts = Optional(value, "parts")) {
      const std::string place = Join(path, "parts");
      ExpectArray(*parts, place);
      for (std::size_t i = 0; i < parts->size(); ++i) {
        a.parts.push_back(ReadNode((*parts)[i], Index(place, i), NodeKind::Part, a));
        a.topology.subunits.push_back(a.parts.back().get());
      }
    }
    if (const json* links = Optional(value, "links")) {
      const std::string place = Join(path, "links");
      ExpectArray(*links, place);
      std::unordered_map<Node*, std::vector<Node*>> incoming;
      std::unordered_map<Node*, std::vector<Node*>> outgoing;
      for (std::size_t i = 0; i < links->size(); ++i) {
        const std::string linkPath = Index(place, i);
        const json& link = (*links)[i];
        if (!link.is_array() || link.size() != 2 || !link[0].is_string() || !link[1].is_string()) {
          Refuse(linkPath, "expected a [from, to] pair of ids");
        }
        Node* from = LinkEnd(link[0].get<std::string>(), Index(linkPath, 0), a);
        Node* to = LinkEnd(link[1].get<std::string>(), Index(linkPath, 1), a);
        a.links.emplace_back(from, to);
        outgoing[from].push_back(to);
        incoming[to].push_back(from);
      }
      // Lists are indexed once here, so a call answers in time proportional to its length.
      for (auto& [node, list] : incoming) node->incoming = MakeList(*node, std::move(list));
      for (auto& [node, list] : outgoing) node->outgoing = MakeList(*node, std::move(list));
    }
    card.adapters.push_back(std::move(adapter));
  }

  std::unique_ptr<PartsList> MakeList(const Node& owner, std::vector<Node*> parts) {
    auto list = std::make_unique<PartsList>();
    list->o = Object{card_.get(), owner.o.fail, 0};
    list->parts = std::move(parts);
    return list;
  }

  Node* LinkEnd(const std::string& id, const std::string& path, const Adapter& adapter) {
    auto it = ids_.find(id);
    if (it == ids_.end()) Refuse(path, "unknown id " + Quote(id));
    if (it->second.adapter != &adapter) {
      Refuse(path, Quote(id) + " is not a part or connector of this adapter");
    }
    return it->second.node;
  }

  void ConnectEndpoints() {
    for (std::size_t i = 0; i < card_->endpoints.size(); ++i) {
      Device& d = *card_->endpoints[i];
      if (!d.connectorId) continue;
      const std::string path = Join(Index("endpoints", i), "connector");
      auto it = ids_.find(*d.connectorId);
      if (it == ids_.end()) Refuse(path, "unknown id " + Quote(*d.connectorId));
      Node* target = it->second.node;
      if (target == nullptr || target->kind != NodeKind::Connector) {
        Refuse(path, Quote(*d.connectorId) + " is not an adapter connector");
      }
      d.connector.connectedTo = target;
      // The adapter side answers the first endpoint that names it.
      if (target->connectedTo == nullptr) target->connectedTo = &d.connector;
    }
  }

  const json& doc_;
  std::unique_ptr<Card> card_;
  std::unordered_map<std::string, IdPlace> ids_;
  std::string defaultPaths_[2];
};

}  // namespace

std::unique_ptr<Card> ParseCard(const char* text, std::size_t length, std::string* error) {
  DomBuilder builder;
  bool parsed = false;
  try {
    parsed = json::sax_parse(text, text + length, &builder, json::input_format_t::json, true);
  } catch (const std::exception& e) {
    // The parser reports through parse_error; anything else is out of the ordinary.
    if (builder.error.empty()) builder.error = std::string("document: ") + e.what();
  }
  if (!parsed) {
    *error = builder.error.empty() ? "JSON syntax error" : builder.error;
    return nullptr;
  }
  try {
    return CardBuilder(builder.root).Build();
  } catch (const LoadError& e) {
    *error = e.message;
  }
  return nullptr;
}

}  // namespace tavinsim
