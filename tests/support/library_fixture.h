// What the library's tests share: putting the library back to "nothing open", counting the
// filled slots of the record, checking the simulator's accounting against them, and sweeping
// a scenario with an injected failure at every platform call it makes.
#pragma once

#include <gtest/gtest.h>
#include <tavinsim.h>
#include <tavinsound.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "sim_fixture.h"
#include "state/sound_card_state.h"

namespace tavintest {

// The accounting part of the simulator's snapshot.
using simtest::Accounting;
using simtest::ReadAccounting;

// Loads tests/cards/<name> (or a path when `name` holds a '/'); fails the test with the
// simulator's one-line error when the card is refused.
void LoadCard(const std::string& name);
void LoadCardJson(const std::string& json);

// Closes the sound card (without restore) and the virtual device.
void ResetLibrary();

// The record's filled control slots, the virtual device's included.
int FilledSlots();

// While something is open: every outstanding reference is one held in a slot, the only
// outstanding string is the identifier a lookup left, COM is not left initialised, and
// nothing was released twice or used after release.
void ExpectOpenBalanced();

// After ResetLibrary: nothing at all is outstanding.
void ExpectClosedBalanced();

// Runs `scenario` after `setup` once to count the platform calls it makes, then once more for
// every k from 1 to that count and every result in `results`, with the k-th call failing with
// that result; after each run `check` (may be empty) runs, then the library is reset and the
// accounting must balance. `setup` must load a card (a load turns off a pending failure).
// Returns the number of failures injected.
int SweepFailures(const std::function<void()>& setup, const std::function<void()>& scenario,
                  std::initializer_list<HRESULT> results,
                  const std::function<void(unsigned k, HRESULT result)>& check = {});

// The fixture of the library's tests: starts and ends with nothing open, on the reference
// card, and checks the accounting at the end.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace tavintest
