// The interface identifiers and the names that fail keys use for interfaces and methods.
#include <cstring>

#include "sim.h"

extern "C" {
const CLSID CLSID_MMDeviceEnumerator = {
    0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IMMDeviceEnumerator = {
    0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
const IID IID_IMMDeviceCollection = {
    0x0BD7A1BE, 0x7A1A, 0x44DB, {0x83, 0x97, 0xCC, 0x53, 0x92, 0x38, 0x7B, 0x5E}};
const IID IID_IMMDevice = {
    0xD666063F, 0x1587, 0x4E43, {0x81, 0xF1, 0xB9, 0x48, 0xE8, 0x07, 0x36, 0x3F}};
const IID IID_IPropertyStore = {
    0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};
const IID IID_IDeviceTopology = {
    0x2A07407E, 0x6497, 0x4A18, {0x97, 0x87, 0x32, 0xF7, 0x9B, 0xD0, 0xD9, 0x8F}};
const IID IID_IConnector = {
    0x9C2C4058, 0x23F5, 0x41DE, {0x87, 0x7A, 0xDF, 0x3A, 0xF2, 0x36, 0xA0, 0x9E}};
const IID IID_IPart = {
    0xAE2DE0E4, 0x5BCA, 0x4F2D, {0xAA, 0x46, 0x5D, 0x13, 0xF8, 0xFD, 0xB3, 0xA9}};
const IID IID_IPartsList = {
    0x6DAA848C, 0x5EB0, 0x45CC, {0xAE, 0xA5, 0x99, 0x8A, 0x2C, 0xDA, 0x1F, 0xFB}};
const IID IID_IAudioEndpointVolume = {
    0x5CDF2C82, 0x841E, 0x4546, {0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A}};
const IID IID_IPerChannelDbLevel = {
    0xC2F8E001, 0xF205, 0x4BC9, {0x99, 0xBC, 0xC1, 0x3B, 0x1E, 0x04, 0x8C, 0xCB}};
const IID IID_IAudioVolumeLevel = {
    0x7FB7B48F, 0x531D, 0x44A2, {0xBC, 0xB3, 0x5A, 0xD5, 0xA1, 0x34, 0xB3, 0xDC}};
const IID IID_IAudioBass = {
    0xA2B1A1D9, 0x4DB3, 0x425D, {0xA2, 0xB2, 0xBD, 0x33, 0x5C, 0xB3, 0xE2, 0xE5}};
const IID IID_IAudioTreble = {
    0x0A717812, 0x694E, 0x4907, {0xB7, 0x4B, 0xBA, 0xFA, 0x5C, 0xFD, 0xCA, 0x7B}};
const IID IID_IAudioMidrange = {
    0x5E54B6D7, 0xB44B, 0x40D9, {0x9A, 0x9E, 0xE6, 0x91, 0xD9, 0xCE, 0x6E, 0xDF}};
const IID IID_IAudioMute = {
    0xDF45AEEA, 0xB74A, 0x4B6B, {0xAF, 0xAD, 0x23, 0x66, 0xB6, 0xAA, 0x01, 0x2E}};
const IID IID_IAudioAutoGainControl = {
    0x85401FD4, 0x6DE4, 0x4B9D, {0x98, 0x69, 0x2D, 0x67, 0x53, 0xA8, 0x2F, 0x3C}};
const IID IID_IAudioLoudness = {
    0x7D8B1437, 0xDD53, 0x4350, {0x9C, 0x1B, 0x1E, 0xE2, 0x89, 0x0B, 0xD9, 0x38}};
const PROPERTYKEY PKEY_Device_FriendlyName = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
}

namespace tavinsim {

namespace {

struct InterfaceInfo {
  const char* name;
  const IID* iid;
  std::uint8_t scopes;  // where calls of this interface can be reached from a fail map
};

constexpr std::uint8_t kScopeControls = kScopePart | kScopeConnector;
constexpr std::uint8_t kScopeAll =
    kScopeTop | kScopeEndpoint | kScopePart | kScopeConnector | kScopeAdapter;

// In Itf order.
const InterfaceInfo kInterfaces[kInterfaceCount] = {
    {"IUnknown", &IID_IUnknown, kScopeAll},
    {"IMMDeviceEnumerator", &IID_IMMDeviceEnumerator, kScopeTop},
    {"IMMDeviceCollection", &IID_IMMDeviceCollection, kScopeTop},
    {"IMMDevice", &IID_IMMDevice, kScopeEndpoint},
    {"IPropertyStore", &IID_IPropertyStore, kScopeEndpoint},
    {"IDeviceTopology", &IID_IDeviceTopology, kScopeEndpoint | kScopeAdapter},
    {"IConnector", &IID_IConnector, kScopeEndpoint | kScopeConnector},
    {"IPart", &IID_IPart, kScopeEndpoint | kScopeControls},
    {"IPartsList", &IID_IPartsList, kScopeControls},
    {"IAudioEndpointVolume", &IID_IAudioEndpointVolume, kScopeEndpoint},
    {"IPerChannelDbLevel", &IID_IPerChannelDbLevel, 0},
    {"IAudioVolumeLevel", &IID_IAudioVolumeLevel, kScopeControls},
    {"IAudioBass", &IID_IAudioBass, kScopeControls},
    {"IAudioTreble", &IID_IAudioTreble, kScopeControls},
    {"IAudioMidrange", &IID_IAudioMidrange, kScopeControls},
    {"IAudioMute", &IID_IAudioMute, kScopeControls},
    {"IAudioAutoGainControl", &IID_IAudioAutoGainControl, kScopeControls},
    {"IAudioLoudness", &IID_IAudioLoudness, kScopeControls},
};

struct MethodInfo {
  Itf itf;
  const char* name;
  ArgKind arg;
};

const MethodInfo kMethods[kMethodCount] = {
#define TAVINSIM_METHOD_INFO(id, itf, name, arg) {Itf::itf, #name, ArgKind::arg},
    TAVINSIM_METHODS(TAVINSIM_METHOD_INFO)
#undef TAVINSIM_METHOD_INFO
};

std::uint8_t ScopesOf(Itf itf) {
  if (itf == Itf::System) return kScopeTop;
  return kInterfaces[static_cast<int>(itf)].scopes;
}

Itf InterfaceNamed(const std::string& name) {
  for (int i = 0; i < kInterfaceCount; ++i) {
    if (name == kInterfaces[i].name) return static_cast<Itf>(i);
  }
  return Itf::Count;
}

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
  return kInterfaces[static_cast<int>(itf)].name;
}

Itf InterfaceOf(REFIID iid) {
  for (int i = 0; i < kInterfaceCount; ++i) {
    if (*kInterfaces[i].iid == iid) return static_cast<Itf>(i);
  }
  return Itf::Count;
}

const IID& IidOf(Itf itf) { return *kInterfaces[static_cast<int>(itf)].iid; }

// Grammar: [Interface "."] Method [ "@" N | ":" Interface ].
std::string ParseFailKey(const std::string& key, Scope scope, FailKey* out) {
  FailKey parsed;
  std::string head = key;
  char suffixKind = 0;
  std::string suffix;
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
    if (suffix.empty() || suffix.size() > 10 ||
        suffix.find_first_not_of("0123456789") != std::string::npos ||
        std::stoull(suffix) > 0xFFFFFFFFull) {
      return Quote("@" + suffix) + ": expected a channel or index number after \"@\"";
    }
    for (Method m : parsed.methods) {
      if (kMethods[m].arg != ArgKind::Index) {
        return "\"@N\" needs a call whose first argument is a channel or an index";
      }
    }
    parsed.hasArg = true;
    parsed.arg = static_cast<std::uint32_t>(std::stoull(suffix));
  } else if (suffixKind == ':') {
    for (Method m : parsed.methods) {
      if (kMethods[m].arg != ArgKind::Iid) {
        return "\":Interface\" applies to Activate and QueryInterface only";
      }
    }
    const Itf named = InterfaceNamed(suffix);
    if (named == Itf::Count) return "unknown interface " + Quote(suffix);
    parsed.hasArg = true;
    parsed.arg = static_cast<std::uint32_t>(named);
  }
  *out = std::move(parsed);
  return {};
}

void ApplyFailKey(FailTable& table, const FailKey& key, HRESULT hr) {
  for (Method m : key.methods) {
    Rule& rule = table.rules[m];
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
