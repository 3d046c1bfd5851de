// COM initialisation around the operations that need it. A thread that the host holds in
// another apartment model refuses CoInitialize; the library then leaves COM as the host set it
// (it must not undo an initialisation it did not make) and works on the host's apartment.
#include <gtest/gtest.h>
#include <tavinsound.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "library_fixture.h"
#include "sim_fixture.h"

namespace tavintest {
namespace {

namespace reference = simtest::reference;

constexpr const char* kChangedMode = "0x80010106";  // RPC_E_CHANGED_MODE

// The reference card on which every CoInitialize is refused as on such a thread.
void LoadCardRefusingCoInitialize() {
  std::ifstream in(std::string(TAVIN_CARDS_DIR) + "/reference.json");
  nlohmann::json card = nlohmann::json::parse(in);
  card["fail"]["CoInitialize"] = kChangedMode;
  ASSERT_NO_FATAL_FAILURE(LoadCardJson(card.dump()));
}

// Every kind of operation that initialises COM for its length: listing, opening by texts and
// by the defaults, the virtual device, a restoring close.
void EveryComOperation(int expectedOpen) {
  int count = -1;
  EXPECT_EQ(GetNumberPlayDevices(&count), expectedOpen == 0 ? 0 : 1);
  char name[1024] = {};
  char id[TAVIN_NAME_BUFFER_SIZE] = {};
  EXPECT_EQ(GetRecordDevice(0, name, id), expectedOpen == 0 ? 0 : -1);
  EXPECT_EQ(OpenSoundCard(reference::kSpeakers, reference::kMicrophone, reference::kLineIn),
            expectedOpen);
  EXPECT_EQ(OpenDefaultDevices(), expectedOpen == 0 ? 0 : 1);
  EXPECT_EQ(OpenVirtual_1(reference::kHeadphones), expectedOpen == 0 ? 0 : 1);
  EXPECT_EQ(CloseSoundCard(1), 0);
  EXPECT_EQ(CloseVirtual_1(), 0);
}

class ComInitTest : public LibraryTest {};

TEST_F(ComInitTest, OnAThreadTheHostHoldsTheLibraryWorksAndLeavesCom) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);  // the host's own, before the thread refuses more
  LoadCardRefusingCoInitialize();
  EXPECT_EQ(CoInitialize(nullptr), static_cast<HRESULT>(0x80010106u));

  EveryComOperation(0);
  EXPECT_EQ(ReadAccounting().comInitDepth, 1) << "the host's initialisation is left as it was";

  CoUninitialize();
  ExpectClosedBalanced();
}

// Where nobody initialised COM the platform refuses the enumerator: every operation fails as
// when no endpoint is found, and nothing is uninitialised.
TEST_F(ComInitTest, WithoutAnyInitialisationEveryOperationFailsAndComIsLeftAlone) {
  LoadCardRefusingCoInitialize();
  EveryComOperation(1 ^ 3 ^ 6);
  EXPECT_EQ(ReadAccounting().comInitDepth, 0);
  ExpectClosedBalanced();
}

}  // namespace
}  // namespace tavintest
