// Cards made in code for the scaling benchmarks.
#pragma once

#include <string>

namespace tavinbench {

// Identifier texts that open the generated topology card's devices.
inline constexpr const char* kGeneratedPlayback = "bench-render";
inline constexpr const char* kGeneratedCapture = "bench-capture";

struct GeneratedCard {
  std::string json;
  int nodes = 0;        // parts and adapter connectors
  int longestWalk = 0;  // the most steps any single walk of an open takes on it
};

// One adapter of `nodes` parts and connectors, shaped as a real one but wide: a tone chain
// above the speaker output, a junction fed by many auxiliary branches (each a connector and a
// short chain) and by the line and microphone monitors, and on the capture side several
// microphone jacks (each with a chain down to the capture selector; the last jack's chain ends
// in the boost switch) and line jacks (each a gain part and a switch). One render and one
// capture endpoint. Every part is visited by an open of both endpoints, and no walk comes
// near the library's walk bound.
GeneratedCard MakeTopologyCard(int nodes);

// `endpoints` active render endpoints and as many capture endpoints, with no topology.
std::string MakeListingCard(int endpoints);

}  // namespace tavinbench
