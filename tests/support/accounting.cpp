/*
 * Gets the simulator's counters by searching the JSON text of its snapshot rather than parsing it.
 * ReadAccounting finds the last "accounting" key and reads each counter after it with ReadField.
 * Describe formats the balance counters for a failure message.
 */
#include "accounting.h"

#include <tavinsim.h>

#include <cstdlib>
#include <cstring>

namespace tavinsupport {
namespace {

// The number after `"key":` within `from`, or false when it is not there.
bool ReadField(const char* from, const char* key, long long* value) {
  const std::string quoted = std::string("\"") + key + "\"";
  // This finds the first match of the quoted key at or after `from`, then reads the number after
  // the colon that follows it.
  const char* at = std::strstr(from, quoted.c_str());
  if (at == nullptr) return false;
  at = std::strchr(at + quoted.size(), ':');
  if (at == nullptr) return false;
  char* end = nullptr;
  *value = std::strtoll(at + 1, &end, 10);
  // The read fails when strtoll parses no digits, for example when the value is a string or an
  // object.
  return end != at + 1;
}

}  // namespace

Accounting ReadAccounting() {
  const char* snapshot = TavinSim_Snapshot();
  const char* accounting = nullptr;
  // The loop steps past each match, so when it ends `accounting` holds the last occurrence.
  for (const char* at = std::strstr(snapshot, "\"accounting\""); at != nullptr;
       at = std::strstr(at + 1, "\"accounting\"")) {
    accounting = at;  // the last one: the top-level key comes last
  }
  Accounting a;
  // If any field is missing, ok becomes false, and the short-circuit leaves the fields after it at
  // 0.
  a.ok = accounting != nullptr && ReadField(accounting, "calls", &a.calls) &&
         ReadField(accounting, "outstandingRefs", &a.outstandingRefs) &&
         ReadField(accounting, "overReleases", &a.overReleases) &&
         ReadField(accounting, "callsOnReleased", &a.callsOnReleased) &&
         ReadField(accounting, "outstandingStrings", &a.outstandingStrings) &&
         ReadField(accounting, "comInitDepth", &a.comInitDepth);
  return a;
}

std::string Describe(const Accounting& a) {
  if (!a.ok) return "no readable accounting in the snapshot";
  return "outstandingRefs " + std::to_string(a.outstandingRefs) + ", outstandingStrings " +
         std::to_string(a.outstandingStrings) + ", comInitDepth " +
         std::to_string(a.comInitDepth) + ", overReleases " + std::to_string(a.overReleases) +
         ", callsOnReleased " + std::to_string(a.callsOnReleased);
}

}  // namespace tavinsupport
