// tavinmix demo: a host's whole day with the library on the built-in reference card (or on a
// card file): list, open the three devices and the virtual device, read the mixer, change it,
// close with restore, look again, and meet the USB microphone's boost level.
#include <tavinsound.h>

#include <cstdio>
#include <string>

#include "state/card_state.h"
#include "cli/commands.h"
#include "mixer/devices.h"
#include "mixer/endpoints.h"
#include "views/mixer_view.h"
#include "state/simulator.h"
#include "text/text.h"

namespace tavinmix {
namespace {

void Section(const std::string& title) { std::printf("\n== %s\n", title.c_str()); }

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

struct Change {
  Control control;
  double value;
};

// The changes the demo makes, as a host's settings page would.
constexpr Change kChanges[] = {
    {Control::Master, 50},
    {Control::Bass, 6},
    {Control::LineMonitorMute, 1},
    {Control::MicBoost, 0},
    {Control::Virtual, 30},
};

// The first recording endpoint that opens as a microphone with a boost level (a switch is
// what the default microphone has): its index, or -1.
int FindBoostLevelMicrophone(const EndpointLists& lists) {
  for (std::size_t i = 0; i < lists.recording.size(); ++i) {
    const std::string text = ShortIdentifierText(lists.recording, i);
    (void)OpenSoundCard("", text.c_str(), "");
    int status = TAVIN_STATUS_FAILED, minimum = 0, maximum = 0, step = 0;
    (void)GetMicSliderDetails(&status, &minimum, &maximum, &step);
    (void)CloseSoundCard(0);
    if (status == TAVIN_STATUS_OK) return static_cast<int>(i);
  }
  return -1;
}

void ShowBoostLevelMicrophone(const EndpointLists& lists) {
  const int index = FindBoostLevelMicrophone(lists);
  Section("A second microphone: a boost level instead of a switch");
  if (index < 0) {
    std::printf("  no recording endpoint has a boost level\n");
    return;
  }
  const Endpoint& mic = lists.recording[static_cast<std::size_t>(index)];
  const std::string text = ShortIdentifierText(lists.recording, static_cast<std::size_t>(index));
  const int opened = OpenSoundCard("", text.c_str(), "");
  std::printf("  OpenSoundCard(\"\", %s, \"\") = %d: %s\n", Quote(text).c_str(), opened,
              mic.name.c_str());
  Table table;
  table.Row({"control", "value", "status", "range"});
  for (Control control : {Control::MicRecord, Control::MicBoost, Control::MicBoostLevel}) {
    const Reading reading = ReadControl(control);
    table.Row({std::string(Info(control).name), ReadingText(control, reading),
               StatusName(reading.status), RangeText(control).value_or("")});
  }
  std::fputs(table.Render().c_str(), stdout);

  int status = TAVIN_STATUS_FAILED, minimum = 0, maximum = 0, step = 0;
  (void)GetMicSliderDetails(&status, &minimum, &maximum, &step);
  const int raised = std::min(maximum, GetMicSliderBoost(&status) + std::max(step, 1));
  (void)SetMicSliderBoost(raised, &status);
  const int now = GetMicSliderBoost(&status);
  std::printf("  SetMicSliderBoost(%d): %s, the boost level now reads %s\n", raised,
              StatusName(status).c_str(), FormatDb(now).c_str());
  (void)CloseSoundCard(1);
  std::printf("  CloseSoundCard(1) puts it back\n");
}

// The three devices a host opens by texts: the first playback endpoint, the first recording
// endpoint as microphone and the second as line input (skipped where there is none), each by a
// short part of its identifier, as a host passes them.
struct OpenTexts {
  std::string playback, mic, line;
};

OpenTexts ChooseOpenTexts(const EndpointLists& lists) {
  OpenTexts texts;
  if (!lists.playback.empty()) texts.playback = ShortIdentifierText(lists.playback, 0);
  if (!lists.recording.empty()) texts.mic = ShortIdentifierText(lists.recording, 0);
  if (lists.recording.size() > 1) texts.line = ShortIdentifierText(lists.recording, 1);
  return texts;
}

int OpenByTexts(const OpenTexts& texts) {
  return OpenSoundCard(texts.playback.c_str(), texts.mic.c_str(), texts.line.c_str());
}

}  // namespace

int RunDemo(const Options& options) {
  // The card file is read, never written: the demo restores what it changes, and a volume
  // comes back quantised to whole percent.
  std::string on = "the built-in reference card (simulated sound system)";
  if (options.card) {
    std::string error;
    if (!CardFile::Load(options.card, /*changes=*/false, error)) {
      std::fprintf(stderr, "tavinmix: %s\n", error.c_str());
      return 1;
    }
    on = "the card " + EscapeControls(*options.card) + " (simulated sound system)";
  } else {
    LoadReferenceCard();
  }
  std::printf("tavinmix demo: TavinSound on %s\n",
              SimulatorAvailable() ? on.c_str() : "this computer's sound system");

  const EndpointLists lists = LibraryEndpoints();
  Section("Endpoints (GetPlayBackDevice, GetRecordDevice)");
  std::fputs(RenderEndpointLists(lists, false).c_str(), stdout);

  Section("Open");
  const OpenTexts texts = ChooseOpenTexts(lists);
  const int code = OpenByTexts(texts);
  std::printf("  OpenSoundCard(%s, %s, %s) = %d\n"
              "  (playback, microphone and line input, each by a part of its identifier; 0: all "
              "opened)\n",
              Quote(texts.playback).c_str(), Quote(texts.mic).c_str(), Quote(texts.line).c_str(),
              code);
  if (lists.playback.size() > 1) {
    const std::string text = ShortIdentifierText(lists.playback, 1);
    const int opened = OpenVirtual_1(text.c_str());
    std::printf("  OpenVirtual_1(%s) = %d: the virtual device is %s\n", Quote(text).c_str(),
                opened, lists.playback[1].name.c_str());
  } else {
    std::printf("  only one playback endpoint: no virtual device\n");
  }
  Section("Devices (GetDeviceNames)");
  std::fputs(RenderDeviceNames().c_str(), stdout);

  Section("Mixer after opening");
  const Mixer opened = ReadMixer();
  std::fputs(RenderMixer(opened).c_str(), stdout);

  Section("Changes");
  std::string done, refused;
  for (const Change& change : kChanges) {
    const auto& info = Info(change.control);
    const int status = WriteControl(change.control, change.value);
    if (!done.empty()) done += ", ";
    done += std::string(info.name) + " " + FormatValue(info.kind, change.value);
    if (status == TAVIN_STATUS_OK) continue;
    if (!refused.empty()) refused += ", ";
    refused += std::string(info.name) + " (" + StatusName(status) + ")";
  }
  std::printf("  set %s\n", done.c_str());
  if (!refused.empty()) std::printf("  not set: %s\n", refused.c_str());
  const Mixer changed = ReadMixer();
  std::fputs(RenderMixer(changed, {&opened, "* was ", ""}).c_str(), stdout);
  for (const Change& change : kChanges) {
    const auto& info = Info(change.control);
    const Reading& now = changed[static_cast<std::size_t>(change.control)].reading;
    if (info.kind == Kind::Volume && now.status == TAVIN_STATUS_OK && now.value != change.value) {
      std::printf("  %s was set to %s and reads %s: the level is kept in dB and read back as "
                  "a whole percent, rounded down\n",
                  info.name.data(), FormatValue(info.kind, change.value).c_str(),
                  FormatValue(info.kind, now.value).c_str());
    }
  }

  Section("Close with restore, open again");
  (void)CloseSoundCard(1);
  const int reopened = OpenByTexts(texts);
  std::printf("  CloseSoundCard(1) wrote back every setting saved at open; OpenSoundCard(...) "
              "= %d\n  Volumes come back quantised to whole percent (a level can read 1 %% "
              "lower);\n  the virtual device is not part of the sound card and keeps its "
              "volume.\n",
              reopened);
  std::fputs(RenderMixer(ReadMixer(), {&opened, "(", " at open)"}).c_str(), stdout);

  Section("Close");
  (void)CloseSoundCard(0);
  (void)CloseVirtual_1();
  std::printf("  CloseSoundCard(0): closed without restore; CloseVirtual_1(): virtual device "
              "closed\n");

  ShowBoostLevelMicrophone(lists);

  const std::string accounting = AccountingSummary();
  if (!accounting.empty()) {
    Section("Simulator accounting after closing everything");
    std::printf("  %s\n", accounting.c_str());
  }
  return 0;
}

}  // namespace tavinmix
