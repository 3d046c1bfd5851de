// The platform's string routines as the simulator provides them on Linux: task memory, BSTRs,
// property values, and the 8-bit code pages. (In tavinsim.dll these are the system's.)
//
// Task-memory strings and BSTRs carry a small header in front of the text so that the free
// routines can tell their own blocks and keep the string accounting. A BSTR's byte length sits
// in the four bytes right before its first character, as on Windows.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "../objects.h"
#include "../unicode.h"

namespace tavinsim {

namespace {

constexpr Method kPropVariantToBSTR = MethodOf(Itf::System, "PropVariantToBSTR");
constexpr Method kMultiByteToWideChar = MethodOf(Itf::System, "MultiByteToWideChar");
constexpr std::uint32_t kTaskMagic = 0x54534B4Du;  // "TSKM"
constexpr std::uint32_t kBstrMagic = 0x42535452u;  // "BSTR"

struct alignas(8) TaskHeader {
  std::uint32_t magic;
  std::uint32_t counted;
  std::uint64_t reserved;
};

struct alignas(8) BstrHeader {
  std::uint32_t magic;
  std::uint32_t reserved1;
  std::uint32_t reserved2;
  std::uint32_t byteLength;  // immediately before the text
};

static_assert(sizeof(TaskHeader) == 16 && sizeof(BstrHeader) == 16);

TaskHeader* TaskHeaderOf(void* memory) {
  return reinterpret_cast<TaskHeader*>(static_cast<char*>(memory) - sizeof(TaskHeader));
}

BstrHeader* BstrHeaderOf(BSTR text) {
  return reinterpret_cast<BstrHeader*>(reinterpret_cast<char*>(text) - sizeof(BstrHeader));
}

std::size_t WideLength(const WCHAR* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// The system code page that CP_ACP stands for comes from the loaded card.
unsigned ResolveCodePage(UINT codePage) {
  if (codePage != CP_ACP) return codePage;
  try {
    return CurrentCard().codePage;
  } catch (...) {
    return 1252;
  }
}

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1
// controls of the same value, as the system's tables do, so every byte round-trips.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ByteToWide(unsigned codePage, unsigned char byte) {
  if (codePage == 1252 && byte >= 0x80 && byte < 0xA0) return k1252High[byte - 0x80];
  return byte;
}

// -1 when the code page has no byte for the character.
int WideToByte(unsigned codePage, char16_t c) {
  if (c < 0x80) return c;
  if (codePage == 28591) return c <= 0xFF ? c : -1;
  if (c >= 0xA0 && c <= 0xFF) return c;
  for (int i = 0; i < 32; ++i) {
    if (k1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

// Converts bytes to UTF-16 into `out` (or only counts them when out is null).
std::size_t BytesToWide(unsigned codePage, const unsigned char* text, std::size_t length,
                        WCHAR* out) {
  if (codePage != 65001) {
    if (out) {
      for (std::size_t i = 0; i < length; ++i) out[i] = ByteToWide(codePage, text[i]);
    }
    return length;
  }
  std::size_t pos = 0;
  std::size_t written = 0;
  while (pos < length) {
    written += PutUtf16(DecodeUtf8(text, length, &pos), out ? out + written : nullptr);
  }
  return written;
}

// Converts UTF-16 to bytes into `out` (or only counts them when out is null). Characters the
// code page lacks become `fallback`, one byte per character (a surrogate pair is one).
std::size_t WideToBytes(unsigned codePage, const WCHAR* text, std::size_t length, char fallback,
                        char* out, bool* usedFallback) {
  std::size_t pos = 0;
  std::size_t written = 0;
  while (pos < length) {
    const char32_t c = DecodeUtf16(text, length, &pos);
    if (codePage == 65001) {
      written += PutUtf8(c, out ? out + written : nullptr);
      continue;
    }
    const int byte = c > 0xFFFF ? -1 : WideToByte(codePage, static_cast<char16_t>(c));
    if (byte < 0) *usedFallback = true;
    if (out) out[written] = byte < 0 ? fallback : static_cast<char>(byte);
    ++written;
  }
  return written;
}

}  // namespace

LPWSTR AllocTaskString(const std::u16string& text, bool counted) {
  const std::size_t bytes = sizeof(TaskHeader) + (text.size() + 1) * sizeof(WCHAR);
  auto* header = static_cast<TaskHeader*>(std::malloc(bytes));
  if (header == nullptr) return nullptr;
  header->magic = kTaskMagic;
  header->counted = counted ? 1 : 0;
  header->reserved = 0;
  auto* chars = reinterpret_cast<WCHAR*>(header + 1);
  std::memcpy(chars, text.data(), text.size() * sizeof(WCHAR));
  chars[text.size()] = 0;
  if (counted) ++g_rt.acc.outstandingStrings;
  return chars;
}

BSTR AllocBstr(const WCHAR* text, std::size_t length) {
  if (length > (std::numeric_limits<std::uint32_t>::max() - 64) / sizeof(WCHAR)) return nullptr;
  const std::size_t bytes = sizeof(BstrHeader) + (length + 1) * sizeof(WCHAR);
  auto* header = static_cast<BstrHeader*>(std::malloc(bytes));
  if (header == nullptr) return nullptr;
  header->magic = kBstrMagic;
  header->reserved1 = header->reserved2 = 0;
  header->byteLength = static_cast<std::uint32_t>(length * sizeof(WCHAR));
  auto* chars = reinterpret_cast<WCHAR*>(header + 1);
  if (text != nullptr && length > 0) {
    std::memcpy(chars, text, length * sizeof(WCHAR));
  } else {
    std::memset(chars, 0, length * sizeof(WCHAR));
  }
  chars[length] = 0;
  ++g_rt.acc.outstandingStrings;
  return chars;
}

}  // namespace tavinsim

using namespace tavinsim;

extern "C" {

void CoTaskMemFree(LPVOID memory) {
  const SimLock lock;
  if (memory == nullptr) return;
  TaskHeader* header = TaskHeaderOf(memory);
  if (header->magic != kTaskMagic) return;  // not a block of ours: leave it alone
  if (header->counted) --g_rt.acc.outstandingStrings;
  header->magic = 0;
  std::free(header);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  const SimLock lock;
  return AllocBstr(text, length);
}

void SysFreeString(BSTR text) {
  const SimLock lock;
  if (text == nullptr) return;
  BstrHeader* header = BstrHeaderOf(text);
  if (header->magic != kBstrMagic) return;
  --g_rt.acc.outstandingStrings;
  header->magic = 0;
  std::free(header);
}

UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  return BstrHeaderOf(text)->byteLength / sizeof(WCHAR);
}

// A counted call. VT_LPWSTR and VT_BSTR values are copied; an empty value gives an empty
// string; other value types are refused with E_INVALIDARG.
HRESULT PropVariantToBSTR(REFPROPVARIANT value, BSTR* text) {
  const SimLock lock;
  try {
    Card& card = CurrentCard();
    HRESULT hr;
    if (TakeInjectedFailure(&hr)) return hr;
    if (card.fail.table && card.fail.table->Check(kPropVariantToBSTR, kNoArg, &hr)) return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (text == nullptr) return E_POINTER;
  BSTR copy = nullptr;
  switch (value.vt) {
    case VT_EMPTY:
      copy = AllocBstr(nullptr, 0);
      break;
    case VT_LPWSTR:
      copy = AllocBstr(value.pwszVal, value.pwszVal ? WideLength(value.pwszVal) : 0);
      break;
    case VT_BSTR:
      copy = AllocBstr(value.bstrVal, SysStringLen(value.bstrVal));
      break;
    default:
      return E_INVALIDARG;
  }
  if (copy == nullptr) return E_OUTOFMEMORY;
  *text = copy;
  return S_OK;
}

HRESULT PropVariantClear(PROPVARIANT* value) {
  const SimLock lock;
  if (value == nullptr) return S_OK;
  switch (value->vt) {
    case VT_EMPTY:
      break;
    case VT_LPWSTR:
      CoTaskMemFree(value->pwszVal);
      break;
    case VT_BSTR:
      SysFreeString(value->bstrVal);
      break;
    default:
      return kBadVarType;
  }
  PropVariantInit(value);
  return S_OK;
}

int lstrlenA(LPCSTR text) {
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  return length > static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(length);
}

// Lengths of -1 include the terminator; an output length of 0 asks for the size needed; an
// output buffer too small answers 0 and writes nothing. Flags are ignored.
// A rule on MultiByteToWideChar makes every conversion fail (answer 0); its value plays no part.
int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCCH multiByte, int multiByteLength,
                        LPWSTR wide, int wideLength) {
  const SimLock lock;
  try {
    const Card& card = CurrentCard();
    HRESULT ignored;
    if (card.fail.table && card.fail.table->Check(kMultiByteToWideChar, kNoArg, &ignored)) {
      return 0;
    }
  } catch (...) {
    return 0;
  }
  const unsigned cp = ResolveCodePage(codePage);
  if (!IsSupportedCodePage(cp) || multiByte == nullptr || multiByteLength == 0 ||
      multiByteLength < -1 || wideLength < 0 || (wideLength > 0 && wide == nullptr)) {
    return 0;
  }
  const std::size_t length =
      multiByteLength == -1 ? std::strlen(multiByte) + 1 : static_cast<std::size_t>(multiByteLength);
  const auto* bytes = reinterpret_cast<const unsigned char*>(multiByte);
  const std::size_t needed = BytesToWide(cp, bytes, length, nullptr);
  if (needed > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  if (wideLength == 0) return static_cast<int>(needed);
  if (needed > static_cast<std::size_t>(wideLength)) return 0;
  BytesToWide(cp, bytes, length, wide);
  return static_cast<int>(needed);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWCH wide, int wideLength,
                        LPSTR multiByte, int multiByteLength, LPCCH defaultChar,
                        LPBOOL usedDefaultChar) {
  const SimLock lock;
  const unsigned cp = ResolveCodePage(codePage);
  if (!IsSupportedCodePage(cp) || wide == nullptr || wideLength == 0 || wideLength < -1 ||
      multiByteLength < 0 || (multiByteLength > 0 && multiByte == nullptr)) {
    return 0;
  }
  // As on Windows, UTF-8 has no default character to report.
  if (cp == 65001 && (defaultChar != nullptr || usedDefaultChar != nullptr)) return 0;
  const std::size_t length =
      wideLength == -1 ? WideLength(wide) + 1 : static_cast<std::size_t>(wideLength);
  const char fallback = defaultChar != nullptr ? *defaultChar : '?';
  bool used = false;
  const std::size_t needed = WideToBytes(cp, wide, length, fallback, nullptr, &used);
  if (needed > static_cast<std::size_t>(std::numeric_limits<int>::max())) return 0;
  if (multiByteLength != 0) {
    if (needed > static_cast<std::size_t>(multiByteLength)) return 0;
    WideToBytes(cp, wide, length, fallback, multiByte, &used);
  }
  if (usedDefaultChar != nullptr) *usedDefaultChar = used ? 1 : 0;
  return static_cast<int>(needed);
}

}  // extern "C"
