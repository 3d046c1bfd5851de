// Opening the sound card by texts or from the system defaults, the virtual device, and the
// names of the opened devices.
#include <tavinsound.h>

#include <cstdlib>
#include <cstring>

#include "devices/lookup.h"
#include "devices/narrow.h"
#include "topology/scans.h"

namespace tavin {
namespace {

// What each failed device adds to OpenSoundCard's result, combined by exclusive-or so that the
// eight outcomes stay distinct.
constexpr int kPlaybackFailed = 1;
constexpr int kMicFailed = 3;
constexpr int kLineFailed = 6;

// Replaces a name slot with a 255-byte copy of the name of the endpoint found last (at most
// 254 bytes, cut at a character boundary; "" when no lookup has succeeded yet). The slot is left
// empty when memory is exhausted.
void FillNameSlot(NameSlot& slot) {
  char* name = static_cast<char*>(std::malloc(kNameBufferSize));
  if (name != nullptr) {
    const char* found = card.foundDeviceName ? card.foundDeviceName.Get() : "";
    const size_t length = KeptInNameBuffer(found, std::strlen(found));
    std::memcpy(name, found, length);
    name[length] = '\0';
  }
  slot.Put(name);
}

// Copies the identifier of the default endpoint of `flow` into `text` (kNameBufferSize bytes,
// zero-filled by the caller), one byte per character: at most 254 characters, stopping before
// the first character above 255. Results are not examined: a missing endpoint or identifier
// leaves the text empty, which then finds the first active endpoint of that direction.
void CopyDefaultIdentifier(IMMDeviceEnumerator* enumerator, EDataFlow flow, char* text) {
  ComPtr<IMMDevice> endpoint;
  (void)enumerator->GetDefaultAudioEndpoint(flow, eConsole, endpoint.Receive());
  if (!endpoint) return;
  TaskString id;
  (void)endpoint->GetId(id.Receive());
  if (!id) return;
  const WCHAR* source = id.Get();
  for (int i = 0; i < kNameBufferSize - 1 && source[i] != 0 && source[i] <= 0xFF; ++i) {
    text[i] = static_cast<char>(source[i]);
  }
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Whether the name, upper-cased (letters a to z), contains "MIC".
bool NameSaysMic(const char* name) {
  if (name == nullptr) return false;
  for (; name[0] != '\0'; ++name) {
    if (UpperAscii(name[0]) == 'M' && UpperAscii(name[1]) == 'I' && UpperAscii(name[2]) == 'C') {
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace tavin

using namespace tavin;

extern "C" {

int TAVINSOUND_CALL OpenSoundCard(const char* playbackText, const char* micText,
                                  const char* lineText) {
  ReleaseControls();
  int failed = 0;
  if (playbackText[0] != '\0') {
    if (ScanPlaybackTopology(playbackText, eRender) == 0) {
      FillNameSlot(card.playbackDeviceName);
    } else {
      failed ^= kPlaybackFailed;
    }
  }
  if (micText[0] != '\0') {
    if (ScanMicTopology(micText, eCapture) == 0) {
      FillNameSlot(card.micDeviceName);
    } else {
      failed ^= kMicFailed;
    }
  }
  if (lineText[0] != '\0') {
    if (ScanLineTopology(lineText, eCapture) == 0) {
      FillNameSlot(card.lineDeviceName);
    } else {
      failed ^= kLineFailed;
    }
  }
  return failed;
}

// Opens the default playback endpoint, and the default capture endpoint as the microphone when
// its name says so (else, or when that scan fails, as the line input). The control slots are
// not emptied first: what the scans do not refill keeps what an earlier open left.
int TAVINSOUND_CALL OpenDefaultDevices(void) {
  char renderText[kNameBufferSize] = {};
  char captureText[kNameBufferSize] = {};
  {
    ScopedComInit com;
    ComPtr<IMMDeviceEnumerator> enumerator;
    (void)CreateDeviceEnumerator(enumerator.Receive());  // missing: both texts stay empty
    if (enumerator) {
      CopyDefaultIdentifier(enumerator.Get(), eRender, renderText);
      CopyDefaultIdentifier(enumerator.Get(), eCapture, captureText);
    }
  }

  (void)ScanPlaybackTopology(renderText, eRender);  // only the capture lookup is reported
  FillNameSlot(card.playbackDeviceName);

  if (FindEndpointByName(captureText, eCapture) != 0) return 1;
  card.foundDeviceId.Reset();  // the scan below looks the endpoint up again

  if (NameSaysMic(card.foundDeviceName.Get()) && ScanMicTopology(captureText, eCapture) == 0) {
    FillNameSlot(card.micDeviceName);
    return 0;
  }
  if (ScanLineTopology(captureText, eCapture) == 0) FillNameSlot(card.lineDeviceName);
  return 0;
}

int TAVINSOUND_CALL OpenVirtual_1(const char* text) {
  card.virtualEndpointVolume.Reset();
  ComPtr<IDeviceTopology> topology;  // only a sign that the endpoint opened
  const int activated = ActivateEndpoint(text, topology, card.virtualEndpointVolume, eRender);
  const bool hadTopology = static_cast<bool>(topology);
  topology.Reset();
  return activated != 0 || !hadTopology ? 1 : 0;
}

int TAVINSOUND_CALL CloseVirtual_1(void) {
  card.virtualEndpointVolume.Reset();
  return 0;
}

// Each buffer whose device has a name receives it; the others are not written.
void TAVINSOUND_CALL GetDeviceNames(char* playbackName, char* lineName, char* micName) {
  const struct {
    const NameSlot& slot;
    char* buffer;
  } copies[] = {{card.playbackDeviceName, playbackName},
                {card.lineDeviceName, lineName},
                {card.micDeviceName, micName}};
  for (const auto& copy : copies) {
    if (copy.slot) std::memcpy(copy.buffer, copy.slot.Get(), std::strlen(copy.slot.Get()) + 1);
  }
}

}  // extern "C"
