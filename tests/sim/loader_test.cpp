// The card loader: what it accepts, the one-line message naming the place for everything it
// refuses, and that a refused document changes nothing.
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "sim_test_util.h"

namespace simtest {
namespace {

using Loader = SimTest;

// A card with one endpoint whose object text is `endpoint`, one adapter with a connector "jack"
// and a part "p", and whatever `extra` adds at the top level.
std::string CardWithEndpoint(const std::string& endpoint, const std::string& extra = "") {
  // The endpoint text is spliced into the array as it stands, so a caller may pass several
  // comma-separated objects. A non-empty extra must start with a comma. The adapter's part id "p"
  // is what an endpoint id "p" collides with.
  return R"({"endpoints": [)" + endpoint + R"(],
            "adapters": [{"name": "A", "connectors": [{"id": "jack", "name": "Jack"}],
                          "parts": [{"id": "p", "name": "P"}], "links": [["jack", "p"]]}])" +
         extra + "}";
}

// The card has no endpoints. links defaults to an empty array, and a link may name "jack" or the
// ids in part.
std::string CardWithPart(const std::string& part, const std::string& links = "[]") {
  return R"({"adapters": [{"name": "A", "connectors": [{"id": "jack", "name": "Jack"}],
             "parts": [)" + part + R"(], "links": )" + links + "}]}";
}

// message is the complete reason expected from TavinSim_LastError.
struct Refusal {
  const char* what;
  std::string document;
  std::string message;
};

