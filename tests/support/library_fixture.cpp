/*
 * Helpers for gtest tests of the library against the simulator: loading cards, resetting the
 * library, and checking that references, strings and initialisations balance. SweepFailures runs a
 * scenario once to count its calls, then reruns it with each call failing in turn. LibraryTest
 * resets before each test and checks the balance after it.
 */
#include "library_fixture.h"

#include "slots.h"

#ifndef TAVIN_TEST_CARDS_DIR
#error "TAVIN_TEST_CARDS_DIR must name tests/cards"
#endif

namespace tavintest {

void LoadCard(const std::string& name) {
  // A name with a slash is used as a path as it stands. Otherwise "api-full.json" becomes
  // TAVIN_TEST_CARDS_DIR/api-full.json.
  const std::string path =
      name.find('/') != std::string::npos ? name : std::string(TAVIN_TEST_CARDS_DIR) + "/" + name;
  ASSERT_EQ(TavinSim_LoadFile(path.c_str()), 0) << path << ": " << TavinSim_LastError();
}

void LoadCardJson(const std::string& json) { simtest::LoadCardText(json); }

void ResetLibrary() {
  CloseSoundCard(0);
  CloseVirtual_1();
}

int FilledSlots() { return tavinsupport::FilledSlots(); }

void ExpectOpenBalanced() {
  const Accounting a = ReadAccounting();
  // While a device is open, each filled slot holds one reference, and a found device id holds one
  // string.
  EXPECT_EQ(a.outstandingRefs, FilledSlots()) << "references held outside the record's slots";
  EXPECT_EQ(a.outstandingStrings, tavin::card.foundDeviceId ? 1 : 0);
  EXPECT_EQ(a.comInitDepth, 0);
  EXPECT_EQ(a.overReleases, 0);
  EXPECT_EQ(a.callsOnReleased, 0);
}

void ExpectClosedBalanced() {
  const Accounting a = ReadAccounting();
  EXPECT_EQ(a.outstandingRefs, 0);
  EXPECT_EQ(a.outstandingStrings, 0);
  EXPECT_EQ(a.comInitDepth, 0);
  EXPECT_EQ(a.overReleases, 0);
  EXPECT_EQ(a.callsOnReleased, 0);
}

int SweepFailures(const std::function<void()>& setup, const std::function<void()>& scenario,
                  std::initializer_list<HRESULT> results,
                  const std::function<void(unsigned k, HRESULT result)>& check) {
  setup();
  // This clean run gives `total`, the number of simulator calls in the scenario. Each k from 1 to
  // total is then failed once for every result.
  const long long before = ReadAccounting().calls;
  scenario();
  const long long total = ReadAccounting().calls - before;
  ResetLibrary();
  ExpectClosedBalanced();
  int injected = 0;
  for (HRESULT result : results) {
    for (unsigned k = 1; k <= static_cast<unsigned>(total); ++k) {
      SCOPED_TRACE(::testing::Message() << "call " << k << " of " << total << " fails with 0x"
                                        << std::hex << static_cast<unsigned>(result));
      setup();
      TavinSim_FailNthCall(k, result);
      scenario();
      if (check) check(k, result);
      ResetLibrary();
      // This clears the injection so the next setup runs without a failure.
      TavinSim_FailNthCall(0, 0);
      ExpectClosedBalanced();
      ++injected;
      if (::testing::Test::HasFailure()) return injected;  // one broken path is enough to see
    }
  }
  // The sum over the test's sweeps goes into the XML and JSON reports.
  static const ::testing::TestInfo* test = nullptr;
  static int testTotal = 0;
  const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
  if (current != test) {
    test = current;
    testTotal = 0;
  }
  testTotal += injected;
  ::testing::Test::RecordProperty("injected_failures", testTotal);
  return injected;
}

void LibraryTest::SetUp() {
  ResetLibrary();
  TavinSim_LoadDefault();
}

void LibraryTest::TearDown() {
  ResetLibrary();
  ExpectClosedBalanced();
}

}  // namespace tavintest
