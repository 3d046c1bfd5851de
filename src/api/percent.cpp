/*
 * Converts between decibel levels and a percent scale, where percentage p stands for maximum + 20
 * * log10(p / 100) dB. It also converts doubles to int and float, saturating at each type's range.
 */
#include "api/percent.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace tavin {

// The result is truncated toward zero: a level at the maximum gives 100, and one more than 40 dB
// below it gives 0.
int LevelToPercent(float level, float maximum) {
  const float difference = level - maximum;
  const float quotient = difference / 20.0f;
  const double ratio = std::pow(10.0, static_cast<double>(quotient));
  return TruncateToInt(ratio * 100.0);
}

float PercentToLevel(int percentage, float minimum, float maximum) {
  // No level stands for 0 or a negative percentage, so these give the range minimum.
  if (percentage <= 0) return minimum;
  const float ratio = static_cast<float>(percentage) / 100.0f;
  const double decibels = std::log(static_cast<double>(ratio)) / std::log(10.0) * 20.0;
  return static_cast<float>(decibels) + maximum;
}

int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

float RoundToFloat(double value) {
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);  // NaN stays NaN
}

}  // namespace tavin
