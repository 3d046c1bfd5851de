// The four listing exports: counting the active endpoints of each direction and describing
// one of them by its place in the platform's order. Output buffers are filled with a sentinel
// first, so that "nothing written" and "written whole" can be seen byte by byte.
#include <gtest/gtest.h>
#include <tavinsound.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/lookup.h"
#include "library_fixture.h"
#include "sim_fixture.h"

namespace tavintest {
namespace {

constexpr char kSentinel = 0x5A;

struct Buffer {
  std::array<char, 512> bytes;
  Buffer() { bytes.fill(kSentinel); }
  char* data() { return bytes.data(); }
  bool Untouched() const {
    for (char b : bytes) {
      if (b != kSentinel) return false;
    }
    return true;
  }
  std::string Text() const { return std::string(bytes.data()); }
};

// Two active render endpoints and three active capture endpoints, mixed with endpoints of
// every other state.
constexpr const char* kListingCard = R"({
  "endpoints": [
    { "id": "{0.0.0.00000000}.{Render-Active-1}", "name": "Speakers", "flow": "render" },
    { "id": "{0.0.0.00000000}.{render-disabled}", "name": "Disabled Out", "flow": "render",
      "state": "disabled" },
    { "id": "{0.0.1.00000000}.{capture-notpresent}", "name": "Gone Mic", "flow": "capture",
      "state": "notpresent" },
    { "id": "{0.0.0.00000000}.{Render-Active-2}", "name": "Headphones", "flow": "render" },
    { "id": "{0.0.0.00000000}.{render-unplugged}", "name": "Unplugged Out", "flow": "render",
      "state": "unplugged" },
    { "id": "{0.0.1.00000000}.{capture-1}", "name": "Microphone", "flow": "capture" },
    { "id": "{0.0.1.00000000}.{capture-disabled}", "name": "Old Mic", "flow": "capture",
      "state": "disabled" },
    { "id": "{0.0.1.00000000}.{capture-2}", "name": "Line In", "flow": "capture" },
    { "id": "{0.0.1.00000000}.{capture-3}", "name": "Stereo Mix", "flow": "capture" }
  ]
})";

// Render endpoints only, one of them active.
constexpr const char* kRenderOnlyCard = R"({
  "endpoints": [
    { "id": "{0.0.0.00000000}.{only}", "name": "Speakers", "flow": "render" },
    { "id": "{0.0.1.00000000}.{unplugged-mic}", "name": "Mic", "flow": "capture",
      "state": "unplugged" }
  ]
})";

class ListingTest : public LibraryTest {};

int Describe(EDataFlow flow, unsigned index, char* name, char* id) {
  return flow == eRender ? GetPlayBackDevice(index, name, id) : GetRecordDevice(index, name, id);
}

