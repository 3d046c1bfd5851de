/* The 34 accessors of the sound card as uniform calls, and the results each may give: shared by
 * the hosts that run on the simulated sound system (sim_session.c, wine_soak.c), where every
 * control is there and each result is checked against what the interface allows. These hosts
 * reach the exports through the library they loaded (on x86 by way of the stack probe), never
 * through the core, so they cannot take tests/support/accessor_table.h, which calls the core
 * and reads its record; the rules here are the ones of its Disallowed, for a host that cannot
 * see whether a device is open. */
#ifndef TAVIN_ACCESSORS_H
#define TAVIN_ACCESSORS_H

#define ACCESSOR_COUNT 34
#define UNTOUCHED_INT (-777)
#define UNTOUCHED_LEVEL (-12345.0)

enum AccessorKind {
  VOLUME_GET,
  VOLUME_SET,
  SWITCH_GET,
  SWITCH_SET,
  TONE_GET,      /* GetBass, GetTreble: 0 on success, else 1; the level is written on every path */
  TONE_SET,      /* SetBass, SetTreble: 0 on success, else 1 */
  MIDRANGE,      /* GetMidRange, SetMidRange: 1 on every path */
  EQ_RANGE,      /* the result is the status */
  BOOST_GET,
  BOOST_DETAILS,
  BOOST_SET,
};

struct Accessor {
  int ordinal;
  enum AccessorKind kind;
  int setter;
  int virtual_device;           /* never reports TAVIN_STATUS_NOT_OPEN */
  int failed_returns_argument;  /* volume setters: the percentage also on TAVIN_STATUS_FAILED */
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

/* NULL when result, status and outputs are a combination the interface allows for this
 * accessor and argument; else what is wrong. */
const char *accessor_disallowed(const struct Accessor *a, int argument, int result, int status,
                                const struct AccessorOutputs *out);

#endif
