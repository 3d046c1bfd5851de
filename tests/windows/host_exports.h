/* The 44 exports as a Windows test host sees them: names, ordinals and argument sizes, and the
 * CALL macros that call an export through its pointer type from the public header. Shared by
 * wine_host.c and wine_soak.c.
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

#if defined(__i386__)
#include "stdcall_probe.h"
#define TAVIN_STDCALL_PROBE 1
#else
#define TAVIN_STDCALL_PROBE 0
#endif

/* name, ordinal, bytes of arguments on x86 (the stdcall decoration) */
#define TAVIN_EXPORTS(X)            \
  X(GetMasterVolume, 1, 4)          \
  X(SetMasterVolume, 2, 8)          \
  X(GetMasterMute, 3, 4)            \
  X(SetMasterMute, 4, 8)            \
  X(OpenSoundCard, 5, 12)           \
  X(CloseSoundCard, 6, 4)           \
  X(SetLinePlayBack, 7, 8)          \
  X(SetLinePlayBackMute, 8, 8)      \
  X(GetLinePlayBackMute, 9, 4)      \
  X(SetMicPlayBack, 10, 8)          \
  X(SetMicPlayBackMute, 11, 8)      \
  X(GetMicPlayBackMute, 12, 4)      \
  X(SetMicBoost, 13, 8)             \
  X(GetMicBoost, 14, 4)             \
  X(GetNoMonitor, 15, 4)            \
  X(SetNoMonitor, 16, 8)            \
  X(GetLinePlayBack, 17, 4)         \
  X(GetMicPlayBack, 18, 4)          \
  X(GetEQRange, 19, 12)             \
  X(SetBass, 20, 12)                \
  X(GetBass, 21, 8)                 \
  X(SetTreble, 22, 12)              \
  X(GetTreble, 23, 8)               \
  X(SetMidRange, 24, 12)            \
  X(GetMidRange, 25, 8)             \
  X(GetMicRecordVolume, 26, 4)      \
  X(SetMicRecordVolume, 27, 8)      \
  X(GetLineRecordVolume, 28, 4)     \
  X(SetLineRecordVolume, 29, 8)     \
  X(OpenDefaultDevices, 30, 0)      \
  X(GetDeviceNames, 31, 12)         \
  X(GetNumberPlayDevices, 32, 4)    \
  X(GetNumberRecordDevices, 33, 4)  \
  X(GetPlayBackDevice, 34, 12)      \
  X(GetRecordDevice, 35, 12)        \
  X(OpenVirtual_1, 36, 4)           \
  X(CloseVirtual_1, 37, 0)          \
  X(GetVirtualVolume, 38, 4)        \
  X(SetVirtualVolume, 39, 8)        \
  X(SetVirtualMute, 40, 8)          \
  X(GetVirtualMute, 41, 4)          \
  X(GetMicSliderBoost, 42, 4)       \
  X(GetMicSliderDetails, 43, 16)    \
  X(SetMicSliderBoost, 44, 8)

#define EXPORT_COUNT 44

enum {
#define X(name, ordinal, bytes) ORD_##name = ordinal,
  TAVIN_EXPORTS(X)
#undef X
};

struct Export {
  const char *name;
  int ordinal;
  uint32_t bytes;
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
