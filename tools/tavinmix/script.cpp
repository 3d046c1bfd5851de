// tavinmix get, set and mixer: one control or the whole mixer, for scripts. Every run opens
// the devices, does its one thing, and closes everything again (without restore, so a set
// stays); --save carries the card over to the next run on the simulator.
#include <tavinsound.h>

#include <cstdio>

#include "commands.h"
#include "mixer_view.h"
#include "simulator.h"

namespace tavinmix {
namespace {

void OpenDevices(const Options& options) {
  if (options.open) {
    const auto& [play, mic, line] = *options.open;
    const int result = OpenSoundCard(play.c_str(), mic.c_str(), line.c_str());
    if (result != 0) {
      std::fprintf(stderr, "tavinmix: not opened: %s (OpenSoundCard returned %d)\n",
                   FailedDevices(result).c_str(), result);
    }
  } else if (OpenDefaultDevices() != 0) {
    std::fprintf(stderr, "tavinmix: no active recording endpoint: only playback is open\n");
  }
  if (options.virtualText && OpenVirtual_1(options.virtualText->c_str()) != 0) {
    std::fprintf(stderr, "tavinmix: virtual device not opened: no active playback endpoint's "
                         "identifier contains \"%s\"\n",
                 options.virtualText->c_str());
  }
}

}  // namespace

int RunScript(const Options& options) {
  if (!LoadCardOption(options)) return 1;
  OpenDevices(options);

  int code = 0;
  const auto& info = Info(options.control);
  switch (options.command) {
    case Command::Get: {
      const Reading reading = ReadControl(options.control);
      if (reading.status == TAVIN_STATUS_OK) {
        std::printf("%s\n", FormatPlain(info.unit, reading.value).c_str());
      } else {
        std::fprintf(stderr, "tavinmix: %s: %s\n", info.name.data(),
                     StatusName(reading.status).c_str());
        code = 1;
      }
      break;
    }
    case Command::Set: {
      const int status = WriteControl(options.control, options.value);
      if (status != TAVIN_STATUS_OK) {
        std::fprintf(stderr, "tavinmix: %s: %s\n", info.name.data(), StatusName(status).c_str());
        code = 1;
      }
      break;
    }
    default:
      std::printf("Devices\n%s\nMixer\n%s", RenderDeviceNames().c_str(),
                  RenderMixer(ReadMixer()).c_str());
      break;
  }

  // Without restore: a set must stay. The virtual device is not part of the sound card.
  (void)CloseSoundCard(0);
  (void)CloseVirtual_1();

  if (options.save) {
    if (const auto error = SaveCard(*options.save)) {
      std::fprintf(stderr, "tavinmix: %s\n", error->c_str());
      code = 1;
    }
  }
  return code;
}

}  // namespace tavinmix
