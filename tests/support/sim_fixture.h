// What the tests share about the simulated sound system: loading cards, reading the snapshot
// (current levels, switches and the accounting), and a fixture that starts every test on the
// reference card. The loaders assert: call them inside ASSERT_NO_FATAL_FAILURE where the rest
// of the test depends on the card.
#pragma once

#include <gtest/gtest.h>
#include <tavinsim.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "accounting.h"

namespace simtest {

// The reference card's endpoint identifiers, in collection order.
namespace reference {
inline constexpr const char* kSpeakers = "{0.0.0.00000000}.{72b63504-7dba-4276-8d2e-17b435c58f90}";
inline constexpr const char* kHeadphones = "{0.0.0.00000000}.{9114aa4a-02f1-4704-8f79-55af089a6e9d}";
inline constexpr const char* kDigitalOutput = "{0.0.0.00000000}.{5a7f9b6f-0b3d-4ca6-91d3-ffc4e879c32e}";
inline constexpr const char* kMicrophone = "{0.0.1.00000000}.{b36eb598-4422-4479-8116-e0fd12ab91c4}";
inline constexpr const char* kLineIn = "{0.0.1.00000000}.{17f24025-e420-49c7-849f-26f4813c966c}";
inline constexpr const char* kUsbMicrophone = "{0.0.1.00000000}.{2c5032ef-2f20-4f14-8f65-a29e85506d51}";
}  // namespace reference

using Accounting = tavinsupport::Accounting;

// Loads tests/cards/<name>; fails the test with the simulator's one-line error when refused.
void LoadCardFile(const std::string& nameInTestsCards);
// Loads a card given as text; fails the test with the simulator's error when refused.
void LoadCardText(const std::string& json);

nlohmann::json Snapshot();
// The accounting as it stands now; fails the test when the snapshot has none.
Accounting ReadAccounting();

// Current values from the snapshot, by part/connector id or endpoint id. A missing id or
// control fails the test and answers NaN (levels) or -1 (switches).
float PartLevel(const std::string& partId, const std::string& control = "volume",
                std::size_t channel = 0);
long long PartSwitch(const std::string& partId, const std::string& control);  // mute, agc, loudness
float EndpointLevel(const std::string& endpointId, std::size_t channel = 0);
long long EndpointMute(const std::string& endpointId);

// Starts on the reference card with no failure pending. Checks nothing at the end: derived
// fixtures add their own checks.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace simtest
