// The range each volume control reports, read again on every call. The query is never
// examined: the accessor's status is that of the level it reads or writes next, and a failed
// query leaves minimum and maximum at 0 for that step.
#pragma once

#include "platform/platform.h"

namespace tavin {

struct LevelRange {
  float minimum = 0;
  float maximum = 0;
};

inline LevelRange EndpointRange(IAudioEndpointVolume* volume) {
  LevelRange range;
  float increment = 0;
  (void)volume->GetVolumeRange(&range.minimum, &range.maximum, &increment);
  return range;
}

// Channel 0's range stands for every channel of a part's level.
inline LevelRange PartRange(IPerChannelDbLevel* level) {
  LevelRange range;
  float step = 0;
  (void)level->GetLevelRange(0, &range.minimum, &range.maximum, &step);
  return range;
}

}  // namespace tavin
