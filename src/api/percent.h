// The percent scale of the volume accessors: percentage p stands for the range maximum
// + 20 * log10(p / 100) dB. Each step is computed in the precision the interface has always
// used, so that hosts read back the same figures (setting 51 reads back as 50, 2 as 1).
// Inline: the accessors that use it are called on every timer tick of a host, and a call into
// another file costs more than these few instructions around the logarithm.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace tavin {

// Converts toward zero, saturating at the int range; NaN gives 0.
inline int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

// Rounds to the nearest float. Up to half a step (2^103) beyond the largest float a value still
// rounds to it; from there on, the tie included (its even neighbour is 2^128), the result is an
// infinity, which the platform refuses like any level out of range. NaN stays NaN.
inline float RoundToFloat(double value) {
  constexpr double kRoundsToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
  if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
  if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// trunc(100 * 10^((level - maximum) / 20)): 100 at the maximum, 0 more than 40 dB below it.
// A level so far above the maximum that the percentage leaves the int range reads as INT_MAX.
inline int LevelToPercent(float level, float maximum) {
  const float difference = level - maximum;
  const float quotient = difference / 20.0f;
  const double ratio = std::pow(10.0, static_cast<double>(quotient));
  return TruncateToInt(ratio * 100.0);
}

// maximum + 20 * log10(percentage / 100); 0 (and, since no level stands for them, negative
// percentages) give the range minimum. Not clamped to the range: the platform decides.
inline float PercentToLevel(int percentage, float minimum, float maximum) {
  if (percentage <= 0) return minimum;
  const float ratio = static_cast<float>(percentage) / 100.0f;
  const double decibels = std::log(static_cast<double>(ratio)) / std::log(10.0) * 20.0;
  return static_cast<float>(decibels) + maximum;
}

}  // namespace tavin
