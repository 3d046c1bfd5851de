// The Windows build's declarations of the audio interfaces held against the SDK's table: what
// the compiler can check fails the build; the slots and identifiers are checked when this runs
// (under the 64-bit Wine; the 32-bit program's records are read from the file by
// check_binaries.py where it cannot run). Prints one line per failure and "N passed, N failed".
#include "windows_audio_abi_checks.h"

int main() {
  int failures = tavin_abi::CheckAll([](const char* line) { std::printf("FAIL - %s\n", line); });
  std::printf("%d methods and their slots, 19 interface identifiers, the enumerator's class and "
              "the friendly-name key checked\n",
              tavin_abi::kMethodCount);
  std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
  return failures == 0 ? 0 : 1;
}
