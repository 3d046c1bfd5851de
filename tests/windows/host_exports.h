/* The exports as a Windows test host sees them: names, ordinals and argument sizes (from the
 * table of the exports), and the CALL macros that call an export through its pointer type from
 * the public header. Shared by the hosts that load the DLL themselves.
 *
 * A host fills exports[ordinal].address (GetProcAddress) before its first call; every call
 * then counts in exports[ordinal].calls. On x86 the call goes by way of the stack probe of
 * stdcall_probe.h, and one that breaks the __stdcall convention is reported on its own line
 * and counted in exports[ordinal].faults. x64 has one calling convention, which the compiler
 * keeps on both sides: there the call is made directly and faults stays 0. */
#ifndef TAVIN_HOST_EXPORTS_H
#define TAVIN_HOST_EXPORTS_H

#include <stdint.h>

#include <tavinsound.h>
#include <tavinsound_tables.h>

#if defined(__i386__)
#include "stdcall_probe.h"
#define TAVIN_STDCALL_PROBE 1
#else
#define TAVIN_STDCALL_PROBE 0
#endif

/* ORD_<name>, each export's ordinal, and EXPORT_COUNT, the number of exports, from the table
 * of the exports. */
enum {
#define TAVIN_ORDINAL(name, ordinal, returns, shape, kind, slot, control) ORD_##name = ordinal,
  TAVINSOUND_EXPORTS(TAVIN_ORDINAL)
#undef TAVIN_ORDINAL
#define TAVIN_ONE(name, ordinal, returns, shape, kind, slot, control) +1
  EXPORT_COUNT = 0 TAVINSOUND_EXPORTS(TAVIN_ONE)
#undef TAVIN_ONE
};

struct Export {
  const char *name;
  int ordinal;
  uint32_t bytes; /* of arguments on x86 (the __stdcall decoration) */
  void *address;
  int calls;
  int faults; /* calls that broke the convention */
};

/* Indexed by ordinal; entry 0 is unused. */
extern struct Export exports[EXPORT_COUNT + 1];
/* Calls made through the probe so far. */
extern uint32_t call_count;

void probe_arm(int ordinal);
void probe_check(int ordinal);
int probe_finish(int ordinal);

/* Calls an export through its pointer type from the public header (on x86 the probe's thunk,
 * on x64 the export itself). The address is read from a volatile object, so the compiler
 * knows nothing of the callee but the pointer type: the call is made exactly as a host makes
 * it. */
extern void *volatile probe_entry;
extern int probe_result;
#define CALL(name, ...)                                                                \
  (probe_arm(ORD_##name), probe_result = ((__typeof__(&name))probe_entry)(__VA_ARGS__), \
   probe_finish(ORD_##name))
#define CALL_VOID(name, ...)                                               \
  (probe_arm(ORD_##name), ((__typeof__(&name))probe_entry)(__VA_ARGS__), \
   probe_check(ORD_##name))

#endif
