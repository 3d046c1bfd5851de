/* The thunk of stdcall_probe.h (i386, AT&T syntax). Single-threaded: one call at a time. */
#include "stdcall_probe.h"

void *volatile probe_target;
volatile uint32_t probe_bytes;
volatile uint32_t probe_misalign;
volatile uint32_t probe_call_esp;
volatile uint32_t probe_return_esp;
volatile uint32_t probe_before[7];
volatile uint32_t probe_after[7];

/* Where the caller's return address and first argument are kept during the call. */
static volatile uint32_t probe_return_address __asm__("probe_return_address") __attribute__((used));
static volatile uint32_t probe_args __asm__("probe_args") __attribute__((used));

#define SAVE_STATE(where)                  \
  "    movl   %ebx, " where "\n"           \
  "    movl   %esi, " where "+4\n"         \
  "    movl   %edi, " where "+8\n"         \
  "    movl   %ebp, " where "+12\n"        \
  "    movl   $0, " where "+16\n"          \
  "    fnstcw " where "+16\n"              \
  "    movl   $0, " where "+20\n"          \
  "    fnstsw " where "+20\n"              \
  "    andl   $0x3800, " where "+20\n"     \
  "    stmxcsr " where "+24\n"                \
  "    andl   $0xffc0, " where "+24\n"

__asm__(
    "    .text\n"
    "    .globl probe_thunk\n"
    "    .p2align 4\n"
    "probe_thunk:\n"
    "    popl   probe_return_address\n"
    "    movl   %esp, probe_args\n"
    SAVE_STATE("probe_before")
    /* A fresh area well below the arguments: 16-byte aligned, then misaligned on purpose. */
    "    movl   %esp, %edx\n"
    "    subl   $512, %edx\n"
    "    andl   $-16, %edx\n"
    "    addl   probe_misalign, %edx\n"
    "    subl   probe_bytes, %edx\n"
    "    movl   probe_bytes, %ecx\n"
    "1:  testl  %ecx, %ecx\n"
    "    jz     2f\n"
    "    subl   $4, %ecx\n"
    "    movl   probe_args, %eax\n"
    "    movl   (%eax,%ecx), %eax\n"
    "    movl   %eax, (%edx,%ecx)\n"
    "    jmp    1b\n"
    "2:  movl   %edx, %esp\n"
    "    movl   %edx, probe_call_esp\n"
    "    call   *probe_target\n"
    "    movl   %esp, probe_return_esp\n"
    SAVE_STATE("probe_after")
    /* Back on the caller's stack, arguments removed as a stdcall callee would. The stores
     * above leave EAX and EDX (the result) untouched. */
    "    movl   probe_args, %esp\n"
    "    addl   probe_bytes, %esp\n"
    "    pushl  probe_return_address\n"
    "    ret\n");