TEST_F(Loader, RefusesWithOneLineNamingThePlace) {
  // Placing good first puts the bad endpoint at index 1, so the message shows that the index in a
  // place counts from zero.
  const std::string good = R"({"id": "e", "name": "E", "flow": "render"})";
  const std::vector<Refusal> cases = {
      {"not an object", "[]", "document: expected an object"},
      {"unsupported code page", R"({"codepage": 437})",
       "codepage: code page 437 is not supported (supported: 1252, 28591, 65001)"},
      {"code page as text", R"({"codepage": "1252"})", "codepage: expected a code page number"},
      {"endpoints not an array", R"({"endpoints": {}})", "endpoints: expected an array"},
      {"missing id", CardWithEndpoint(R"({"name": "E", "flow": "render"})"),
       R"(endpoints[0]: missing required key "id")"},
      {"empty id", CardWithEndpoint(R"({"id": "", "name": "E", "flow": "render"})"),
       "endpoints[0].id: expected a non-empty id"},
      {"name a number", CardWithEndpoint(R"({"id": "e", "name": 5, "flow": "render"})"),
       "endpoints[0].name: expected a string or null"},
      {"bad flow", CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "both"})"),
       R"(endpoints[0].flow: expected "render" or "capture")"},
      {"bad state", CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "state": "on"})"),
       R"(endpoints[0].state: expected "active", "disabled", "notpresent" or "unplugged")"},
      {"state with more after a NUL",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "state": "active\u0000on"})"),
       R"(endpoints[0].state: expected "active", "disabled", "notpresent" or "unplugged")"},
      {"levels not an array",
       CardWithEndpoint(good + R"(, {"id": "f", "name": "F", "flow": "render",
           "volume": {"min": 0, "max": 1, "step": 1, "levels": "loud"}})"),
       "endpoints[1].volume.levels: expected an array of numbers"},
      {"level not a number",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render",
           "volume": {"min": 0, "max": 1, "step": 1, "levels": [0, "x"]}})"),
       "endpoints[0].volume.levels[1]: expected a number"},
      {"level out of range",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render",
           "volume": {"min": -10, "max": 0, "step": 1, "levels": [0, -11]}})"),
       "endpoints[0].volume.levels[1]: level outside min..max"},
      {"min above max",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render",
           "volume": {"min": 1, "max": 0, "step": 1, "levels": []}})"),
       "endpoints[0].volume: min is greater than max"},
      {"negative step", CardWithPart(R"({"id": "q", "name": "Q",
           "bass": {"min": 0, "max": 1, "step": -1, "levels": []}})"),
       "adapters[0].parts[0].bass.step: expected a step of 0 or more"},
      {"missing max", CardWithPart(R"({"id": "q", "name": "Q",
           "volume": {"min": 0, "step": 1, "levels": []}})"),
       R"(adapters[0].parts[0].volume: missing required key "max")"},
      {"beyond single precision", CardWithPart(R"({"id": "q", "name": "Q",
           "volume": {"min": -1e39, "max": 0, "step": 1, "levels": []}})"),
       "adapters[0].parts[0].volume.min: number out of the single-precision range"},
      {"duplicate id across endpoint and part",
       CardWithEndpoint(R"({"id": "p", "name": "E", "flow": "render"})"),
       R"(adapters[0].parts[0].id: duplicate id "p" (first at endpoints[0].id))"},
      {"second default of a flow",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "default": true},
                          {"id": "f", "name": "F", "flow": "capture", "default": true},
                          {"id": "g", "name": "G", "flow": "render", "default": true})"),
       "endpoints[2].default: a second default render endpoint (the first is endpoints[0])"},
      {"default not a boolean",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "default": 1})"),
       "endpoints[0].default: expected true or false"},
      {"connector unknown",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "connector": "nope"})"),
       R"(endpoints[0].connector: unknown id "nope")"},
      {"connector names a part",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "connector": "p"})"),
       R"(endpoints[0].connector: "p" is not an adapter connector)"},
      {"link to an unknown id", CardWithPart(R"({"id": "q", "name": "Q"})", R"([["jack", "nope"]])"),
       R"(adapters[0].links[0][1]: unknown id "nope")"},
      {"link not a pair", CardWithPart(R"({"id": "q", "name": "Q"})", R"([["jack", "q", "q"]])"),
       "adapters[0].links[0]: expected a [from, to] pair of ids"},
      {"link into another adapter",
       R"({"adapters": [{"name": "A", "parts": [{"id": "a", "name": "A"}]},
                        {"name": "B", "parts": [{"id": "b", "name": "B"}], "links": [["b", "a"]]}]})",
       R"(adapters[1].links[0][1]: "a" is not a part or connector of this adapter)"},
      {"link to an endpoint",
       R"({"endpoints": [{"id": "e", "name": "E", "flow": "render"}],
             "adapters": [{"name": "A", "parts": [{"id": "a", "name": "A"}], "links": [["a", "e"]]}]})",
       R"(adapters[0].links[0][1]: "e" is not a part or connector of this adapter)"},
      {"mute not an integer", CardWithPart(R"({"id": "q", "name": "Q", "mute": 1.5})"),
       "adapters[0].parts[0].mute: expected true, false or a 32-bit integer"},
      {"switch beyond 32 bits", CardWithPart(R"({"id": "q", "name": "Q", "agc": 4294967296})"),
       "adapters[0].parts[0].agc: expected true, false or a 32-bit integer"},
      {"adapter without a name", R"({"adapters": [{"parts": []}]})",
       R"(adapters[0]: missing required key "name")"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // TavinSim_Load returns 1 for every refusal, and the reason must match the expected text
    // exactly.
    EXPECT_EQ(TavinSim_Load(c.document.c_str()), 1);
    EXPECT_EQ(std::string(TavinSim_LastError()), c.message);
  }
}

