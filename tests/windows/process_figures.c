/* The figures of process_figures.h. */
#include "process_figures.h"

#include <stdlib.h>
#include <string.h>
#include <psapi.h>
#include <winternl.h>

/* An entry of NtQuerySystemInformation's SystemHandleInformation (class 16). */
struct HandleEntry {
  /* The loop indexes entries by this struct's size, so its fields must match the returned entries
     exactly, or every entry after the first is misread. */
  ULONG process_id;
  UCHAR object_type;
  UCHAR flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};
struct HandleTable {
  ULONG count;
  struct HandleEntry entries[1];
};

static DWORD handles_in_system_table(void) {
  /* Starts at 64 KiB and doubles after each length mismatch, for at most 8 tries (the last is 8
     MiB). A failed allocation, any other failure status or running out of tries all yield 0. */
  ULONG size = 1 << 16;
  for (int tries = 0; tries < 8; ++tries, size *= 2) {
    struct HandleTable *table = malloc(size);
    if (table == NULL) return 0;
    ULONG needed = 0;
    NTSTATUS status = NtQuerySystemInformation((SYSTEM_INFORMATION_CLASS)16, table, size, &needed);
    if (status == (NTSTATUS)0xC0000004L) { /* STATUS_INFO_LENGTH_MISMATCH */
      free(table);
      continue;
    }
    DWORD mine = 0;
    if (status == 0) {
      for (ULONG i = 0; i < table->count; ++i) {
        if (table->entries[i].process_id == GetCurrentProcessId()) ++mine;
      }
    }
    free(table);
    return mine;
  }
  return 0;
}

struct Figures take_figures(void) {
  struct Figures f = {0, 0, "PrivateUsage", "GetProcessHandleCount"};
  PROCESS_MEMORY_COUNTERS_EX counters;
  memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS *)&counters,
                           sizeof counters)) {
    f.private_bytes = counters.PrivateUsage;
    /* If the structure came back shorter than the extended one, or PrivateUsage is 0,
       PagefileUsage is used and named as the source. */
    if (counters.cb < sizeof counters || f.private_bytes == 0) {
      f.private_bytes = counters.PagefileUsage;
      f.memory_source = "PagefileUsage";
    }
  }
  /* A failed call and a count of 0 both fall back to the table. If that fails too, the count is 0
     while the source still names the table. */
  if (!GetProcessHandleCount(GetCurrentProcess(), &f.handles) || f.handles == 0) {
    f.handles = handles_in_system_table();
    f.handle_source = "the system handle table";
  }
  return f;
}
