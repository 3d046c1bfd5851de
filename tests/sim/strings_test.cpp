// Platform strings: BSTRs with their stored length, PropVariantToBSTR, and the 8-bit code
// pages (the card's codepage is CP_ACP), including names with characters outside the BMP.
#include <cstring>
#include <string>

#include "sim_test_util.h"

namespace simtest {
namespace {

using Strings = BalancedTest;

// SysAllocStringLen copies exactly three characters, including the embedded zero, and SysStringLen
// reports that stored length rather than scanning for a terminator.
TEST_F(Strings, BstrKeepsItsLengthWithEmbeddedZeros) {
  const WCHAR text[] = {u'a', 0, u'b'};
  BSTR copy = SysAllocStringLen(text, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SysStringLen(copy), 3u);
  EXPECT_EQ(copy[1], 0);
  EXPECT_EQ(copy[2], u'b');
  EXPECT_EQ(copy[3], 0);  // terminated as well
  std::uint32_t prefix = 0;
  // The four bytes before the text hold the byte length: 3 characters times 2 bytes gives 6.
  std::memcpy(&prefix, reinterpret_cast<const char*>(copy) - 4, 4);
  EXPECT_EQ(prefix, 6u);  // the byte length right before the text, as on Windows
  SysFreeString(copy);

  // A null source with length 2 still yields a two-character string, beginning with a zero
  // character.
  BSTR blank = SysAllocStringLen(nullptr, 2);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(SysStringLen(blank), 2u);
  EXPECT_EQ(blank[0], 0);
  SysFreeString(blank);
  // A null BSTR and a null narrow string both count as length 0.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(lstrlenA("four"), 4);
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

TEST_F(Strings, PropVariantToBstrByValueType) {
  WCHAR text[] = u"Speakers";
  PROPVARIANT value;
  PropVariantInit(&value);
  value.vt = VT_LPWSTR;
  value.pwszVal = text;
  BSTR out = nullptr;
  // The VT_LPWSTR text is copied into a new BSTR that must be freed on its own, while the stack
  // array stays with the test.
  ASSERT_EQ(PropVariantToBSTR(value, &out), S_OK);
  EXPECT_EQ(std::u16string(out, SysStringLen(out)), u"Speakers");
  SysFreeString(out);

  // VT_EMPTY yields an empty BSTR rather than null, so out[0] can be read.
  value.vt = VT_EMPTY;
  ASSERT_EQ(PropVariantToBSTR(value, &out), S_OK);
  EXPECT_EQ(SysStringLen(out), 0u);
  EXPECT_EQ(out[0], 0);
  SysFreeString(out);

  const WCHAR withZero[] = {u'x', 0, u'y'};
  value.vt = VT_BSTR;
  // The embedded zero survives the copy: the result's length is 3, not 1.
  value.bstrVal = SysAllocStringLen(withZero, 3);
  ASSERT_EQ(PropVariantToBSTR(value, &out), S_OK);
  EXPECT_EQ(SysStringLen(out), 3u);
  SysFreeString(out);
  EXPECT_EQ(PropVariantClear(&value), S_OK);  // frees the BSTR it holds

  // The sentinel shows that a refused type leaves the output pointer untouched.
  out = reinterpret_cast<BSTR>(0x1);
  value.vt = 3;  // a number: no conversion here
  EXPECT_EQ(PropVariantToBSTR(value, &out), E_INVALIDARG);
  EXPECT_EQ(out, reinterpret_cast<BSTR>(0x1));
  value.vt = VT_EMPTY;
  // A null output pointer is refused with E_POINTER before the value is looked at.
  EXPECT_EQ(PropVariantToBSTR(value, nullptr), E_POINTER);
}

TEST_F(Strings, CodePage1252BothWays) {
  // "é™" and back, with -1 lengths counting the terminator.
  WCHAR wide[8] = {};
  // Two bytes plus the counted terminator give 3.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE9\x99", -1, wide, 8), 3);
  EXPECT_EQ(std::u16string(wide), u"\u00E9\u2122");
  // With an explicit length of 2, no terminator is counted or written.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "\x80\x81", 2, wide, 8), 2);
  EXPECT_EQ(wide[0], 0x20AC);
  EXPECT_EQ(wide[1], 0x0081);  // an undefined byte round-trips through its C1 control

  char narrow[8] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9\u2122", -1, narrow, 8, nullptr, nullptr), 3);
  EXPECT_STREQ(narrow, "\xE9\x99");

  // What the code page lacks becomes '?', one per character (a surrogate pair is one).
  BOOL usedDefault = 0;
  // The six input units are a, U+4E2D, a surrogate pair taking two units, b and U+0080. That makes
  // five characters and five bytes, with three of them replaced.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u4E2D\U0001F600b\u0080", 6, narrow, 8, nullptr,
                                &usedDefault),
            5);
  EXPECT_EQ(std::string(narrow, 5), "a??b?");
  EXPECT_EQ(usedDefault, 1);
  // usedDefault is set back to 0 when nothing needed replacing.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", 2, narrow, 8, nullptr, &usedDefault), 2);
  EXPECT_EQ(usedDefault, 0);
  // A caller-given default character takes the place of '?'.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E2D", 1, narrow, 8, "#", nullptr), 1);
  EXPECT_EQ(narrow[0], '#');
}

TEST_F(Strings, SizeQueriesAndBuffersTooSmall) {
  // A null buffer with size 0 asks for the size needed. A length of -1 adds the terminator, giving
  // 4, while an explicit 3 gives 3.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, nullptr, 0, nullptr, nullptr), 3);

  WCHAR wide[3] = {u'x', u'x', u'x'};
  // Four units are needed and only three fit, so the call returns 0 and writes nothing rather than
  // a partial result.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3), 0);
  EXPECT_EQ(wide[0], u'x');  // nothing written
  char narrow[3] = {'x', 'x', 'x'};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(narrow[0], 'x');

  // Refused arguments and code pages the system lacks.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 3), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 3), 0);
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", 3, wide, 3), 0);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"abc", 3, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, nullptr, 3, nullptr, nullptr), 0);
}

// The card's codepage field becomes CP_ACP. Under ISO-8859-1, each byte maps to the same code
// point, so U+2122 has no byte and becomes '?', and 0x99 reads back as U+0099.
TEST_F(Strings, TheCardsCodePageIsTheSystemCodePage) {
  char narrow[16] = {};
  WCHAR wide[16] = {};
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({"codepage": 28591})"));
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9\u2122", 2, narrow, 16, nullptr, nullptr), 2);
  EXPECT_EQ(std::string(narrow, 2), "\xE9?");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x99", 1, wide, 16), 1);
  EXPECT_EQ(wide[0], 0x0099);

  // Under UTF-8, é takes 2 bytes, ™ takes 3 and the terminator 1, giving 6.
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({"codepage": 65001})"));
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00E9\u2122", -1, narrow, 16, nullptr, nullptr), 6);
  EXPECT_STREQ(narrow, "\xC3\xA9\xE2\x84\xA2");
  // The four-byte sequence becomes a surrogate pair of two units, and the bad byte 0xFF becomes
  // one U+FFFD, giving 3.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xF0\x9F\x98\x80\xFF", 5, wide, 16), 3);
  EXPECT_EQ(std::u16string(wide, 3), u"\U0001F600\uFFFD");  // a bad byte reads as U+FFFD
  // A lone surrogate is written as U+FFFD; UTF-8 has no default character to report.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\xD800", 1, narrow, 16, nullptr, nullptr), 3);
  BOOL used = 0;
  // Passing usedDefault with UTF-8 makes the call fail with 0, even for plain "a".
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", 1, narrow, 16, nullptr, &used), 0);
}

// The JSON escapes, including a surrogate pair, arrive as UTF-16 in the endpoint id, the friendly
// name and the connector name. GetDevice matches the id containing a character outside the BMP.
TEST_F(Strings, CardNamesArriveAsUtf16) {
  ASSERT_NO_FATAL_FAILURE(LoadCardText(R"({
    "endpoints": [{"id": "caf\u00e9-\ud83d\ude00", "name": "Caf\u00e9 \u2122 \ud83d\ude00",
                   "flow": "render", "connector": "j"}],
    "adapters": [{"name": "A", "connectors": [{"id": "j", "name": "Jack \u00e9"}]}]})"));
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> device;
  ASSERT_EQ(enumerator->GetDevice(u"caf\u00e9-\U0001F600", device.Receive()), S_OK);
  ComPtr<IPropertyStore> store;
  ASSERT_EQ(device->OpenPropertyStore(STGM_READ, store.Receive()), S_OK);
  PROPVARIANT value;
  PropVariantInit(&value);
  ASSERT_EQ(store->GetValue(PKEY_Device_FriendlyName, &value), S_OK);
  EXPECT_EQ(std::u16string(value.pwszVal), u"Caf\u00e9 \u2122 \U0001F600");
  PropVariantClear(&value);
  ComPtr<IConnector> jack;
  ASSERT_EQ(AdapterConnectorOf(device.Get(), jack.Receive()), S_OK);
  ComPtr<IPart> part;
  ASSERT_EQ(jack->QueryInterface(IID_IPart, ReceiveUntyped(part)), S_OK);
  LPWSTR name = nullptr;
  ASSERT_EQ(part->GetName(&name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Jack \u00e9");
  CoTaskMemFree(name);
}

}  // namespace
}  // namespace simtest
