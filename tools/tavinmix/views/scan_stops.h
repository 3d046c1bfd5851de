// Where each scan stopped, in a card author's words, read from its calls (scan_record.h): the
// playback scan's tone chain and monitors, the microphone scan's boost walk, the line scan's
// switch. Each function gives the lines that say it.
#pragma once

#include <string>
#include <vector>

#include "mixer/controls.h"
#include "views/scan_record.h"

namespace tavinmix::scanread {

// The tone chain as the playback scan walked it: the output connector first, then each part it
// went up to; the junction is the part whose incoming list it read past the first entry.
struct ToneChain {
  std::vector<std::string> nodes;  // each once, in the order walked
  std::string junction;            // "" when the walk found none
  std::string loopsTo;             // the part the walk came back to, where the links loop
};


ToneChain ReadToneChain(const ScanRead& scan);
// Where the tone chain stopped short of a junction, or "" when it reached one.
std::string PlaybackStop(const ScanRead& scan, const ToneChain& chain);
// Why the tone chain holds no `control` (bass, treble or mid-range).
std::string ToneLine(const ScanRead& scan, const ToneChain& chain, Control control);
// Why no branch into the junction gave the monitor `which`, named like `keywords`.
std::string MonitorLine(const ScanRead& scan, const ToneChain& chain, const char* which,
                        const char* keywords);

// The microphone scan: no connector named like "mic", or each boost walk that found nothing.
std::vector<std::string> BoostLines(const ScanRead& scan);
// The line scan: no connector named like "line", the first part feeding nothing, or the second
// part without an automatic gain control.
std::vector<std::string> LineSwitchLines(const ScanRead& scan);

}  // namespace tavinmix::scanread
