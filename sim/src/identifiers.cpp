// The names that fail keys use for interfaces and methods, and how a key is read.
#include <cstring>

#include "sim.h"

namespace tavinsim {

namespace {

// ---- Guards on the tables of sim.h ---------------------------------------------------------
//
// The interface table follows the Itf order (both come from one list). Each interface's
// methods stand together, each once. The four level controls, which share one class, list the
// same methods in the same order, and so do the two switches. MethodOf itself refuses, at
// compile time, a method that is not listed.

consteval bool InterfacesInItfOrder() {
  for (int i = 0; i < kInterfaceCount; ++i) {
    if (static_cast<int>(kInterfaces[i].itf) != i) return false;
  }
  return true;
}

// A run ends when the interface changes, and that interface is marked closed. If a later run
// belongs to a closed interface, its methods are split: for interfaces A, A, B, A the check fails
// at the last entry.
consteval bool MethodsGroupedByInterface() {
  bool closed[static_cast<int>(Itf::Count)] = {};
  for (int m = 1; m < kMethodCount; ++m) {
    const Itf previous = kMethods[m - 1].itf;
    if (kMethods[m].itf == previous) continue;
    closed[static_cast<int>(previous)] = true;
    if (closed[static_cast<int>(kMethods[m].itf)]) return false;
  }
  return true;
}

// The inner loop only scans the rest of the same interface's run, so this check is complete only
// because grouping is asserted as well.
consteval bool NoMethodListedTwice() {
  for (int m = 0; m < kMethodCount; ++m) {
    for (int n = m + 1; n < kMethodCount && kMethods[n].itf == kMethods[m].itf; ++n) {
      if (kMethods[n].name == kMethods[m].name) return false;
    }
  }
  return true;
}

// Finds where each interface's run starts and how long it is. It then compares names and argument
// kinds pairwise, which assumes each run is contiguous.
consteval bool SameMethods(Itf a, Itf b) {
  int first[2] = {-1, -1};
  int count[2] = {0, 0};
  for (int m = 0; m < kMethodCount; ++m) {
    for (int side = 0; side < 2; ++side) {
      if (kMethods[m].itf != (side == 0 ? a : b)) continue;
      if (first[side] < 0) first[side] = m;
      ++count[side];
    }
  }
  // An interface with no listed methods fails, so a misspelt or empty entry cannot pass as
  // matching.
  if (count[0] == 0 || count[0] != count[1]) return false;
  for (int i = 0; i < count[0]; ++i) {
    const MethodInfo& x = kMethods[first[0] + i];
    const MethodInfo& y = kMethods[first[1] + i];
    if (x.name != y.name || x.arg != y.arg) return false;
  }
  return true;
}

static_assert(InterfacesInItfOrder(), "kInterfaces must follow the Itf order");
// A Method is an index into kMethods stored in one byte, so indices must stay within 0..255.
static_assert(kMethodCount <= 256, "a Method is one byte");
static_assert(MethodsGroupedByInterface(), "each interface's methods stand together");
static_assert(NoMethodListedTwice(), "a method is listed once per interface");
static_assert(SameMethods(Itf::IAudioVolumeLevel, Itf::IAudioBass) &&
                  SameMethods(Itf::IAudioVolumeLevel, Itf::IAudioTreble) &&
                  SameMethods(Itf::IAudioVolumeLevel, Itf::IAudioMidrange),
              "the level controls share one class, so one list of methods");
static_assert(SameMethods(Itf::IAudioAutoGainControl, Itf::IAudioLoudness),
              "the switches share one class, so one list of methods");

const MethodInfo& InfoOf(Method m) { return kMethods[static_cast<std::size_t>(m)]; }

// Itf::System is answered before kInterfaces is indexed, and it is reachable only at the top
// level.
std::uint8_t ScopesOf(Itf itf) {
  if (itf == Itf::System) return kScopeTop;
  return kInterfaces[static_cast<int>(itf)].scopes;
}

Itf InterfaceNamed(const std::string& name) {
  for (int i = 0; i < kInterfaceCount; ++i) {
    if (name == kInterfaces[i].name) return static_cast<Itf>(i);
  }
  // Itf::Count is the "no such name" result, which callers test for.
  return Itf::Count;
}

// Each case is a single scope bit. A combined or unknown value falls through to the generic
// wording.
const char* ScopeName(Scope scope) {
  switch (scope) {
    case kScopeTop:
      return "the top level";
    case kScopeEndpoint:
      return "an endpoint";
    case kScopePart:
      return "a part";
    case kScopeConnector:
      return "a connector";
    case kScopeAdapter:
      return "an adapter";
  }
  return "this place";
}

}  // namespace

const char* InterfaceName(Itf itf) {
  if (itf == Itf::System) return "";
  return kInterfaces[static_cast<int>(itf)].name.data();
}

Itf InterfaceOf(REFIID iid) {
  for (int i = 0; i < kInterfaceCount; ++i) {
    if (*kInterfaces[i].iid == iid) return static_cast<Itf>(i);
  }
  return Itf::Count;
}

// Grammar: [Interface "."] Method [ "@" N | ":" Interface ].
std::string ParseFailKey(const std::string& key, Scope scope, FailKey* out) {
  FailKey parsed;
  std::string head = key;
  char suffixKind = 0;
  std::string suffix;
  // The first '@' or ':' ends the head, and the dot is searched only in the head. For
  // "Iface.Method@3" the head is "Iface.Method", the kind is '@' and the suffix is "3".
  const std::size_t mark = key.find_first_of("@:");
  if (mark != std::string::npos) {
    head = key.substr(0, mark);
    suffixKind = key[mark];
    suffix = key.substr(mark + 1);
  }
  std::string method = head;
  Itf prefix = Itf::Count;
  const std::size_t dot = head.find('.');
  if (dot != std::string::npos) {
    const std::string prefixName = head.substr(0, dot);
    method = head.substr(dot + 1);
    prefix = InterfaceNamed(prefixName);
    if (prefix == Itf::Count) return "unknown interface " + Quote(prefixName);
    parsed.prefixed = true;
  }
  // known records whether the name exists on any interface. This lets the error separate an
  // unknown name from one that the prefix or scope filtered out. Without a prefix, one key
  // collects every listed method of that name the scope answers.
  bool known = false;
  for (int m = 0; m < kMethodCount; ++m) {
    const MethodInfo& info = kMethods[m];
    if (method != info.name) continue;
    known = true;
    if (prefix != Itf::Count && info.itf != prefix) continue;
    if ((ScopesOf(info.itf) & scope) == 0) continue;
    parsed.methods.push_back(static_cast<Method>(m));
  }
  if (!known) return "unknown method " + Quote(method);
  if (parsed.methods.empty()) {
    return Quote(head) + " is not a call that " + ScopeName(scope) + " answers";
  }
  if (suffixKind == '@') {
    // At most 10 digits keeps stoull below its overflow. The 0xFFFFFFFF bound then rejects numbers
    // that do not fit the 32-bit arg, such as 9999999999.
    if (suffix.empty() || suffix.size() > 10 ||
        suffix.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(suffix) > 0xFFFFFFFFull) {
      return Quote("@" + suffix) + ": expected a channel or index number after \"@\"";
    }
    // Every matched method must take an index, so an unprefixed name shared with a non-index
    // method is refused as a whole.
    for (Method m : parsed.methods) {
      if (InfoOf(m).arg != ArgKind::Index) {
        return "\"@N\" needs a call whose first argument is a channel or an index";
      }
    }
    parsed.hasArg = true;
    parsed.arg = static_cast<std::uint32_t>(std::stoull(suffix));
  } else if (suffixKind == ':') {
    for (Method m : parsed.methods) {
      if (InfoOf(m).arg != ArgKind::Iid) {
        return "\":Interface\" applies to Activate and QueryInterface only";
      }
    }
    const Itf named = InterfaceNamed(suffix);
    if (named == Itf::Count) return "unknown interface " + Quote(suffix);
    parsed.hasArg = true;
    // For ':', the stored argument is the named interface's Itf value, not an index.
    parsed.arg = static_cast<std::uint32_t>(named);
  }
  *out = std::move(parsed);
  return {};
}

void ApplyFailKey(FailTable& table, const FailKey& key, HRESULT hr) {
  for (Method m : key.methods) {
    Rule& rule = table.rules[static_cast<std::size_t>(m)];
    // A key without an argument overwrites the method's catch-all result. A key with an argument
    // replaces the result stored for that same argument, or appends a new pair, so the later key's
    // value stands.
    rule.any = true;
    if (!key.hasArg) {
      rule.hasAll = true;
      rule.all = hr;
      continue;
    }
    bool replaced = false;
    for (auto& [arg, value] : rule.byArg) {
      if (arg == key.arg) {
        value = hr;
        replaced = true;
      }
    }
    if (!replaced) rule.byArg.emplace_back(key.arg, hr);
  }
}

}  // namespace tavinsim
