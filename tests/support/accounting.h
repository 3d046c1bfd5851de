// The simulator's accounting, read from its snapshot: one reader for the tests, the fuzz
// target and the benchmarks. No test framework: an unreadable snapshot is reported by `ok`.
#pragma once

#include <string>

namespace tavinsupport {

struct Accounting {
  long long calls = 0;
  long long outstandingRefs = 0;
  long long overReleases = 0;
  long long callsOnReleased = 0;
  long long outstandingStrings = 0;
  long long comInitDepth = 0;
  bool ok = true;  // false when the snapshot had no readable accounting
};

// The accounting as it stands now. It is the snapshot's last top-level key, so only the end of
// the text is read: a card of any size costs a search, not a parse.
Accounting ReadAccounting();

// "outstandingRefs 1, outstandingStrings 0, ...": for a message that says what did not balance.
std::string Describe(const Accounting& accounting);

}  // namespace tavinsupport
