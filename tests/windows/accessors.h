/* The accessors of the sound card as uniform calls, made from the table of the exports, and the
 * results each may give: shared by the hosts of tests/windows (wine_host.c, sim_session.c,
 * wine_soak.c). These hosts reach the exports through the library they loaded (on x86 by way
 * of the stack probe), never through the core, so they cannot take
 * tests/support/accessor_table.h, which calls the core and reads its record; the rules here are
 * the ones of its Disallowed, for a host that cannot see whether a device is open. The calls
 * themselves are tests/support/accessor_calls.h's, which both tables share. */
#ifndef TAVIN_ACCESSORS_H
#define TAVIN_ACCESSORS_H

#include <tavinsound_tables.h>

#define UNTOUCHED_INT (-777)
#define UNTOUCHED_LEVEL (-12345.0)

/* The families of accessors, named as in the table of the exports. */
enum AccessorKind {
  VOLUME_GET,
  VOLUME_SET,
  SWITCH_GET,
  SWITCH_SET,
  TONE_GET,      /* GetBass, GetTreble: 0 on success, else 1; the level is written on every path */
  TONE_SET,      /* SetBass, SetTreble: 0 on success, else 1 */
  MIDRANGE_GET,  /* GetMidRange: 1 on every path */
  MIDRANGE_SET,  /* SetMidRange: 1 on every path */
  EQ_RANGE,      /* the result is the status */
  BOOST_GET,
  BOOST_DETAILS,
  BOOST_SET,
};

/* The slots of the slot table (tavinsound_tables.h): SLOT_masterEndpointVolume, ... */
enum AccessorSlot {
#define TAVIN_SLOT(slot, Interface, control) SLOT_##slot,
  TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_SLOT) TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVIN_SLOT)
#undef TAVIN_SLOT
};

enum {
#define TAVIN_ONE(name, ordinal, returns, shape, kind, slot, control) +1
  ACCESSOR_COUNT = 0 TAVINSOUND_ACCESSORS(TAVIN_ONE)
#undef TAVIN_ONE
};

struct Accessor {
  int ordinal;
  enum AccessorKind kind;
  enum AccessorSlot slot;       /* the slot it reads */
  int setter;                   /* takes a value: `argument` or a level in dB */
  int takes_level;              /* the value is a level in dB (tone setters) */
  int endpoint_volume;          /* its slot holds an endpoint volume, not a part's control */
  int virtual_device;           /* never reports TAVIN_STATUS_NOT_OPEN */
  int failed_returns_argument;  /* endpoint volume setters: the percentage on TAVIN_STATUS_FAILED */
  int failed_is_no_control;     /* SetMasterMute, SetVirtualMute */
  int argument;                 /* a plain one: percent, state, whole dB */
};

extern const struct Accessor accessors[ACCESSOR_COUNT];

/* The accessor of an export's ordinal, or NULL. */
const struct Accessor *accessor_of(int ordinal);

/* The outputs besides the status; accessor_call fills them with sentinels first. */
struct AccessorOutputs {
  double level;
  double range[3];
  int details[3];
};

/* One call through host_exports.h's CALL. A setter is given `argument`, a tone setter `level`
 * (in dB). GetEQRange's result is copied into *status too, so that every row reads alike. */
int accessor_call(const struct Accessor *a, int argument, double level, int *status,
                  struct AccessorOutputs *out);

/* The result of an accessor that stops before the platform (no device open, no control) with
 * this status. */
int accessor_result_without_control(const struct Accessor *a, int status);

/* NULL when result, status and outputs are a combination the interface allows for this
 * accessor and argument; else what is wrong. */
const char *accessor_disallowed(const struct Accessor *a, int argument, int result, int status,
                                const struct AccessorOutputs *out);

#endif