// Every value, method, interface, "@N" and ":Interface" error in a fail map is refused at load
// time, and the reason names the key in brackets.
TEST_F(Loader, RefusesBadFailMaps) {
  const std::vector<Refusal> cases = {
      {"value not an HRESULT",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "fail": {"GetId": "E_FAIL"}})"),
       R"(endpoints[0].fail["GetId"]: expected an HRESULT (a hexadecimal string such as "0x80004005" or a number))"},
      {"value beyond 32 bits",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "fail": {"GetId": 4294967296}})"),
       R"(endpoints[0].fail["GetId"]: expected an HRESULT (a hexadecimal string such as "0x80004005" or a number))"},
      {"unknown method",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "fail": {"GetFoo": 1}})"),
       R"(endpoints[0].fail["GetFoo"]: unknown method "GetFoo")"},
      {"method a part does not answer",
       CardWithPart(R"({"id": "q", "name": "Q", "fail": {"GetId": 1}})"),
       R"(adapters[0].parts[0].fail["GetId"]: "GetId" is not a call that a part answers)"},
      {"interface of another object",
       CardWithPart(R"({"id": "q", "name": "Q", "fail": {"IConnector.GetConnectedTo": 1}})"),
       R"(adapters[0].parts[0].fail["IConnector.GetConnectedTo"]: "IConnector.GetConnectedTo" is not a call that a part answers)"},
      {"unknown interface",
       CardWithPart(R"({"id": "q", "name": "Q", "fail": {"IAudioBas.GetLevel": 1}})"),
       R"(adapters[0].parts[0].fail["IAudioBas.GetLevel"]: unknown interface "IAudioBas")"},
      {"index on a call without one",
       CardWithPart(R"({"id": "q", "name": "Q", "fail": {"GetName@1": 1}})"),
       R"(adapters[0].parts[0].fail["GetName@1"]: "@N" needs a call whose first argument is a channel or an index)"},
      {"index not a number",
       CardWithPart(R"({"id": "q", "name": "Q", "fail": {"GetLevel@x": 1}})"),
       R"(adapters[0].parts[0].fail["GetLevel@x"]: "@x": expected a channel or index number after "@")"},
      {"interface suffix on a plain call",
       CardWithPart(R"({"id": "q", "name": "Q", "fail": {"GetName:IPart": 1}})"),
       R"(adapters[0].parts[0].fail["GetName:IPart"]: ":Interface" applies to Activate and QueryInterface only)"},
      {"unknown activated interface",
       CardWithPart(R"({"id": "q", "name": "Q", "fail": {"Activate:IAudioVolume": 1}})"),
       R"(adapters[0].parts[0].fail["Activate:IAudioVolume"]: unknown interface "IAudioVolume")"},
      {"top-level call of an endpoint", R"({"fail": {"GetId": 1}})",
       R"(fail["GetId"]: "GetId" is not a call that the top level answers)"},
      {"fail not an object", R"({"fail": []})", "fail: expected an object"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TavinSim_Load(c.document.c_str()), 1);
    EXPECT_EQ(std::string(TavinSim_LastError()), c.message);
  }
}

// A misspelt key is refused at every nesting level, including a key that differs only by a
// trailing space.
TEST_F(Loader, RejectsUnknownKeysAtEveryLevel) {
  const std::vector<Refusal> cases = {
      {"top level", R"({"endpoint": []})", "endpoint: unknown key"},
      {"endpoint", CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "volum": {}})"),
       "endpoints[0].volum: unknown key"},
      {"endpoint volume", CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render",
           "volume": {"min": 0, "max": 1, "step": 1, "levels": [], "muted": false}})"),
       "endpoints[0].volume.muted: unknown key"},
      {"part control", CardWithPart(R"({"id": "q", "name": "Q",
           "bass": {"min": 0, "max": 1, "step": 1, "levels": [], "mute": false}})"),
       "adapters[0].parts[0].bass.mute: unknown key"},
      {"part", CardWithPart(R"({"id": "q", "name": "Q", "agc ": true})"),
       "adapters[0].parts[0].agc : unknown key"},
      {"adapter", R"({"adapters": [{"name": "A", "link": []}]})", "adapters[0].link: unknown key"},
      {"accounting below the top level",
       CardWithEndpoint(R"({"id": "e", "name": "E", "flow": "render", "accounting": {}})"),
       "endpoints[0].accounting: unknown key"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TavinSim_Load(c.document.c_str()), 1);
    const std::string error = TavinSim_LastError();
    // Only the start of the reason is fixed, so anything appended after the expected text is
    // allowed.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // The top-level accounting a snapshot carries loads (and is ignored).
  EXPECT_EQ(TavinSim_Load(R"({"accounting": {"calls": 7, "anything": true}})"), 0)
      << TavinSim_LastError();
  EXPECT_EQ(ReadAccounting().calls, 0);
}