TEST_F(ListingTest, CountsOnlyActiveEndpoints) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(kListingCard));
  int count = -7;
  EXPECT_EQ(GetNumberPlayDevices(&count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(GetNumberRecordDevices(&count), 0);
  EXPECT_EQ(count, 3);

  ASSERT_NO_FATAL_FAILURE(LoadCardJson(kRenderOnlyCard));
  EXPECT_EQ(GetNumberRecordDevices(&count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ListingTest, DescribesActiveEndpointsInThePlatformOrder) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(kListingCard));
  struct Row {
    EDataFlow flow;
    unsigned index;
    const char* name;
    const char* id;
  };
  const Row rows[] = {
      {eRender, 0, "Speakers", "{0.0.0.00000000}.{Render-Active-1}"},
      {eRender, 1, "Headphones", "{0.0.0.00000000}.{Render-Active-2}"},
      {eCapture, 0, "Microphone", "{0.0.1.00000000}.{capture-1}"},
      {eCapture, 1, "Line In", "{0.0.1.00000000}.{capture-2}"},
      {eCapture, 2, "Stereo Mix", "{0.0.1.00000000}.{capture-3}"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << (r.flow == eRender ? "render " : "capture ") << r.index);
    Buffer name, id;
    EXPECT_EQ(Describe(r.flow, r.index, name.data(), id.data()), 0);
    EXPECT_EQ(name.Text(), r.name);
    EXPECT_EQ(id.Text(), r.id);
  }
}

// Out of range writes nothing. The playback query answers -1; the recording query answers the
// number of recording endpoints, or -1 when there is none. The index is unsigned: -1 is out
// of range too.
TEST_F(ListingTest, IndexOutOfRangeWritesNothing) {
  struct Row {
    const char* card;
    EDataFlow flow;
    unsigned index;
    int result;
  };
  const Row rows[] = {
      {kListingCard, eRender, 2, -1},
      {kListingCard, eRender, 0xFFFFFFFFu, -1},
      {kListingCard, eCapture, 3, 3},
      {kListingCard, eCapture, 100, 3},
      {kListingCard, eCapture, 0xFFFFFFFFu, 3},
      {kRenderOnlyCard, eCapture, 0, -1},
      {kRenderOnlyCard, eCapture, 0xFFFFFFFFu, -1},
      {kRenderOnlyCard, eRender, 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << (r.flow == eRender ? "render " : "capture ") << r.index
                                      << (r.card == kRenderOnlyCard ? " on the render-only card"
                                                                    : ""));
    ASSERT_NO_FATAL_FAILURE(LoadCardJson(r.card));
    Buffer name, id;
    EXPECT_EQ(Describe(r.flow, r.index, name.data(), id.data()), r.result);
    EXPECT_TRUE(name.Untouched());
    EXPECT_TRUE(id.Untouched());
  }
}

// A name is narrowed one UTF-16 unit to one byte, the unit's low byte, whatever the code
// page; a unit whose low byte is zero ends the name. The lookup records it the same way.
TEST_F(ListingTest, FriendlyNamesKeepTheLowByteOfEachUnit) {
  struct Row {
    const char* jsonName;
    std::string narrow;
  };
  const Row rows[] = {
      {R"(Caf\u00e9 Speakers)", "Caf\xE9 Speakers"},
      {R"(Brand\u2122 Audio)", "Brand\x22 Audio"},
      {R"(Front\u3000Panel)", "Front"},
      {R"(\u03a9 Output)", "\xA9 Output"},
      {R"(Note \ud83c\udfb5!)", "Note \x3C\xB5!"},
      {R"(\u0100 Gone)", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.jsonName);
    ASSERT_NO_FATAL_FAILURE(LoadCardJson(
        std::string(R"({ "endpoints": [ { "id": "{0.0.0.00000000}.{narrow}", "name": ")") +
        r.jsonName + R"(", "flow": "render" } ] })"));
    Buffer name, id;
    ASSERT_EQ(GetPlayBackDevice(0, name.data(), id.data()), 0);
    EXPECT_EQ(name.Text(), r.narrow);
    EXPECT_EQ(name.bytes[r.narrow.size() + 1], kSentinel) << "written past the first zero byte";

    ASSERT_EQ(tavin::FindEndpointByName("narrow", eRender), 0);
    EXPECT_STREQ(tavin::card.foundDeviceName.Get(), r.narrow.c_str());
    ResetLibrary();
  }
}

// A 255-byte buffer with guard bytes after it: whatever is written past the buffer shows in
// the guard, and under the sanitised build a longer overrun also leaves the heap block.
class GuardedNameBuffer {
 public:
  GuardedNameBuffer() : bytes_(static_cast<char*>(std::malloc(kSize + kGuard))) {
    std::memset(bytes_, kSentinel, kSize + kGuard);
  }
  ~GuardedNameBuffer() { std::free(bytes_); }
  GuardedNameBuffer(const GuardedNameBuffer&) = delete;
  GuardedNameBuffer& operator=(const GuardedNameBuffer&) = delete;
  char* data() { return bytes_; }
  bool GuardIntact() const {
    for (size_t i = kSize; i < kSize + kGuard; ++i) {
      if (bytes_[i] != kSentinel) return false;
    }
    return true;
  }
  // The text up to its terminator, or all 255 bytes when there is none.
  std::string Text() const { return std::string(bytes_, strnlen(bytes_, kSize)); }

 private:
  static constexpr size_t kSize = TAVIN_NAME_BUFFER_SIZE;
  static constexpr size_t kGuard = 64;
  char* bytes_;
};

