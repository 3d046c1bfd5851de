// What the subcommands share around opening: the card to load, the open result, the names.
#include <tavinsound.h>

#include <array>
#include <cstdio>

#include "commands.h"
#include "simulator.h"
#include "text.h"

namespace tavinmix {

bool LoadCardOption(const Options& options) {
  if (!options.card) return true;
  if (const auto error = LoadCard(*options.card)) {
    std::fprintf(stderr, "tavinmix: %s: %s\n", options.card->c_str(), error->c_str());
    return false;
  }
  return true;
}

std::string FailedDevices(int openResult) {
  // The result is the exclusive-or of 1 (playback), 3 (microphone) and 6 (line input) over
  // the devices that failed; the eight combinations give eight distinct values.
  constexpr std::array<std::pair<int, const char*>, 3> kDevices{
      {{1, "playback"}, {3, "microphone"}, {6, "line input"}}};
  for (int failed = 0; failed < 8; ++failed) {
    int code = 0;
    for (int i = 0; i < 3; ++i) {
      if (failed & (1 << i)) code ^= kDevices[i].first;
    }
    if (code != openResult) continue;
    std::string names;
    for (int i = 0; i < 3; ++i) {
      if (!(failed & (1 << i))) continue;
      if (!names.empty()) names += ", ";
      names += kDevices[i].second;
    }
    return names;
  }
  return "unknown result " + std::to_string(openResult);
}

std::string RenderDeviceNames() {
  std::array<char, TAVIN_NAME_BUFFER_SIZE> playback{}, line{}, mic{};
  GetDeviceNames(playback.data(), line.data(), mic.data());
  auto shown = [](const char* name) {
    return *name ? Latin1ToUtf8(name) : std::string("(none)");
  };
  Table table;
  table.Row({"playback", shown(playback.data())});
  table.Row({"microphone", shown(mic.data())});
  table.Row({"line input", shown(line.data())});
  return table.Render();
}

}  // namespace tavinmix
