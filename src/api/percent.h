// The percent scale of the volume accessors: percentage p stands for the range maximum
// + 20 * log10(p / 100) dB. Each step is computed in the precision the interface has always
// used, so that hosts read back the same figures (setting 51 reads back as 50, 2 as 1).
#pragma once

namespace tavin {

// trunc(100 * 10^((level - maximum) / 20)): 100 at the maximum, 0 more than 40 dB below it.
// A level so far above the maximum that the percentage leaves the int range reads as INT_MAX.
int LevelToPercent(float level, float maximum);

// maximum + 20 * log10(percentage / 100); 0 (and, since no level stands for them, negative
// percentages) give the range minimum. Not clamped to the range: the platform decides.
float PercentToLevel(int percentage, float minimum, float maximum);

// Converts toward zero, saturating at the int range; NaN gives 0.
int TruncateToInt(double value);

// Rounds to the nearest float; values beyond the float range become infinities, which the
// platform refuses like any level out of range.
float RoundToFloat(double value);

}  // namespace tavin