// Syntax errors give a 1-based byte offset. In the second row the '}' is byte 16. In "{} trailing"
// the error falls on the 'a', byte 6, where "tr" could no longer begin true.
TEST_F(Loader, JsonErrorsAreOneLineWithTheByteOffset) {
  struct Case {
    std::string document;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {"", "JSON syntax error at byte 1: "},
      {"{\"endpoints\": [}", "JSON syntax error at byte 16: "},
      {"{} trailing", "JSON syntax error at byte 6: "},
      {"{\"a\":\n\x01}", "JSON syntax error at byte 7: "},
      {"{\"name\": \"\xff\"}", "JSON syntax error at byte 11: "},
      {R"({"codepage": 1252, "codepage": 1252})", "document: duplicate key \"codepage\""},
      {R"({"endpoints": [{"id": "a", "id": "b"}]})", "endpoints[0]: duplicate key \"id\""},
      {std::string(200, '[') + std::string(200, ']'), "nested deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.substr(0, 40));
    EXPECT_EQ(TavinSim_Load(c.document.c_str()), 1);
    const std::string error = TavinSim_LastError();
    EXPECT_NE(error.find(c.prefix), std::string::npos) << error;
    // No byte below 0x20 may appear, so newlines, tabs and raw control bytes from the input never
    // reach the reason.
    for (char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << error;
  }
}

// Whatever the input, a reason is one line of at most 300 bytes: texts quoted from the card
// or the caller are cut with "...", and so is the whole line where its place alone is long.
TEST_F(Loader, ReasonsAreOneShortLineWhateverTheInput) {
  const std::string huge(1 << 20, 'k');
  const std::string longKey(250, 'q');
  std::string deep;
  // Twenty nested objects under 250-byte keys make the place path alone several kilobytes long, so
  // the whole line has to be cut to fit.
  for (int i = 0; i < 20; ++i) deep += "{\"" + longKey + std::to_string(i) + "\": ";
  deep += "[1, }";
  struct Case {
    std::string what;
    std::string document;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"unknown key of 1 MB", "{\"" + huge + "\": 1}", "kkkk...: unknown key"},
      {"unknown id of 1 MB",
       R"({"endpoints": [{"id": "e", "name": "E", "flow": "render", "connector": ")" + huge +
           R"("}]})",
       "unknown id \"kkkk"},
      {"a fail key of 1 MB", R"({"fail": {")" + huge + R"(": 1}})", "fail[\"kkkk"},
      {"a number too large for a double", R"({"codepage": 1e999})",
       "JSON syntax error at byte 18: number too large for a double: \"1e999\""},
      {"a long number too large", "[" + std::string(5000, '9') + "e999]",
       "number too large for a double: \"9999"},
      {"a syntax error deep under long keys", deep, "JSON syntax error at byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TavinSim_Load(c.document.c_str()), 1);
    const std::string error = TavinSim_LastError();
    // Every reason stays within 300 bytes, however large the quoted text or place.
    EXPECT_LE(error.size(), 300u) << error.substr(0, 400);
    EXPECT_NE(error.find(c.says), std::string::npos) << error.substr(0, 400);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The reason must not carry the JSON library's exception text.
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
  }
  // A path that is not a readable file: the system's reason.
  EXPECT_EQ(TavinSim_LoadFile(TAVIN_TEST_CARDS_DIR), 1);
  // rfind at position 0 tests for a prefix: the reason must begin with the place and the system's
  // text.
  EXPECT_EQ(std::string(TavinSim_LastError()).rfind("document: cannot read the file: Is a directory", 0),
            0u)
      << TavinSim_LastError();
  // A path of over a megabyte is still cut to a short reason.
  EXPECT_EQ(TavinSim_LoadFile(("/nonexistent/" + huge).c_str()), 1);
  EXPECT_LE(std::string(TavinSim_LastError()).size(), 300u);
}

