// Each interface the core obtains, tied to its identifier: a request names the type it wants
// and the identifier follows from it, so no request can name one interface and receive
// another. The same trait serves the Windows SDK's declarations and the simulator's.
#pragma once

#include "platform/platform.h"

namespace tavin {

// Specialised once per interface below; an interface without a row does not compile.
template <class Interface>
struct InterfaceId;

#define TAVIN_INTERFACE_ID(Interface)                            \
  template <>                                                    \
  struct InterfaceId<Interface> {                                \
    static const IID& Get() { return IID_##Interface; }          \
  };

TAVIN_INTERFACE_ID(IMMDeviceEnumerator)
TAVIN_INTERFACE_ID(IDeviceTopology)
TAVIN_INTERFACE_ID(IPart)
TAVIN_INTERFACE_ID(IAudioEndpointVolume)
TAVIN_INTERFACE_ID(IAudioVolumeLevel)
TAVIN_INTERFACE_ID(IAudioBass)
TAVIN_INTERFACE_ID(IAudioTreble)
TAVIN_INTERFACE_ID(IAudioMidrange)
TAVIN_INTERFACE_ID(IAudioMute)
TAVIN_INTERFACE_ID(IAudioAutoGainControl)
TAVIN_INTERFACE_ID(IAudioLoudness)

#undef TAVIN_INTERFACE_ID

}  // namespace tavin