// JSON for a name of `count` copies of `unit` after `lead`.
std::string RepeatedJson(const std::string& lead, const std::string& unit, size_t count) {
  std::string text = lead;
  text.reserve(lead.size() + unit.size() * count);
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// Friendly names are the user's and the driver's text, of any length: the name written is at
// most 254 bytes and a terminator, and never ends inside a character of the code page. Here
// "\u00c3\u00a9" narrows to the bytes C3 A9, which code page 65001 reads as one character.
TEST_F(ListingTest, FriendlyNameOfAnyLengthFitsTheNameBuffer) {
  struct Row {
    const char* what;
    unsigned codePage;
    std::string jsonName;
    std::string written;
  };
  const Row rows[] = {
      {"254 characters", 1252, std::string(254, 'a'), std::string(254, 'a')},
      {"255 characters", 1252, std::string(255, 'b'), std::string(254, 'b')},
      {"256 characters", 1252, std::string(256, 'c'), std::string(256, 'c').substr(0, 254)},
      {"100,000 characters", 1252, std::string(100000, 'd'), std::string(254, 'd')},
      {"100,000 characters on 65001", 65001, std::string(100000, 'e'), std::string(254, 'e')},
      // 1 + 2 x 127 = 255 bytes: byte 254 is the lead byte of the last pair.
      {"two-byte characters across the cut on 65001", 65001,
       RepeatedJson("x", "\\u00c3\\u00a9", 127), "x" + RepeatedJson("", "\xC3\xA9", 126)},
      {"the same bytes on 1252, one character each", 1252,
       RepeatedJson("x", "\\u00c3\\u00a9", 127),
       ("x" + RepeatedJson("", "\xC3\xA9", 127)).substr(0, 254)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (EDataFlow flow : {eRender, eCapture}) {
      ASSERT_NO_FATAL_FAILURE(LoadCardJson(
          R"({ "codepage": )" + std::to_string(r.codePage) + R"(, "endpoints": [
            { "id": "{0.0.0.00000000}.{named}", "name": ")" + r.jsonName +
          R"(", "flow": ")" + (flow == eRender ? "render" : "capture") + R"(" } ] })"));
      GuardedNameBuffer name, id;
      ASSERT_EQ(Describe(flow, 0, name.data(), id.data()), 0);
      EXPECT_TRUE(name.GuardIntact()) << "written past the 255-byte buffer";
      EXPECT_EQ(name.Text(), r.written);
      EXPECT_EQ(id.Text(), "{0.0.0.00000000}.{named}");
      ExpectClosedBalanced();
    }
  }
}

// Identifiers pass through the ANSI code page (1252 here), letter case unchanged, and the
// text written finds the endpoint again.
TEST_F(ListingTest, IdentifierGoesThroughTheCodePageAndFindsItsEndpoint) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(R"({ "codepage": 1252, "endpoints": [
      { "id": "{0.0.0.00000000}.{Other}", "name": "Other", "flow": "render" },
      { "id": "{0.0.0.00000000}.{MiXeD-Caf\u00e9}", "name": "Cafe", "flow": "render" } ] })"));
  Buffer name, id;
  ASSERT_EQ(GetPlayBackDevice(1, name.data(), id.data()), 0);
  EXPECT_EQ(id.Text(), "{0.0.0.00000000}.{MiXeD-Caf\xE9}");
  ASSERT_EQ(tavin::FindEndpointByName(id.data(), eRender), 0);
  EXPECT_STREQ(tavin::card.foundDeviceName.Get(), "Cafe");
}

// An identifier longer than the 255-byte buffer is written as its first 254 bytes, and that
// text still finds the endpoint, whose whole identifier the lookup records.
TEST_F(ListingTest, LongIdentifierIsCutTo254BytesAndStillFound) {
  const std::string longId = "{0.0.0.00000000}.{" + std::string(280, 'x') + "}";
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(R"({ "endpoints": [
      { "id": ")" + longId + R"(", "name": "Long", "flow": "render" } ] })"));
  Buffer name, id;
  ASSERT_EQ(GetPlayBackDevice(0, name.data(), id.data()), 0);
  EXPECT_EQ(id.Text(), longId.substr(0, 254));
  EXPECT_EQ(id.bytes[255], kSentinel);

  ASSERT_EQ(tavin::FindEndpointByName(id.data(), eRender), 0);
  ASSERT_TRUE(tavin::card.foundDeviceId);
  const std::u16string found(tavin::card.foundDeviceId.Get());
  EXPECT_EQ(found, std::u16string(longId.begin(), longId.end()));
}