TEST_F(Loader, AcceptsEveryValueForm) {
  // This card uses the less common forms: a null name, a mute beyond the signed range, numeric
  // HRESULTs (one negative) and an upper-case "0X" prefix.
  LoadCardText(R"({
    "codepage": 65001,
    "endpoints": [{"id": "e", "name": null, "flow": "capture", "state": "unplugged",
                   "volume": {"min": -1, "max": 1, "step": 0, "levels": [], "mute": 4294967295},
                   "topology": false,
                   "fail": {"GetId": "0x8007000e", "IMMDevice.Activate:IDeviceTopology": -2147467259,
                            "SetChannelVolumeLevel@3": 2147942401}}],
    "adapters": [{"name": "A", "parts": [{"id": "q", "name": "Q", "mute": -7, "agc": true,
                                          "loudness": 0, "fail": {"QueryInterface:IUnknown": 1}}]}],
    "fail": {"CoCreateInstance": "0X80004005"}
  })");
  const nlohmann::json snapshot = Snapshot();
  EXPECT_EQ(snapshot["codepage"], 65001);
  const auto& e = snapshot["endpoints"][0];
  EXPECT_TRUE(e["name"].is_null());
  EXPECT_EQ(e["state"], "unplugged");
  // 4294967295 is read as a 32-bit value and stored as the signed -1.
  EXPECT_EQ(e["volume"]["mute"], -1);
  EXPECT_EQ(e["topology"], false);
  // Hexadecimal HRESULTs come back with lower-case "0x" and upper-case digits.
  EXPECT_EQ(e["fail"]["GetId"], "0x8007000E");
  // The negative number is the two's-complement form of 0x80004005: 2^32 - 2147467259 =
  // 2147500037.
  EXPECT_EQ(e["fail"]["IMMDevice.Activate:IDeviceTopology"], "0x80004005");
  EXPECT_EQ(e["fail"]["SetChannelVolumeLevel@3"], "0x80070001");
  const auto& q = snapshot["adapters"][0]["parts"][0];
  EXPECT_EQ(q["mute"], -7);
  EXPECT_EQ(q["agc"], true);
  // A switch given as 0 comes back as false. -7 and true are kept as they were.
  EXPECT_EQ(q["loudness"], false);
  EXPECT_EQ(snapshot["fail"]["CoCreateInstance"], "0x80004005");
}

TEST_F(Loader, ARefusedLoadChangesNothing) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> device;
  ASSERT_EQ(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.Receive()), S_OK);
  const std::string before = Snapshot().dump();
  // The failure is armed before the refused loads. The checks after them show it is neither
  // consumed nor dropped.
  TavinSim_FailNthCall(2, static_cast<int>(0x80004005u));

  EXPECT_EQ(TavinSim_Load(R"({"endpoints": [{"id": "x"}]})"), 1);
  EXPECT_EQ(TavinSim_LoadFile("/nonexistent/card.json"), 1);
  EXPECT_NE(std::string(TavinSim_LastError())
                .find("cannot read the file: No such file or directory (/nonexistent/card.json)"),
            std::string::npos);
  EXPECT_EQ(TavinSim_LoadFile("/nonexistent/two\nlines.json"), 1);
  EXPECT_NE(std::string(TavinSim_LastError()).find(R"("/nonexistent/two\u000alines.json")"),
            std::string::npos);
  EXPECT_EQ(TavinSim_Load(nullptr), 1);

  // The snapshot is byte-for-byte the same after four refusals.
  EXPECT_EQ(Snapshot().dump(), before);
  // The objects of the card in place still work, and the pending failure is still pending.
  LPWSTR id = nullptr;
  // After the refusals this GetId is counted call 1 and succeeds, so they did not reset the count.
  ASSERT_EQ(device->GetId(&id), S_OK);
  CoTaskMemFree(id);
  // Counted call 2 is the armed failure.
  EXPECT_EQ(device->GetId(&id), static_cast<HRESULT>(0x80004005u));
  // An accepted load clears the error.
  TavinSim_LoadDefault();
  // After an accepted load, LastError returns an empty reason.
  EXPECT_STREQ(TavinSim_LastError(), "");
}

}  // namespace
}  // namespace simtest
