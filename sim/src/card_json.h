// Reading a card's JSON: the document parsed with duplicate keys and nesting depth refused, and
// the readers of its values. A reader that meets a value it cannot take refuses the whole
// document with one line naming the place ("endpoints[2].volume.levels: expected an array of
// numbers"), by throwing LoadError; nothing is read past the first refusal.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "objects.h"

namespace tavinsim::cardjson {

using json = nlohmann::json;

struct LoadError {
  std::string message;
};

[[noreturn]] void Refuse(const std::string& path, const std::string& what);

// Places in the document: "endpoints[2].volume".
std::string Join(const std::string& path, const std::string& key);
std::string Index(const std::string& path, std::size_t i);

// Parses `text` into `*root`; on a syntax error, a duplicate key or nesting deeper than the
// simulator's bound, returns false with the one-line reason in `*error`.
bool ParseDocument(const char* text, std::size_t length, json* root, std::string* error);

void CheckKeys(const json& object, const std::string& path,
               std::initializer_list<const char*> allowed);
const json& Require(const json& object, const std::string& path, const char* key);
const json* Optional(const json& object, const char* key);
void ExpectObject(const json& value, const std::string& path);
void ExpectArray(const json& value, const std::string& path);
std::string GetString(const json& value, const std::string& path);
std::optional<std::string> GetNameOrNull(const json& value, const std::string& path);
bool GetBool(const json& value, const std::string& path);
float GetFloat(const json& value, const std::string& path, const char* expected = "a number");
// A mute or switch: true (1), false (0) or any 32-bit integer (unsigned ones wrap).
BOOL GetSwitch(const json& value, const std::string& path);
HRESULT GetHresult(const json& value, const std::string& path);
void ReadFailMap(const json* value, const std::string& path, Scope scope, FailMap* out);

struct LevelBlock {
  LevelRange range;
  std::vector<float> levels;
};

// min, max, step and levels, as a part's level control or an endpoint volume has them.
LevelBlock ReadLevels(const json& value, const std::string& path);

}  // namespace tavinsim::cardjson
