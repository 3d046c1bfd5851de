/* The export table and the probe's bookkeeping of host_exports.h. */
#include "host_exports.h"

#include <stdio.h>

/* Entry 0 is unused. */
struct Export exports[EXPORT_COUNT + 1] = {
#define TAVIN_EXPORT_ROW(name, ordinal, returns, shape, kind, slot, control) \
  [ordinal] = {#name, ordinal, TAVINSOUND_X86_BYTES_##shape, 0, 0, 0},
    TAVINSOUND_EXPORTS(TAVIN_EXPORT_ROW)
#undef TAVIN_EXPORT_ROW
};

/* probe_arm raises this on every call; on x86 the value before the increment picks the stack
   misalignment. */
uint32_t call_count;
int probe_result;

#if TAVIN_STDCALL_PROBE

void *volatile probe_entry = (void *)probe_thunk;

/* The stack the export is called on is moved by 0, 4, 8 and 12 bytes in turn. */
void probe_arm(int ordinal) {
  probe_target = exports[ordinal].address;
  probe_bytes = exports[ordinal].bytes;
  /* A call_count of 0, 1, 2, 3, 4 gives 0, 4, 8, 12, 0 bytes. */
  probe_misalign = (call_count++ % 4) * 4;
}

void probe_check(int ordinal) {
  static const char *const kState[7] = {"EBX", "ESI", "EDI", "EBP", "x87 control word",
                                        "x87 stack top", "MXCSR"};
  struct Export *e = &exports[ordinal];
  ++e->calls;
  int fault = 0;
  /* A __stdcall callee pops its own arguments, so the stack pointer on return must exceed the one
     at the call by exactly the decorated byte count. */
  if (probe_return_esp != probe_call_esp + e->bytes) {
    printf("       %s removed %d bytes of arguments, expected %u\n", e->name,
           (int)(probe_return_esp - probe_call_esp), e->bytes);
    fault = 1;
  }
  for (int i = 0; i < 7; ++i) {
    if (probe_before[i] != probe_after[i]) {
      printf("       %s changed %s: %08x -> %08x\n", e->name, kState[i], probe_before[i],
             probe_after[i]);
      fault = 1;
    }
  }
  /* A call adds at most one fault, however many registers or states it changed. */
  e->faults += fault;
}

#else

void *volatile probe_entry;

void probe_arm(int ordinal) {
  probe_entry = exports[ordinal].address;
  ++call_count;
}

void probe_check(int ordinal) { ++exports[ordinal].calls; }

#endif

/* CALL's comma expression yields this value, so CALL evaluates to the export's return value after
   the check has run. */
int probe_finish(int ordinal) {
  probe_check(ordinal);
  return probe_result;
}
