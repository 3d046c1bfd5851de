// A small JSON writer for tavinmix's --json output: the same code on Linux and Windows, no
// library needed. Text comes in as UTF-8 and goes out as ASCII: control characters and every
// character beyond U+007E are written as \u escapes (surrogate pairs beyond U+FFFF), and a
// byte that is not part of valid UTF-8 becomes U+FFFD, so any name yields a valid document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavinmix {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The key of the next value inside an object.
  JsonWriter& Key(std::string_view key);

  JsonWriter& String(std::string_view utf8);
  // A non-finite number has no JSON form: it is written as null.
  JsonWriter& Number(double value);
  JsonWriter& Integer(long long value);
  // A platform level (single precision): its shortest form, 0.1 rather than 0.100000001.
  JsonWriter& Level(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // The document, indented by two spaces, with a final newline.
  std::string Text() const { return out_ + "\n"; }

 private:
  void BeforeValue();
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);

  std::string out_;
  // One entry per open object or array: whether it holds a value yet.
  std::vector<bool> filled_;
  bool afterKey_ = false;
};

// `utf8` as a JSON string with its quotes, escaped as the writer does.
std::string JsonQuote(std::string_view utf8);

}  // namespace tavinmix
