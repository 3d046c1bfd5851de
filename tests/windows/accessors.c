/* The accessors of accessors.h. */
#include "accessors.h"

#include <stddef.h>

#include "accessor_calls.h"
#include "host_exports.h"

/* Whether each slot of the slot table (tavinsound_tables.h) holds an endpoint volume, by the
 * interface it holds (a slot of another interface fails to compile until it is named here). */
enum {
  /* Each value is looked up by pasting the slot's interface name after HOLDS_ENDPOINT_VOLUME_, so
     only slots holding IAudioEndpointVolume get 1. */
  HOLDS_ENDPOINT_VOLUME_IAudioEndpointVolume = 1,
  HOLDS_ENDPOINT_VOLUME_IAudioVolumeLevel = 0,
  HOLDS_ENDPOINT_VOLUME_IAudioMute = 0,
  HOLDS_ENDPOINT_VOLUME_BoostSwitch = 0,
  HOLDS_ENDPOINT_VOLUME_IAudioAutoGainControl = 0,
  HOLDS_ENDPOINT_VOLUME_IAudioBass = 0,
  HOLDS_ENDPOINT_VOLUME_IAudioTreble = 0,
  HOLDS_ENDPOINT_VOLUME_IAudioMidrange = 0,
};
enum {
/* One ENDPOINT_VOLUME_<slot> flag per slot, sound-card slots first and then virtual-device slots,
   the same list that builds AccessorSlot. */
#define TAVIN_SLOT(slot, Interface, control) \
  ENDPOINT_VOLUME_##slot = HOLDS_ENDPOINT_VOLUME_##Interface,
  TAVINSOUND_SOUND_CARD_SLOTS(TAVIN_SLOT) TAVINSOUND_VIRTUAL_DEVICE_SLOTS(TAVIN_SLOT)
#undef TAVIN_SLOT
};

/* Each row of the table with what follows from its family and slot: an endpoint volume's
 * setters give the percentage back on failure too, and its mute setter reports a failure as a
 * missing control. */
#define TAVIN_ACCESSOR_ROW(name, ordinal, returns, shape, kind, slot, control)                 \
  {ordinal,                                                                                  \
   kind,                                                                                     \
   SLOT_##slot,                                                                              \
   kind == VOLUME_SET || kind == SWITCH_SET || kind == TONE_SET || kind == MIDRANGE_SET ||   \
       kind == BOOST_SET,                                                                    \
   kind == TONE_SET || kind == MIDRANGE_SET,                                                 \
   ENDPOINT_VOLUME_##slot,                                                                   \
   SLOT_##slot == SLOT_virtualEndpointVolume,                                                \
   kind == VOLUME_SET && ENDPOINT_VOLUME_##slot,                                             \
   kind == SWITCH_SET && ENDPOINT_VOLUME_##slot,                                             \
   kind == VOLUME_SET   ? 50                                                                 \
   : kind == SWITCH_SET ? 1                                                                  \
   : kind == BOOST_SET  ? 20                                                                 \
   : kind == TONE_SET || kind == MIDRANGE_SET ? 3 : 0},
/* One row per accessor in TAVINSOUND_ACCESSORS order, so an index into this array is not its
   ordinal. The plain argument is 50 for a volume setter, 1 for a switch, 20 for a boost, 3 for a
   tone or mid-range setter, and 0 for every getter. */
const struct Accessor accessors[ACCESSOR_COUNT] = {TAVINSOUND_ACCESSORS(TAVIN_ACCESSOR_ROW)};
#undef TAVIN_ACCESSOR_ROW

/* Linear search, since rows are not indexed by ordinal; an ordinal absent from the table gives
   NULL. */
const struct Accessor *accessor_of(int ordinal) {
  for (int i = 0; i < ACCESSOR_COUNT; ++i) {
    if (accessors[i].ordinal == ordinal) return &accessors[i];
  }
  return NULL;
}

