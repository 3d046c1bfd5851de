/* The accessors of accessors.h. */
#include "accessors.h"

#include <stddef.h>

#include "host_exports.h"

/* ordinal, kind, setter, virtual device, failed write returns its argument, failed is no
 * control, plain argument */
const struct Accessor accessors[ACCESSOR_COUNT] = {
    {ORD_GetMasterVolume, VOLUME_GET, 0, 0, 0, 0, 0},
    {ORD_SetMasterVolume, VOLUME_SET, 1, 0, 1, 0, 50},
    {ORD_GetVirtualVolume, VOLUME_GET, 0, 1, 0, 0, 0},
    {ORD_SetVirtualVolume, VOLUME_SET, 1, 1, 1, 0, 50},
    {ORD_GetMicRecordVolume, VOLUME_GET, 0, 0, 0, 0, 0},
    {ORD_SetMicRecordVolume, VOLUME_SET, 1, 0, 1, 0, 50},
    {ORD_GetLineRecordVolume, VOLUME_GET, 0, 0, 0, 0, 0},
    {ORD_SetLineRecordVolume, VOLUME_SET, 1, 0, 1, 0, 50},
    {ORD_GetLinePlayBack, VOLUME_GET, 0, 0, 0, 0, 0},
    {ORD_SetLinePlayBack, VOLUME_SET, 1, 0, 0, 0, 50},
    {ORD_GetMicPlayBack, VOLUME_GET, 0, 0, 0, 0, 0},
    {ORD_SetMicPlayBack, VOLUME_SET, 1, 0, 0, 0, 50},
    {ORD_GetMasterMute, SWITCH_GET, 0, 0, 0, 0, 0},
    {ORD_SetMasterMute, SWITCH_SET, 1, 0, 0, 1, 1},
    {ORD_GetVirtualMute, SWITCH_GET, 0, 1, 0, 0, 0},
    {ORD_SetVirtualMute, SWITCH_SET, 1, 1, 0, 1, 1},
    {ORD_GetLinePlayBackMute, SWITCH_GET, 0, 0, 0, 0, 0},
    {ORD_SetLinePlayBackMute, SWITCH_SET, 1, 0, 0, 0, 1},
    {ORD_GetMicPlayBackMute, SWITCH_GET, 0, 0, 0, 0, 0},
    {ORD_SetMicPlayBackMute, SWITCH_SET, 1, 0, 0, 0, 1},
    {ORD_GetMicBoost, SWITCH_GET, 0, 0, 0, 0, 0},
    {ORD_SetMicBoost, SWITCH_SET, 1, 0, 0, 0, 1},
    {ORD_GetNoMonitor, SWITCH_GET, 0, 0, 0, 0, 0},
    {ORD_SetNoMonitor, SWITCH_SET, 1, 0, 0, 0, 1},
    {ORD_GetBass, TONE_GET, 0, 0, 0, 0, 0},
    {ORD_SetBass, TONE_SET, 1, 0, 0, 0, 3},
    {ORD_GetTreble, TONE_GET, 0, 0, 0, 0, 0},
    {ORD_SetTreble, TONE_SET, 1, 0, 0, 0, 3},
    {ORD_GetMidRange, MIDRANGE, 0, 0, 0, 0, 0},
    {ORD_SetMidRange, MIDRANGE, 1, 0, 0, 0, 3},
    {ORD_GetEQRange, EQ_RANGE, 0, 0, 0, 0, 0},
    {ORD_GetMicSliderBoost, BOOST_GET, 0, 0, 0, 0, 0},
    {ORD_GetMicSliderDetails, BOOST_DETAILS, 0, 0, 0, 0, 0},
    {ORD_SetMicSliderBoost, BOOST_SET, 1, 0, 0, 0, 20},
};

const struct Accessor *accessor_of(int ordinal) {
  for (int i = 0; i < ACCESSOR_COUNT; ++i) {
    if (accessors[i].ordinal == ordinal) return &accessors[i];
  }
  return NULL;
}