// A listed identifier, given back as the text to open, finds its endpoint on every code page:
// a cut one ends on a character boundary (no lone lead byte, which the code page would read as
// another character), so it reads as the start of the identifier. Another endpoint comes
// first, sharing the identifier's start, and is not the one found.
TEST_F(ListingTest, ListedIdentifierFindsItsEndpointOnEveryCodePage) {
  const std::string head = "{0.0.0.00000000}.{";
  struct Row {
    const char* what;
    std::string jsonTail;  // after head; JSON escapes
    size_t bytes1252;      // bytes written on each code page
    size_t bytes65001;
  };
  // On 65001: U+00E9 is 2 bytes, U+20AC 3, U+1F3B5 4; on 1252 each of the first two is one
  // byte (U+1F3B5 has none there, so its row is for 65001 only).
  const Row rows[] = {
      {"short, with accents", "Caf\\u00e9-\\u20ac}", 25, 28},
      {"ASCII, cut", std::string(280, 'x') + "}", 254, 254},
      // head is 18 bytes: 235 x + 1 e-acute = 254 on 1252; on 65001 the e-acute would take
      // bytes 254 and 255.
      {"two-byte character across the cut", std::string(235, 'x') + "\\u00e9\\u00e9}", 254,
       253},
      {"three-byte character across the cut", std::string(235, 'x') + "\\u20ac\\u20ac}", 254,
       253},
      {"four-byte character across the cut", std::string(233, 'x') + "\\ud83c\\udfb5}", 0,
       251},
  };
  for (unsigned codePage : {1252u, 65001u}) {
    for (const Row& r : rows) {
      const size_t expected = codePage == 1252 ? r.bytes1252 : r.bytes65001;
      if (expected == 0) continue;
      SCOPED_TRACE(::testing::Message() << r.what << " on " << codePage);
      ASSERT_NO_FATAL_FAILURE(LoadCardJson(
          R"({ "codepage": )" + std::to_string(codePage) + R"(, "endpoints": [
            { "id": ")" + head + R"(", "name": "Earlier", "flow": "render" },
            { "id": ")" + head + r.jsonTail + R"(", "name": "Listed", "flow": "render" } ] })"));
      GuardedNameBuffer name, id;
      ASSERT_EQ(GetPlayBackDevice(1, name.data(), id.data()), 0);
      EXPECT_TRUE(id.GuardIntact());
      EXPECT_EQ(id.Text().size(), expected);

      ASSERT_EQ(tavin::FindEndpointByName(id.data(), eRender), 0);
      EXPECT_STREQ(tavin::card.foundDeviceName.Get(), "Listed");
      ResetLibrary();
    }
  }
}

// Without a device enumerator: counting answers 1, the queries -1, and nothing is written.
TEST_F(ListingTest, NoDeviceEnumeratorWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(R"({ "fail": { "CoCreateInstance": "0x80004005" },
      "endpoints": [ { "id": "{0.0.0.00000000}.{r}", "name": "Speakers", "flow": "render" },
                     { "id": "{0.0.1.00000000}.{c}", "name": "Mic", "flow": "capture" } ] })"));
  int count = -7;
  EXPECT_EQ(GetNumberPlayDevices(&count), 1);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(GetNumberRecordDevices(&count), 1);
  EXPECT_EQ(count, -7);
  Buffer name, id;
  EXPECT_EQ(GetPlayBackDevice(0, name.data(), id.data()), -1);
  EXPECT_EQ(GetRecordDevice(0, name.data(), id.data()), -1);
  EXPECT_EQ(GetRecordDevice(5, name.data(), id.data()), -1);
  EXPECT_TRUE(name.Untouched());
  EXPECT_TRUE(id.Untouched());
  ExpectClosedBalanced();
}

