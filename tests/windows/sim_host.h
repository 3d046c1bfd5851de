/* What a test host on the simulated sound system needs, on Linux and on Windows alike: loading
 * the libraries, the simulator's C interface, and its accounting (sim_session.c,
 * wine_soak.c). */
#ifndef TAVIN_SIM_HOST_H
#define TAVIN_SIM_HOST_H

/* A library loaded by path (dlopen, LoadLibrary), or NULL; a function of it by name, or NULL. */
void *module_open(const char *path);
void *module_symbol(void *module, const char *name);

/* The simulator's C interface (include/tavinsim.h), found in its library by sim_load. */
struct Simulator {
  int (*Load)(const char *card_json);
  int (*LoadFile)(const char *path);
  void (*LoadDefault)(void);
  const char *(*Snapshot)(void);
  const char *(*LastError)(void);
  void (*FailNthCall)(unsigned n, int hresult);
  int (*SetEndpointState)(const char *endpoint_id, const char *state);
  int (*RemoveAdapter)(const char *adapter_id);
};
extern struct Simulator sim;

/* Loads the simulator's library: `path`, or on Windows, where path is NULL, the DLL registered
 * as the device enumerator's server, which is the one the COM runtime loads, so that the host
 * drives the very system TavinSound runs on. 1 when every function is found; else 0, and a
 * line saying why is printed. */
int sim_load(const char *path);

/* A figure of the snapshot's "accounting": 1 with its value, 0 when it is null (the platform
 * does not let the simulator observe it), -1 when it is missing. */
int sim_accounting(const char *name, long long *value);

/* After a host closed everything: NULL when no reference or string is outstanding, nothing was
 * released twice, no call went through a released object and COM initialisation is undone
 * (the last two figures may be null on Windows, where only the system sees them); else a line
 * saying what is not so. */
const char *sim_unbalanced(void);

#endif
