#include "topology/scans.h"

namespace tavin {
namespace {

// One monitor: the keywords that name its input, its level and mute slots, and where their
// settings are saved.
struct Monitor {
  const KeywordSet& keywords;
  Slot<IAudioVolumeLevel>& level;
  Slot<IAudioMute>& mute;
  float& savedLevel;
  BOOL& savedMute;
  // The line monitor counts as found only when its level can be read; the microphone monitor
  // ignores that read.
  bool levelReadDecides;
};

// Seeks each tone control that is still missing on one part of the tone chain. A tone whose
// setting cannot be read is kept all the same: it may answer later calls, and a restoring
// close writes back what was saved before (0 until a read succeeds).
void FindToneControls(IPart* part) {
  if (!card.bassControl && ActivateInto(part, card.bassControl)) {
    (void)card.bassControl->GetLevel(0, &card.savedBassLevel);
  }
  if (!card.trebleControl && ActivateInto(part, card.trebleControl)) {
    (void)card.trebleControl->GetLevel(0, &card.savedTrebleLevel);
  }
  if (!card.midrangeControl && ActivateInto(part, card.midrangeControl)) {
    (void)card.midrangeControl->GetLevel(0, &card.savedMidrangeLevel);
  }
}

// Walks up from the branch part, following the first incoming part at every step, to a part
// whose name matches the monitor's keywords and above which (from the branch part's inputs)
// a volume level is found. The level is the monitor's level; the branch part's own mute is
// its mute. Returns true when the monitor was found. The walk and the level finders it runs
// share one step bound.
bool SearchMonitor(IPart* branch, IPartsList* branchInputs, const Monitor& monitor) {
  WalkSteps steps;
  ComPtr<IPart> candidate;
  if (branchInputs->GetPart(0, candidate.Receive()) != S_OK) return false;
  for (;;) {
    if (!steps.Take()) return false;
    if (monitor.keywords.Matches(candidate.Get()) &&
        FindUpstreamVolumeLevel(branchInputs, monitor.level, steps) == 0) {
      break;
    }
    if (!StepUpstream(candidate)) return false;
  }
  candidate.Reset();

  const HRESULT read = monitor.level->GetLevel(0, &monitor.savedLevel);
  if (monitor.levelReadDecides && read != S_OK) return false;

  // A mute whose state cannot be read is kept, as a tone control is.
  if (ActivateInto(branch, monitor.mute)) (void)monitor.mute->GetMute(&monitor.savedMute);
  return true;
}

}  // namespace

int FindUpstreamVolumeLevel(IPartsList* start, Slot<IAudioVolumeLevel>& slot, WalkSteps& steps) {
  ComPtr<IPart> candidate;
  if (start->GetPart(0, candidate.Receive()) != S_OK) return 1;
  for (;;) {
    if (!steps.Take()) return 1;
    if (ActivateInto(candidate.Get(), slot)) return 0;
    if (!StepUpstream(candidate)) return 1;
  }
}

int ScanPlaybackTopology(const char* text, EDataFlow flow) {
  ScanEnding ending;
  // The playback scan is the one that needs the master's settings: without them it fails.
  ComPtr<IPart> peer =
      OpenEndpoint(text, flow, card.masterEndpointVolume, [](IAudioEndpointVolume* master) {
        return master->GetMasterVolumeLevel(&card.savedMasterLevel) == S_OK &&
               master->GetMute(&card.savedMasterMute) == S_OK;
      });
  if (!peer) return 1;
  ComPtr<IPartsList> list;
  const HRESULT listed = peer->EnumPartsIncoming(list.Receive());
  peer.Reset();
  if (listed != S_OK) return 1;

  // The tone chain: single parts upstream of the output, up to the junction part, the first
  // part not fed by exactly one part. For each tone the part nearest the output wins. A first
  // count that cannot be read leaves 0: no chain and no branches.
  UINT count = 0;
  (void)list->GetCount(&count);
  WalkSteps steps;
  while (count == 1) {
    if (!steps.Take()) return 1;  // no junction within the bound
    ComPtr<IPart> part;
    if (list->GetPart(0, part.Receive()) != S_OK) return 1;
    list.Reset();
    if (part->EnumPartsIncoming(list.Receive()) != S_OK) return 1;  // a chain with no junction
    FindToneControls(part.Get());
    count = 0;
    if (list->GetCount(&count) != S_OK || count == 0) return 1;
  }

  // The branches: the parts that feed the junction part. Each monitor is the first branch
  // whose upstream names it; one branch can serve both. Besides "line" and "mic", the keywords
  // catch the inputs that desktop codecs name by the colour of their jack: "gree" for the line
  // monitor ("Green Jack"), "pin" for the microphone monitor ("Pink Jack").
  const KeywordSet lineKeywords("line", "gree");
  const KeywordSet micKeywords("mic", "pin");
  const Monitor line{lineKeywords,           card.lineMonitorLevel,     card.lineMonitorMute,
                     card.savedLineMonitorLevel, card.savedLineMonitorMute, true};
  const Monitor mic{micKeywords,            card.micMonitorLevel,     card.micMonitorMute,
                    card.savedMicMonitorLevel, card.savedMicMonitorMute, false};
  bool lineFound = false;
  bool micFound = false;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IPart> branch;
    if (list->GetPart(i, branch.Receive()) != S_OK) return 1;
    ComPtr<IPartsList> inputs;
    if (branch->EnumPartsIncoming(inputs.Receive()) != S_OK) continue;  // nothing feeds it
    if (!lineFound) lineFound = SearchMonitor(branch.Get(), inputs.Get(), line);
    if (!micFound) micFound = SearchMonitor(branch.Get(), inputs.Get(), mic);
  }
  return 0;
}

}  // namespace tavin
