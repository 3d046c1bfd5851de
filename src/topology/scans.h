// The three scans that open a device: each finds the endpoint by `text`, activates it, walks
// its adapter's topology, stores the controls it recognises in the record and saves their
// settings. Each returns 0 when its walk completed and 1 on failure; controls stored before a
// failure stay stored. Every scan releases card.foundDeviceId at its end.
#pragma once

#include <tavin_com.h>

#include "platform/platform.h"
#include "state/sound_card_state.h"
#include "topology/walk.h"

namespace tavin {

// The master volume and mute, the tone controls on the chain of single parts that feeds the
// output, and the line and microphone monitors among the inputs of the junction part.
int ScanPlaybackTopology(const char* text, EDataFlow flow);

// The recording volume and, below the first connector named with "mic" that has one, the
// boost switch (automatic gain control or loudness) or else the boost level.
int ScanMicTopology(const char* text, EDataFlow flow);

// The recording volume and the automatic gain control on the second part below each
// connector named with "line" (the last one found wins).
int ScanLineTopology(const char* text, EDataFlow flow);

// Walks upstream from part 0 of `start` (the caller keeps it), following part 0 of each
// incoming list, to the first part with a volume level, and stores that control in `slot`.
// Returns 0 when one was stored, 1 when none was found within `steps`.
int FindUpstreamVolumeLevel(IPartsList* start, Slot<IAudioVolumeLevel>& slot, WalkSteps& steps);

// Walk downstream from `start` (the caller keeps it), testing every part of each list in
// index order and going on below the last part of each list, to the first part whose name
// holds a boost keyword and that has the control. 0 when one was stored, 1 when none.
int FindBoostSwitch(IPartsList* start, BoostSwitch& slot);
int FindBoostLevel(IPartsList* start, Slot<IAudioVolumeLevel>& slot);

}  // namespace tavin
