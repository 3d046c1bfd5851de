// Our declarations of the Windows audio interfaces and identifiers, held against the Windows
// SDK's own layout (windows_audio_abi.h): on Windows include/tavin_windows_audio.h, the one
// view of the SDK that TavinSound.dll, tavinsim.dll and tavinmix are built from; elsewhere the
// simulator's tavinsim_platform.h and identifiers, which the core is built against there.
//
// What the language can check is checked when this header is compiled: every interface's
// base, every method's parameter types and calling convention, and on Windows every
// identifier. A method's vtable slot cannot be read in a constant expression, so each method
// also leaves a record in the built object: its name, the SDK's slot and the compiler's
// pointer to it as a member function. CheckSlots reads them when the check runs (Linux, and the
// 64-bit Windows build under Wine); check_binaries.py reads them from the built file where the
// program cannot run (32-bit Windows programs on a machine without 32-bit support).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(_WIN32)
#include <tavin_windows_audio.h>
#else
#include <tavinsim_platform.h>
#endif

namespace tavin_abi {

// The SDK's calling convention, written here rather than taken from the headers under check:
// __stdcall on 32-bit Windows; x64 and Linux have one convention.
#if defined(_WIN32) && defined(__i386__)
#define TAVIN_ABI_CALL __stdcall
#else
#define TAVIN_ABI_CALL
#endif

// A method of interface I as the SDK declares it.
template <class I, class... Parameters>
using SdkMethod = HRESULT (TAVIN_ABI_CALL I::*)(Parameters...);

// ---- Identifiers ------------------------------------------------------------------------------

// Not constexpr: a table row that calls it does not compile.
void MalformedIdentifierInTheTable();

consteval unsigned HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  MalformedIdentifierInTheTable();
  return 0;
}

consteval std::uint32_t Hex(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) value = value * 16 + HexDigit(c);
  return value;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", as the SDK writes identifiers.
consteval GUID ParseGuid(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
      text[23] != '-') {
    MalformedIdentifierInTheTable();
  }
  GUID guid{};
  guid.Data1 = Hex(text.substr(0, 8));
  guid.Data2 = static_cast<std::uint16_t>(Hex(text.substr(9, 4)));
  guid.Data3 = static_cast<std::uint16_t>(Hex(text.substr(14, 4)));
  for (int i = 0; i < 8; ++i) {
    const std::size_t at = i < 2 ? 19 + 2 * i : 24 + 2 * (i - 2);
    guid.Data4[i] = static_cast<std::uint8_t>(Hex(text.substr(at, 2)));
  }
  return guid;
}

