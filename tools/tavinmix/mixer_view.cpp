/*
 * Reads every control into a Mixer of rows and renders it as a table. Without another mixer to
 * compare, the last column shows each control's range. Given `comparison.other`, it shows instead
 * the earlier reading, wrapped in the prefix and suffix, on each row whose status or value
 * changed. Rows are matched by position, so both mixers must list the controls in the same order.
 */
#include "mixer_view.h"

#include <tavinsound.h>

#include "text.h"

namespace tavinmix {

Mixer ReadMixer() {
  Mixer mixer;
  for (const auto& info : AllControls()) {
    mixer.push_back({info.control, ReadControl(info.control), RangeText(info.control)});
  }
  return mixer;
}

std::string ReadingText(Control control, const Reading& reading) {
  // Any status other than OK shows "-".
  if (reading.status != TAVIN_STATUS_OK) return "-";
  return FormatValue(Info(control).unit, reading.value);
}

std::string RenderMixer(const Mixer& mixer, const Comparison& comparison) {
  Table table;
  const bool ranges = comparison.other == nullptr;
  table.Row({"control", "value", "status", ranges ? "range" : ""});
  for (std::size_t i = 0; i < mixer.size(); ++i) {
    const MixerRow& row = mixer[i];
    std::string note;
    // Rows beyond the end of the other mixer get no note.
    if (comparison.other && i < comparison.other->size()) {
      const Reading& before = (*comparison.other)[i].reading;
      if (before.status != row.reading.status || before.value != row.reading.value) {
        const std::string old = before.status == TAVIN_STATUS_OK
                                    ? ReadingText(row.control, before)
                                    : StatusName(before.status);
        note = comparison.prefix + old + comparison.suffix;
      }
    }
    table.Row({std::string(Info(row.control).name), ReadingText(row.control, row.reading),
               StatusName(row.reading.status), ranges ? row.range.value_or("") : note});
  }
  return table.Render();
}

}  // namespace tavinmix
