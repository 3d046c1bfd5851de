// The record of calls: what it holds while on, that stopping keeps it and a load empties it,
// and how each object is named from the card.
#include <nlohmann/json.hpp>

#include "sim_test_util.h"

namespace simtest {
namespace {

using CallRecord = BalancedTest;

constexpr const char* kSpeakers = "{0.0.0.00000000}.{72b63504-7dba-4276-8d2e-17b435c58f90}";

nlohmann::json Calls() { return nlohmann::json::parse(TavinSim_CallRecord())["calls"]; }

TEST_F(CallRecord, HoldsTheCallsMadeWhileOnNamedFromTheCard) {
  TavinSim_LoadDefault();
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ASSERT_EQ(CreateEnumerator(enumerator.Receive()), S_OK);
  ComPtr<IMMDevice> speakers;
  ASSERT_EQ(GetDevice(enumerator.Get(), kSpeakers, speakers.Receive()), S_OK);
  ComPtr<IPart> tone;
  ASSERT_EQ(FindPart(speakers.Get(), "Tone", tone.Receive()), S_OK);

  TavinSim_RecordCalls(1);
  ComPtr<IAudioBass> bass;
  EXPECT_EQ(tavin::ActivateOnPart(tone.Get(), bass), S_OK);
  ComPtr<IPartsList> incoming;
  EXPECT_EQ(tone->EnumPartsIncoming(incoming.Receive()), S_OK);
  ComPtr<IPart> sum;
  EXPECT_EQ(incoming->GetPart(0, sum.Receive()), S_OK);
  ComPtr<IDeviceTopology> topology;
  EXPECT_EQ(tavin::ActivateOnEndpoint(speakers.Get(), CLSCTX_ALL, topology), S_OK);
  TavinSim_RecordCalls(0);
  UINT count = 0;
  EXPECT_EQ(incoming->GetCount(&count), S_OK);  // not recorded

  EXPECT_EQ(Calls(), nlohmann::json::parse(std::string(R"([
    {"object": "part", "id": "tone", "call": "IPart.Activate", "arg": "IAudioBass"},
    {"object": "part", "id": "tone", "call": "IPart.EnumPartsIncoming"},
    {"object": "list", "id": "tone", "detail": "incoming", "call": "IPartsList.GetPart", "arg": 0},
    {"object": "endpoint", "id": ")") + kSpeakers + R"(", "call": "IMMDevice.Activate",
     "arg": "IDeviceTopology"}
  ])"));

  // Starting again empties the record; a load empties it too.
  TavinSim_RecordCalls(1);
  EXPECT_EQ(incoming->GetCount(&count), S_OK);
  EXPECT_EQ(Calls().size(), 1u);
  TavinSim_LoadDefault();
  EXPECT_TRUE(Calls().empty());
  TavinSim_RecordCalls(0);
}

}  // namespace
}  // namespace simtest
