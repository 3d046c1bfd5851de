/* The host support of sim_host.h. */
#include "sim_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>

/* The module handle is the HMODULE from LoadLibraryA, cast to void * so that both platforms share
   one interface; a failed load yields NULL, which sim_load reports. */
void *module_open(const char *path) { return (void *)LoadLibraryA(path); }
void *module_symbol(void *module, const char *name) {
  return (void *)GetProcAddress((HMODULE)module, name);
}

/* The default value of the class's InprocServer32 key, as the COM runtime reads it. */
static int registered_server(char *path, DWORD size) {
  /* Read under HKEY_CLASSES_ROOT, the merged view of machine and user classes, so the path matches
     what the COM runtime resolves; RRF_RT_REG_SZ accepts only a plain string, and size, in bytes,
     bounds the write into path. */
  static const char kKey[] = "CLSID\\{BCDE0395-E52F-467C-8E3D-C4579291692E}\\InprocServer32";
  return RegGetValueA(HKEY_CLASSES_ROOT, kKey, NULL, RRF_RT_REG_SZ, NULL, path, &size) ==
         ERROR_SUCCESS;
}
#else
#include <dlfcn.h>

void *module_open(const char *path) {
  /* RTLD_NOW resolves every symbol at load time, so a library with unresolved imports fails here,
     with dlerror's reason printed, rather than at a later call; RTLD_LOCAL keeps its symbols out
     of later lookups. */
  void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == NULL) printf("       %s\n", dlerror());
  return module;
}
void *module_symbol(void *module, const char *name) { return dlsym(module, name); }
#endif

struct Simulator sim;

int sim_load(const char *path) {
#if defined(_WIN32)
  /* Twice MAX_PATH, so a registered path longer than MAX_PATH still fits; path may point into this
     buffer, so it must outlive every use of path below. */
  char server[MAX_PATH * 2];
  if (path == NULL) {
    if (!registered_server(server, sizeof server)) {
      printf("FAIL - no server is registered for the device enumerator's class\n");
      return 0;
    }
    path = server;
  }
#endif
  /* On Linux a NULL path is not looked up anywhere; it fails here and is printed as "(no path
     given)". */
  void *module = path != NULL ? module_open(path) : NULL;
  if (module == NULL) {
    printf("FAIL - cannot load the simulator %s\n", path != NULL ? path : "(no path given)");
    return 0;
  }
  sim.Load = (int (*)(const char *))module_symbol(module, "TavinSim_Load");
  sim.LoadFile = (int (*)(const char *))module_symbol(module, "TavinSim_LoadFile");
  sim.LoadDefault = (void (*)(void))module_symbol(module, "TavinSim_LoadDefault");
  sim.Snapshot = (const char *(*)(void))module_symbol(module, "TavinSim_Snapshot");
  sim.LastError = (const char *(*)(void))module_symbol(module, "TavinSim_LastError");
  sim.FailNthCall = (void (*)(unsigned, int))module_symbol(module, "TavinSim_FailNthCall");
  sim.SetEndpointState =
      (int (*)(const char *, const char *))module_symbol(module, "TavinSim_SetEndpointState");
  sim.RemoveAdapter = (int (*)(const char *))module_symbol(module, "TavinSim_RemoveAdapter");
  /* All eight entry points must resolve; on failure sim is left partly filled, so callers must not
     use it after a 0. */
  if (!sim.Load || !sim.LoadFile || !sim.LoadDefault || !sim.Snapshot || !sim.LastError ||
      !sim.FailNthCall || !sim.SetEndpointState || !sim.RemoveAdapter) {
    printf("FAIL - %s lacks the simulator's C interface\n", path);
    return 0;
  }
  return 1;
}

/* A plain text search rather than a JSON parser: it finds "accounting", then the first "name":
   after it. For example, with snapshot {"accounting": {"outstandingRefs": 2}} and name
   outstandingRefs, the key is "outstandingRefs":, the space is skipped, strtoll reads 2, and the
   result is 1. A null figure leaves *value as it was. */
int sim_accounting(const char *name, long long *value) {
  const char *accounting = strstr(sim.Snapshot(), "\"accounting\"");
  if (accounting == NULL) return -1;
  char key[64];
  snprintf(key, sizeof key, "\"%s\":", name);
  const char *at = strstr(accounting, key);
  if (at == NULL) return -1;
  at += strlen(key);
  while (*at == ' ') ++at;
  if (strncmp(at, "null", 4) == 0) return 0;
  *value = strtoll(at, NULL, 10);
  return 1;
}

const char *sim_unbalanced(void) {
  static const char *const kFigures[] = {"outstandingRefs", "overReleases", "callsOnReleased",
                                         "outstandingStrings", "comInitDepth"};
  /* Static, so the returned line stays valid after the function returns; each call overwrites it. */
  static char why[160];
  for (int i = 0; i < 5; ++i) {
    long long value = 0;
    const int found = sim_accounting(kFigures[i], &value);
#if defined(_WIN32)
    /* Indices 3 and 4, outstandingStrings and comInitDepth, may be null on Windows; the first
       three must always be present. */
    const int may_be_null = i >= 3;
#else
    const int may_be_null = 0;
#endif
    /* A figure found at 0, or null where that is allowed, passes; the first nonzero, missing or
       disallowed null figure ends the loop. For example, a null overReleases on Windows gives
       "accounting.overReleases is null 0, expected 0". */
    if (found == 1 ? value == 0 : found == 0 && may_be_null) continue;
    snprintf(why, sizeof why, "accounting.%s is %s%lld, expected 0", kFigures[i],
             found == 1 ? "" : found == 0 ? "null " : "missing ", value);
    return why;
  }
  return NULL;
}
