/* The process's private memory and handle count, as the soak (wine_soak.c) bounds their
 * growth. */
#ifndef TAVIN_PROCESS_FIGURES_H
#define TAVIN_PROCESS_FIGURES_H

#include <windows.h>

/* Private memory is PrivateUsage where the platform fills PROCESS_MEMORY_COUNTERS_EX, else
 * PagefileUsage, the same commit charge in the basic structure (Wine 8 fills only that one).
 * Handles are GetProcessHandleCount's, or where that answers 0 (a stub in Wine 8) this
 * process's entries in the system handle table. */
struct Figures {
  SIZE_T private_bytes;
  DWORD handles;
  const char *memory_source;
  const char *handle_source;
};

struct Figures take_figures(void);

#endif
