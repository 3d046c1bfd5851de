// The simulator's declarations of the Windows audio interfaces and its identifiers, which the
// core is built against on Linux, held against the SDK's table. The parameter types and bases
// are checked when this compiles; the slots and the identifiers here.
#include <gtest/gtest.h>

#include "windows_audio_abi_checks.h"

namespace {

TEST(WindowsAudioAbiTest, DeclarationsAndIdentifiersAreTheSdks) {
  static std::string failures;
  failures.clear();
  const int count = tavin_abi::CheckAll([](const char* line) {
    failures += line;
    failures += '\n';
  });
  EXPECT_EQ(count, 0) << failures;
  EXPECT_EQ(tavin_abi::kMethodCount, 102);
}

}  // namespace
