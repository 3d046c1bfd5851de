/* Calls an export through a __stdcall function pointer and proves the callee kept the
 * calling convention.
 *
 * The typed pointer handed to the compiler points at probe_thunk, not at the export. The thunk
 * copies the arguments to a fresh stack area (aligned to 16 bytes, then moved by 0, 4, 8 or
 * 12 bytes in turn, since a host promises no more than 4), calls the export from there, and
 * records the stack pointer before and after and the registers the callee must preserve
 * (EBX, ESI, EDI, EBP, the x87 control word and stack top, MXCSR). It then returns to the
 * caller as a __stdcall function of the expected argument size would, so a faulty export is
 * reported instead of corrupting the host's stack. */
#ifndef TAVIN_STDCALL_PROBE_H
#define TAVIN_STDCALL_PROBE_H

#include <stdint.h>

/* Set before a call through the thunk. */
extern void *volatile probe_target __asm__("probe_target");
extern volatile uint32_t probe_bytes __asm__("probe_bytes"); /* arguments, in bytes */
extern volatile uint32_t probe_misalign __asm__("probe_misalign");

/* Recorded by the thunk. */
extern volatile uint32_t probe_call_esp __asm__("probe_call_esp");
extern volatile uint32_t probe_return_esp __asm__("probe_return_esp");
/* EBX, ESI, EDI, EBP, x87 control word, x87 status word, MXCSR: before and after. */
extern volatile uint32_t probe_before[7] __asm__("probe_before");
extern volatile uint32_t probe_after[7] __asm__("probe_after");

/* Never called directly: cast to the export's pointer type. */
void __stdcall probe_thunk(void) __asm__("probe_thunk");

#endif