int accessor_call(const struct Accessor *a, int argument, double level, int *status,
                  struct AccessorOutputs *o) {
  /* The sentinels go in before the call so that accessor_disallowed can tell an output the export
     never wrote (still UNTOUCHED_*) from one it set to 0. */
  const struct AccessorOutputs untouched = {UNTOUCHED_LEVEL,
                                            {UNTOUCHED_LEVEL, UNTOUCHED_LEVEL, UNTOUCHED_LEVEL},
                                            {UNTOUCHED_INT, UNTOUCHED_INT, UNTOUCHED_INT}};
  *o = untouched;
  /* Each case expands the accessor's call row for its shape. An ordinal that no row names returns
     -12345. */
  switch (a->ordinal) {
#define TAVIN_ACCESSOR_CASE(name, ordinal, returns, shape, kind, slot, control) \
  case ORD_##name: return TAVIN_CALL_ROW(CALL, name, shape, argument, level, status, *o);
    TAVINSOUND_ACCESSORS(TAVIN_ACCESSOR_CASE)
#undef TAVIN_ACCESSOR_CASE
    default: return -12345;
  }
}

/* Tone, mid-range and boost accessors give 1 when they stop early, GetEQRange gives the status
   itself, and every other family gives 0. For example, a volume getter gives 0 percent. */
int accessor_result_without_control(const struct Accessor *a, int status) {
  switch (a->kind) {
    case TONE_GET:
    case TONE_SET:
    case MIDRANGE_GET:
    case MIDRANGE_SET:
    case BOOST_DETAILS:
    case BOOST_SET: return 1;
    case EQ_RANGE: return status;
    default: return 0;
  }
}

const char *accessor_disallowed(const struct Accessor *a, int argument, int result, int s,
                                const struct AccessorOutputs *o) {
  /* Status rules come first. GetEQRange allows 0, 1 or 3. A virtual-device accessor allows 0 or 1,
     or 2 unless a failure counts as no control, so never 3. Any other accessor allows 0 to 3, but
     not 2 when a failure counts as no control. */
  if (a->kind == EQ_RANGE) {
    if (s != 0 && s != 1 && s != 3) return "GetEQRange's result is not 0, 1 or 3";
  } else if (a->virtual_device) {
    if (!(s == 0 || s == 1 || (s == 2 && !a->failed_is_no_control))) return "status not allowed";
  } else if (s < 0 || s > 3 || (s == 2 && a->failed_is_no_control)) {
    return "status not allowed";
  }
  switch (a->kind) {
    case VOLUME_GET:
      if (s != 0 && result != 0) return "a failed read returns a percentage";
      if (s == 0 && result < 0) return "a negative percentage";
      break;
    case VOLUME_SET:
      if (s == 0 && result != argument) return "a write does not return its percentage";
      if ((s == 1 || s == 3) && result != 0) return "a write without a control returns non-zero";
      /* For example, an endpoint-volume setter called with 50 must return 50 on status 2, while a
         part-control volume setter must return 0. */
      if (s == 2 && result != (a->failed_returns_argument ? argument : 0)) {
        return "a failed write returns the wrong value";
      }
      break;
    case SWITCH_GET:
    case BOOST_GET:
      if (s != 0 && result != 0) return "a failed read returns non-zero";
      break;
    case SWITCH_SET:
      if (result != 0) return "a switch write returns non-zero";
      break;
    case TONE_GET:
      /* The level must be written on every path, so a failed read that leaves the UNTOUCHED_LEVEL
         sentinel is rejected as surely as one that leaves a real level. */
      if (result != (s == 0 ? 0 : 1)) return "the result does not follow the status";
      if (s != 0 && o->level != 0.0) return "a failed read leaves a level";
      break;
    case TONE_SET:
    case BOOST_SET:
      if (result != (s == 0 ? 0 : 1)) return "the result does not follow the status";
      break;
    case MIDRANGE_GET:
    case MIDRANGE_SET:
      if (result != 1) return "a mid-range call returns other than 1";
      /* Only the mid-range getter writes a level, so the setter is checked by its result alone. */
      if (!a->setter && s != 0 && o->level != 0.0) return "a failed read leaves a level";
      break;
    case EQ_RANGE:
      if (s != 0 && (o->range[0] != 0.0 || o->range[1] != 0.0 || o->range[2] != 0.0)) {
        return "a failed read leaves a range";
      }
      break;
    case BOOST_DETAILS:
      if (result != (s == 0 ? 0 : 1)) return "the result does not follow the status";
      /* On statuses 1 and 3 the details must keep their sentinels, meaning the export never wrote
         them. On status 2 all three must be cleared to 0. */
      for (int i = 0; i < 3; ++i) {
        if ((s == 1 || s == 3) && o->details[i] != UNTOUCHED_INT) return "details written";
        if (s == 2 && o->details[i] != 0) return "details not cleared";
      }
      break;
  }
  return NULL;
}
