// The simulated sound system, where tavinsim.dll is registered as the audio device enumerator:
// the same DLL that the COM runtime loads for the library, so that a card loaded here is the
// one the library sees, and a card written here is the one it left.
#pragma once

#include <string>

namespace tavinmixer {

// Loads the registered tavinsim.dll; false where another server (the system's) is registered.
bool ConnectSimulator();

// Loads a card file; false with the simulator's reason.
bool LoadCard(const std::string& path, std::string& reason);

// Writes the card as it stands (the simulator's snapshot) to path, replacing the file whole.
bool SaveCard(const std::string& path);

}  // namespace tavinmixer
