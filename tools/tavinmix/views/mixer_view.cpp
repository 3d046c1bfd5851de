/*
 * Reads every control the library lists, in AllControls order, into a MixerRow, asking for a range
 * only when the reading succeeded. RenderMixer lays the rows into a Table whose last column holds
 * either the ranges or, when a comparison is given, a note against the row at the same index of
 * the other mixer, so both mixers must list the controls in the same order. WriteControlJson gives
 * each row as a JSON object, with null wherever the reading failed or a field does not apply.
 */
#include "views/mixer_view.h"

#include <tavinsound.h>

#include <cmath>

#include "text/json_writer.h"
#include "text/text.h"

namespace tavinmix {
namespace {

// The tone and boost ranges are shown; a volume's is always 0 .. 100 %.
std::string RangeCell(const MixerRow& row) {
  const Kind kind = Info(row.control).kind;
  // Volumes and switches get an empty cell even when their range is known.
  if (!row.range || (kind != Kind::Tone && kind != Kind::BoostLevel)) return "";
  return FormatRange(kind, *row.range);
}

std::string VolumeDbCell(const MixerRow& row) {
  if (Info(row.control).kind != Kind::Volume || row.reading.status != TAVIN_STATUS_OK) return "";
  const auto db = VolumeDb(row.reading.value);
  // A volume level with no dB value shows this fixed text instead of a number.
  if (!db) return "< -40 dB";
  // Rounded to one decimal: -6.02 becomes -6.0 before FormatDb formats it.
  return FormatDb(std::round(*db * 10) / 10);
}

}  // namespace

MixerRow ReadRow(Control control) {
  const Reading reading = ReadControl(control);
  // Failed readings get no range; reasons start empty for callers to fill.
  return {control, reading,
          reading.status == TAVIN_STATUS_OK ? ControlRange(control) : std::nullopt, {}};
}

Mixer ReadMixer() {
  Mixer mixer;
  for (const auto& info : AllControls()) mixer.push_back(ReadRow(info.control));
  return mixer;
}

std::string ReadingText(Control control, const Reading& reading) {
  if (reading.status != TAVIN_STATUS_OK) return "-";
  return FormatValue(Info(control).kind, reading.value);
}

std::string RenderMixer(const Mixer& mixer, const Comparison& comparison, bool volumeDb) {
  Table table;
  // Ranges and comparison notes share the last column, so the column shows ranges only when there
  // is no other mixer.
  const bool ranges = comparison.other == nullptr;
  std::vector<std::string> header{"control", "value"};
  if (volumeDb) header.push_back("dB");
  header.push_back("status");
  // In comparison mode the note column has an empty header.
  header.push_back(ranges ? "range" : "");
  table.Row(std::move(header));
  for (std::size_t i = 0; i < mixer.size(); ++i) {
    const MixerRow& row = mixer[i];
    std::string note;
    // Rows are matched by index; rows beyond the other mixer's size get no note.
    if (comparison.other && i < comparison.other->size()) {
      const Reading& before = (*comparison.other)[i].reading;
      if (before.status != row.reading.status || before.value != row.reading.value) {
        // A failed earlier reading shows its status name rather than the "-" that ReadingText
        // would give.
        const std::string old = before.status == TAVIN_STATUS_OK ? ReadingText(row.control, before)
                                                                 : StatusName(before.status);
        note = comparison.prefix + old + comparison.suffix;
      }
    }
    std::vector<std::string> cells{std::string(Info(row.control).name),
                                   ReadingText(row.control, row.reading)};
    if (volumeDb) cells.push_back(VolumeDbCell(row));
    cells.push_back(StatusName(row.reading.status));
    cells.push_back(ranges ? RangeCell(row) : note);
    table.Row(std::move(cells));
    // Each reason becomes its own note line below the row.
    for (const auto& reason : row.reasons) table.Note(reason);
  }
  return table.Render();
}

void WriteControlJson(JsonWriter& json, const MixerRow& row) {
  const ControlInfo& info = Info(row.control);
  const bool ok = row.reading.status == TAVIN_STATUS_OK;
  json.BeginObject();
  json.Key("control").String(info.name);
  json.Key("kind").String(KindName(info.kind));
  json.Key("unit");
  // Switches have no unit, so unit is null rather than an empty string.
  if (info.kind == Kind::Switch) {
    json.Null();
  } else {
    json.String(UnitName(info.kind));
  }
  json.Key("status").String(StatusName(row.reading.status));
  json.Key("value");
  if (!ok) {
    json.Null();
  } else if (info.kind == Kind::Switch) {
    // A switch value is any nonzero reading, written as true.
    json.Bool(row.reading.value != 0);
  } else if (info.kind == Kind::Tone) {
    json.Level(row.reading.value);
  } else {
    json.Number(row.reading.value);
  }
  json.Key("db");
  // Switches and failed readings get a null db; a volume is rounded to two decimals, -6.0206
  // giving -6.02; other kinds write their value itself as a level.
  if (!ok || info.kind == Kind::Switch) {
    json.Null();
  } else if (info.kind == Kind::Volume) {
    const auto db = VolumeDb(row.reading.value);
    if (db) {
      json.Number(std::round(*db * 100) / 100);
    } else {
      json.Null();
    }
  } else {
    json.Level(row.reading.value);
  }
  json.Key("range");
  // Unlike the table, the range is written for every kind that has one, volumes included.
  if (row.range) {
    json.BeginObject();
    json.Key("min").Level(row.range->min);
    json.Key("max").Level(row.range->max);
    json.Key("step").Level(row.range->step);
    json.EndObject();
  } else {
    json.Null();
  }
  // The reasons key is left out entirely when the row has none.
  if (!row.reasons.empty()) {
    json.Key("reasons").BeginArray();
    for (const auto& reason : row.reasons) json.String(reason);
    json.EndArray();
  }
  json.EndObject();
}

}  // namespace tavinmix
