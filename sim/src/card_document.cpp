// A card's JSON parsed into a document, refusing duplicate keys and nesting past the bound,
// with the parser's own complaint cut to one line that gives its place by byte.
#include <string>
#include <vector>

#include "card_json.h"

namespace tavinsim::cardjson {
namespace {

// A SAX handler for json::sax_parse that builds the document itself: each value callback puts its
// value into root or into the innermost open container on stack_, and returning false stops the
// parse with the reason left in error. stack_ holds only the chain of open containers, and a
// container's later siblings are added only after it closes, so growing a parent never moves a
// container that is still open.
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
  // Refusing a binary value stops the parse without setting error, which ParseDocument then
  // reports as a bare "JSON syntax error".
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // Keys arrive only inside an object, so the innermost open container is the object to check; for
  // {"a":{"b":1,"b":2}} the message starts "a: duplicate key".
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
      // Cutting after the first ": " that follows "parse error" drops the parser's line and
      // column, since the byte position is given below instead; a message without that phrase
      // keeps whatever follows its "[json.exception..." tag.
      const std::size_t at = what.find("parse error");
      const std::size_t colon = at == std::string::npos ? std::string::npos : what.find(": ", at);
      if (colon != std::string::npos) {
        what = what.substr(colon + 2);
      } else if (what.starts_with("[json.exception.") && what.find("] ") != std::string::npos) {
        what = what.substr(what.find("] ") + 2);
      }
      // Control and non-ASCII bytes become '?' so the reason stays on one printable line.
      for (char& c : what) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) c = '?';
      }
      // Longer reasons are cut to their first 200 characters, followed by "...".
      if (what.size() > 200) what = what.substr(0, 200) + "...";
    }
    error = "JSON syntax error at byte " + std::to_string(position) + ": " + what;
    return false;
  }

 private:
  // The top-level value becomes root; inside an array it is appended; inside an object it goes
  // under key_, the key the last key callback stored. The returned address is what Open pushes
  // onto the stack.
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
    // operator[] creates the slot; key has already refused a duplicate, so an earlier member is
    // never overwritten.
    json& slot = (*parent)[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Put(json&& value) {
    Place(std::move(value));
    return true;
  }
  bool Open(json&& container) {
    // Only containers count toward depth: with kMaxNesting containers open, the next one is
    // refused before anything is placed.
    if (stack_.size() >= static_cast<std::size_t>(kMaxNesting)) {
      error = Where() + ": nested deeper than " + std::to_string(kMaxNesting) + " levels";
      return false;
    }
    std::string segment;
    if (!stack_.empty()) {
      // The array's size before placing is the index the new element gets, so the third element of
      // an array is named "[2]"; the root container gets an empty segment.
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
  // For the segments "endpoints", "[2]" and ".volume" this gives "endpoints[2].volume"; an empty
  // path, at the top level, is named "document".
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

}  // namespace

bool ParseDocument(const char* text, std::size_t length, json* root, std::string* error) {
  DomBuilder builder;
  bool parsed = false;
  try {
    // The final true makes the parse strict, so anything after the top-level value is a syntax
    // error.
    parsed = json::sax_parse(text, text + length, &builder, json::input_format_t::json, true);
  } catch (const std::exception& e) {
    // The parser reports through parse_error; anything else is out of the ordinary.
    if (builder.error.empty()) builder.error = std::string("document: ") + e.what();
  }
  // *root is assigned only on success, so a refused document leaves it as it was.
  if (!parsed) {
    *error = builder.error.empty() ? "JSON syntax error" : builder.error;
    return false;
  }
  *root = std::move(builder.root);
  return true;
}

}  // namespace tavinsim::cardjson