int accessor_call(const struct Accessor *a, int argument, double level, int *status,
                  struct AccessorOutputs *o) {
  const struct AccessorOutputs untouched = {UNTOUCHED_LEVEL,
                                            {UNTOUCHED_LEVEL, UNTOUCHED_LEVEL, UNTOUCHED_LEVEL},
                                            {UNTOUCHED_INT, UNTOUCHED_INT, UNTOUCHED_INT}};
  *o = untouched;
  switch (a->ordinal) {
    case ORD_GetMasterVolume: return CALL(GetMasterVolume, status);
    case ORD_SetMasterVolume: return CALL(SetMasterVolume, argument, status);
    case ORD_GetVirtualVolume: return CALL(GetVirtualVolume, status);
    case ORD_SetVirtualVolume: return CALL(SetVirtualVolume, argument, status);
    case ORD_GetMicRecordVolume: return CALL(GetMicRecordVolume, status);
    case ORD_SetMicRecordVolume: return CALL(SetMicRecordVolume, argument, status);
    case ORD_GetLineRecordVolume: return CALL(GetLineRecordVolume, status);
    case ORD_SetLineRecordVolume: return CALL(SetLineRecordVolume, argument, status);
    case ORD_GetLinePlayBack: return CALL(GetLinePlayBack, status);
    case ORD_SetLinePlayBack: return CALL(SetLinePlayBack, argument, status);
    case ORD_GetMicPlayBack: return CALL(GetMicPlayBack, status);
    case ORD_SetMicPlayBack: return CALL(SetMicPlayBack, argument, status);
    case ORD_GetMasterMute: return CALL(GetMasterMute, status);
    case ORD_SetMasterMute: return CALL(SetMasterMute, argument, status);
    case ORD_GetVirtualMute: return CALL(GetVirtualMute, status);
    case ORD_SetVirtualMute: return CALL(SetVirtualMute, argument, status);
    case ORD_GetLinePlayBackMute: return CALL(GetLinePlayBackMute, status);
    case ORD_SetLinePlayBackMute: return CALL(SetLinePlayBackMute, argument, status);
    case ORD_GetMicPlayBackMute: return CALL(GetMicPlayBackMute, status);
    case ORD_SetMicPlayBackMute: return CALL(SetMicPlayBackMute, argument, status);
    case ORD_GetMicBoost: return CALL(GetMicBoost, status);
    case ORD_SetMicBoost: return CALL(SetMicBoost, argument, status);
    case ORD_GetNoMonitor: return CALL(GetNoMonitor, status);
    case ORD_SetNoMonitor: return CALL(SetNoMonitor, argument, status);
    case ORD_GetBass: return CALL(GetBass, &o->level, status);
    case ORD_SetBass: return CALL(SetBass, level, status);
    case ORD_GetTreble: return CALL(GetTreble, &o->level, status);
    case ORD_SetTreble: return CALL(SetTreble, level, status);
    case ORD_GetMidRange: return CALL(GetMidRange, &o->level, status);
    case ORD_SetMidRange: return CALL(SetMidRange, level, status);
    case ORD_GetEQRange: {
      int code = CALL(GetEQRange, &o->range[0], &o->range[1], &o->range[2]);
      *status = code;
      return code;
    }
    case ORD_GetMicSliderBoost: return CALL(GetMicSliderBoost, status);
    case ORD_GetMicSliderDetails:
      return CALL(GetMicSliderDetails, status, &o->details[0], &o->details[1], &o->details[2]);
    case ORD_SetMicSliderBoost: return CALL(SetMicSliderBoost, argument, status);
    default: return -12345;
  }
}

const char *accessor_disallowed(const struct Accessor *a, int argument, int result, int s,
                                const struct AccessorOutputs *o) {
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
      if (result != (s == 0 ? 0 : 1)) return "the result does not follow the status";
      if (s != 0 && o->level != 0.0) return "a failed read leaves a level";
      break;
    case TONE_SET:
    case BOOST_SET:
      if (result != (s == 0 ? 0 : 1)) return "the result does not follow the status";
      break;
    case MIDRANGE:
      if (result != 1) return "a mid-range call returns other than 1";
      if (!a->setter && s != 0 && o->level != 0.0) return "a failed read leaves a level";
      break;
    case EQ_RANGE:
      if (s != 0 && (o->range[0] != 0.0 || o->range[1] != 0.0 || o->range[2] != 0.0)) {
        return "a failed read leaves a range";
      }
      break;
    case BOOST_DETAILS:
      if (result != (s == 0 ? 0 : 1)) return "the result does not follow the status";
      for (int i = 0; i < 3; ++i) {
        if ((s == 1 || s == 3) && o->details[i] != UNTOUCHED_INT) return "details written";
        if (s == 2 && o->details[i] != 0) return "details not cleared";
      }
      break;
  }
  return NULL;
}