constexpr bool SameGuid(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

// ---- What the compiler checks -----------------------------------------------------------------

// The interfaces' bases, and each method's parameter types and calling convention: a method
// pointer converts to the SDK's type exactly when they agree (a method of a base converts to
// the same method of the derived interface).
#define TAVIN_ABI_INTERFACE(I, Base, iid)                                                   \
  static_assert(std::is_base_of_v<Base, I> && !std::is_same_v<Base, I>,                     \
                #I " does not derive from " #Base);
#define TAVIN_ABI_IDENTIFIER(name, guid)
#define TAVIN_ABI_PROPERTY_KEY(name, guid, pid)
#define TAVIN_ABI_METHOD(I, slot, M, ...)                                                   \
  static_assert(std::is_convertible_v<decltype(&I::M), SdkMethod<I __VA_OPT__(, ) __VA_ARGS__>>, \
                #I "::" #M ": the parameter types or the calling convention are not the SDK's");
#include "windows_audio_abi.h"
#undef TAVIN_ABI_INTERFACE
#undef TAVIN_ABI_IDENTIFIER
#undef TAVIN_ABI_PROPERTY_KEY
#undef TAVIN_ABI_METHOD

#if defined(_WIN32)
// On Windows the identifiers are constants of include/tavin_windows_audio.h.
#define TAVIN_ABI_INTERFACE(I, Base, iid) \
  static_assert(SameGuid(IID_##I, ParseGuid(iid)), "IID_" #I " is not the SDK's");
#define TAVIN_ABI_IDENTIFIER(name, guid) \
  static_assert(SameGuid(name, ParseGuid(guid)), #name " is not the SDK's");
#define TAVIN_ABI_PROPERTY_KEY(name, guid, id)                          \
  static_assert(SameGuid(name.fmtid, ParseGuid(guid)) && name.pid == id, \
                #name " is not the SDK's");
#define TAVIN_ABI_METHOD(I, slot, M, ...)
#include "windows_audio_abi.h"
#undef TAVIN_ABI_INTERFACE
#undef TAVIN_ABI_IDENTIFIER
#undef TAVIN_ABI_PROPERTY_KEY
#undef TAVIN_ABI_METHOD
#endif

// ---- What is read from the built object ------------------------------------------------------

// One method's record. GCC and Clang follow the Itanium C++ ABI here (on Windows too): a
// pointer to a virtual member function is two pointer-sized fields, 1 + the byte offset of its
// vtable entry, then the adjustment of `this` (0 here). check_binaries.py reads the same layout:
// the marker, the name, the slot and the pointer size as 32-bit little-endian numbers, then the
// pointer.
template <class Method>
struct SlotRecord {
  char marker[8];
  char name[72];
  std::uint32_t slot;
  std::uint32_t pointerSize;
  Method method;
};

namespace {
#define TAVIN_ABI_INTERFACE(I, Base, iid)
#define TAVIN_ABI_IDENTIFIER(name, guid)
#define TAVIN_ABI_PROPERTY_KEY(name, guid, pid)
#define TAVIN_ABI_METHOD(I, S, M, ...)                                                      \
  [[gnu::used]] constinit const SlotRecord<decltype(&I::M)> kSlot_##I##_##M = {             \
      "TAVSLOT", #I "::" #M, S, sizeof(void*), &I::M};
#include "windows_audio_abi.h"
#undef TAVIN_ABI_INTERFACE
#undef TAVIN_ABI_IDENTIFIER
#undef TAVIN_ABI_PROPERTY_KEY
#undef TAVIN_ABI_METHOD
}  // namespace

// ---- What runs --------------------------------------------------------------------------------

// Receives one line per failure.
using Report = void (*)(const char* line);

// The vtable slot a record's method pointer names, or -1 when the method is not virtual.
template <class Method>
long SlotOf(const SlotRecord<Method>& record) {
  static_assert(sizeof(Method) == 2 * sizeof(std::uintptr_t), "an Itanium method pointer");
  std::uintptr_t pointer;
  std::intptr_t adjustment;
  std::memcpy(&pointer, &record.method, sizeof pointer);
  std::memcpy(&adjustment, reinterpret_cast<const char*>(&record.method) + sizeof pointer,
              sizeof adjustment);
  if ((pointer & 1) == 0 || adjustment != 0) return -1;
  return static_cast<long>((pointer - 1) / sizeof(void*));
}

template <class Method>
int CheckSlot(const SlotRecord<Method>& record, Report report) {
  const long slot = SlotOf(record);
  if (slot == static_cast<long>(record.slot)) return 0;
  char line[160];
  std::snprintf(line, sizeof line, "%s is at slot %ld, the SDK's is %u", record.name, slot,
                static_cast<unsigned>(record.slot));
  report(line);
  return 1;
}

inline int CheckIdentifier(const char* name, const GUID& actual, const GUID& sdk,
                           Report report) {
  if (SameGuid(actual, sdk)) return 0;
  char line[160];
  std::snprintf(line, sizeof line,
                "%s is %08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X, not the SDK's", name,
                static_cast<unsigned>(actual.Data1), actual.Data2, actual.Data3,
                actual.Data4[0], actual.Data4[1], actual.Data4[2], actual.Data4[3],
                actual.Data4[4], actual.Data4[5], actual.Data4[6], actual.Data4[7]);
  report(line);
  return 1;
}

// Every method's slot and every identifier as the program holds them; returns the number of
// failures, each reported as one line.
inline int CheckAll(Report report) {
  int failures = 0;
#define TAVIN_ABI_INTERFACE(I, Base, iid) \
  failures += CheckIdentifier("IID_" #I, IID_##I, ParseGuid(iid), report);
#define TAVIN_ABI_IDENTIFIER(name, guid) \
  failures += CheckIdentifier(#name, name, ParseGuid(guid), report);
#define TAVIN_ABI_PROPERTY_KEY(name, guid, id)                                   \
  failures += CheckIdentifier(#name ".fmtid", name.fmtid, ParseGuid(guid), report); \
  if (name.pid != id) {                                                          \
    report(#name ".pid is not the SDK's " #id);                                  \
    ++failures;                                                                  \
  }
#define TAVIN_ABI_METHOD(I, S, M, ...) failures += CheckSlot(kSlot_##I##_##M, report);
#include "windows_audio_abi.h"
#undef TAVIN_ABI_INTERFACE
#undef TAVIN_ABI_IDENTIFIER
#undef TAVIN_ABI_PROPERTY_KEY
#undef TAVIN_ABI_METHOD
  return failures;
}

// The number of methods in the table (each leaves one record).
inline constexpr int kMethodCount = 0
#define TAVIN_ABI_INTERFACE(I, Base, iid)
#define TAVIN_ABI_IDENTIFIER(name, guid)
#define TAVIN_ABI_PROPERTY_KEY(name, guid, pid)
#define TAVIN_ABI_METHOD(I, S, M, ...) +1
#include "windows_audio_abi.h"
#undef TAVIN_ABI_INTERFACE
#undef TAVIN_ABI_IDENTIFIER
#undef TAVIN_ABI_PROPERTY_KEY
#undef TAVIN_ABI_METHOD
    ;

}  // namespace tavin_abi
