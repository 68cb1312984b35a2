/*
 * Turns spin steps and caption text into integers, giving nothing rather than a clamped or default
 * value.
 */
#include "model/editor/spin_rules.h"

#include <cmath>
#include <cstdlib>

namespace vantrel {

std::optional<int> SpinStep(int value, int delta, int lo, int hi) {
  const int v = value + delta;
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<int> CaptionValue(const std::string& caption) {
  if (caption.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(caption.c_str(), &end);
  // Without a number, end stays at the start; text after one is ignored, so "12 cm" gives 12.
  if (end == caption.c_str() || !std::isfinite(v)) return std::nullopt;
  return static_cast<int>(std::lround(v));
}

}  // namespace vantrel