// Listing reads and writes nothing of the record: not before any lookup, and not while a card
// is open with names, controls and a held identifier.
TEST_F(ListingTest, ListingLeavesTheRecordAlone) {
  const auto listEverything = [] {
    int count = 0;
    Buffer name, id;
    EXPECT_EQ(GetNumberPlayDevices(&count), 0);
    EXPECT_EQ(GetNumberRecordDevices(&count), 0);
    EXPECT_EQ(GetPlayBackDevice(0, name.data(), id.data()), 0);
    EXPECT_EQ(GetPlayBackDevice(9, name.data(), id.data()), -1);
    EXPECT_EQ(GetRecordDevice(0, name.data(), id.data()), 0);
    EXPECT_EQ(GetRecordDevice(9, name.data(), id.data()), 3);
  };
  const auto& c = tavin::card;

  listEverything();
  EXPECT_FALSE(c.deviceOpen);
  EXPECT_FALSE(c.foundDeviceName || c.foundDeviceId || c.playbackDeviceName || c.micDeviceName ||
               c.lineDeviceName);

  ASSERT_EQ(OpenSoundCard(simtest::reference::kSpeakers, simtest::reference::kMicrophone,
                          simtest::reference::kLineIn),
            0);
  ASSERT_EQ(tavin::FindEndpointByName(simtest::reference::kHeadphones, eRender), 0);
  const char* const found = c.foundDeviceName.Get();
  const std::string foundText = found;
  const LPCWSTR foundId = c.foundDeviceId.Get();
  const char* const names[] = {c.playbackDeviceName.Get(), c.micDeviceName.Get(),
                               c.lineDeviceName.Get()};
  const std::string nameTexts[] = {names[0], names[1], names[2]};
  const int slots = FilledSlots();

  listEverything();
  EXPECT_TRUE(c.deviceOpen);
  EXPECT_EQ(c.foundDeviceName.Get(), found);
  EXPECT_EQ(foundText, c.foundDeviceName.Get());
  EXPECT_EQ(c.foundDeviceId.Get(), foundId);
  EXPECT_EQ(c.playbackDeviceName.Get(), names[0]);
  EXPECT_EQ(c.micDeviceName.Get(), names[1]);
  EXPECT_EQ(c.lineDeviceName.Get(), names[2]);
  EXPECT_EQ(nameTexts[0], c.playbackDeviceName.Get());
  EXPECT_EQ(nameTexts[1], c.micDeviceName.Get());
  EXPECT_EQ(nameTexts[2], c.lineDeviceName.Get());
  EXPECT_EQ(FilledSlots(), slots);
  ExpectOpenBalanced();
}

// On every listing export, every platform call failing in turn: results stay among those the
// interface allows, a failed query writes nothing, and nothing is left behind.
TEST_F(ListingTest, ListingSurvivesEveryFailure) {
  int results[6] = {};
  Buffer buffers[4];
  int counts[2] = {};
  SweepFailures(
      [] { TavinSim_LoadDefault(); },
      [&] {
        for (Buffer& b : buffers) b = Buffer();
        counts[0] = counts[1] = -7;
        results[0] = GetNumberPlayDevices(&counts[0]);
        results[1] = GetNumberRecordDevices(&counts[1]);
        results[2] = GetPlayBackDevice(1, buffers[0].data(), buffers[1].data());
        results[3] = GetRecordDevice(2, buffers[2].data(), buffers[3].data());
        results[4] = GetRecordDevice(7, buffers[2].data(), buffers[3].data());
        results[5] = GetPlayBackDevice(0xFFFFFFFFu, buffers[0].data(), buffers[1].data());
      },
      {E_FAIL},
      [&](unsigned, HRESULT) {
        for (int i = 0; i < 2; ++i) {
          EXPECT_TRUE(results[i] == 0 || results[i] == 1) << results[i];
          EXPECT_TRUE(results[i] == 0 || counts[i] == -7) << "count written on failure";
        }
        EXPECT_TRUE(results[2] == 0 || results[2] == -1) << results[2];
        EXPECT_TRUE(results[3] == 0 || results[3] == -1 || results[3] == 3) << results[3];
        EXPECT_TRUE(results[4] == -1 || results[4] == 3) << results[4];
        EXPECT_EQ(results[5], -1);
        if (results[2] == 0) {
          EXPECT_LE(std::strlen(buffers[1].data()), 254u);
        } else {
          EXPECT_TRUE(buffers[0].Untouched() && buffers[1].Untouched());
        }
        if (results[3] != 0) {
          EXPECT_TRUE(buffers[2].Untouched() && buffers[3].Untouched());
        }
        EXPECT_FALSE(tavin::card.deviceOpen);
        ExpectClosedBalanced();
      });
}

}  // namespace
}  // namespace tavintest
