/*
 * Finds a word for a colour in two steps. The distance to each of sixteen fixed colours is
 * measured first, and a close enough match returns that colour's name at once. Otherwise the
 * spread between the highest and lowest channel separates greys from hues, and lightness may then
 * add "dark" or "light".
 */
#include "model/stitching/colour_word.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vantrel {
namespace {

// The palette's sixteen, 0x00BBGGRR as it lays them out.
constexpr std::array<std::pair<Color, const char*>, 16> kPaletteNames = {{
    {0x000000, "black"}, {0x800000, "navy"},   {0x008000, "green"},  {0x808000, "teal"},
    {0x000080, "maroon"}, {0x800080, "purple"}, {0x008080, "olive"},  {0xC0C0C0, "silver"},
    {0x808080, "grey"},  {0xFF0000, "blue"},   {0x00FF00, "lime"},   {0xFFFF00, "aqua"},
    {0x0000FF, "red"},   {0xFF00FF, "fuchsia"}, {0x00FFFF, "yellow"}, {0xFFFFFF, "white"},
}};
// Within this RGB distance a colour takes the palette's name.
constexpr double kNearPalette = 48.0;

}  // namespace

std::string ColourWord(Color c) {
  const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
  double best = 1e9;
  const char* nearest = nullptr;
  for (const auto& [colour, name] : kPaletteNames) {
    const double d = std::hypot(std::hypot(r - RedOf(colour), g - GreenOf(colour)), b - BlueOf(colour));
    if (d < best) {
      best = d;
      nearest = name;
    }
  }
  // The limit is inclusive: (48, 0, 0) lies exactly 48 from black and returns "black".
  if (best <= kNearPalette) return nearest;
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  const double lightness = (high + low) / 510.0;
  const double chroma = (high - low) / 255.0;
  std::string word;
  if (chroma < 0.15) {
    word = lightness < 0.15 ? "black" : lightness > 0.9 ? "white" : "grey";
  } else {
    // Chroma of at least 0.15 keeps the divisor above zero. Adding 6 before fmod wraps the
    // negative side of red: for (200, 40, 60), -20/160 becomes 5.875, or 352.5 degrees.
    double hue = 0.0;
    if (high == r)
      hue = std::fmod((g - b) / (high - low + 0.0) + 6.0, 6.0);
    else if (high == g)
      hue = (b - r) / (high - low + 0.0) + 2.0;
    else
      hue = (r - g) / (high - low + 0.0) + 4.0;
    hue *= 60.0;
    static constexpr std::array<std::pair<double, const char*>, 8> kHues = {{
        {15, "red"}, {45, "orange"}, {70, "yellow"}, {160, "green"},
        {200, "cyan"}, {260, "blue"}, {320, "purple"}, {345, "pink"},
    }};
    // Red spans the wrap, so hues from 345 degrees up match no bound below and keep this default.
    word = "red";
    for (const auto& [upTo, name] : kHues)
      if (hue < upTo) {
        word = name;
        break;
      }
    // A dark orange is what people call brown.
    if (word == "orange" && lightness < 0.4) return "brown";
  }
  if (word == "black" || word == "white") return word;
  if (lightness < 0.3) return "dark " + word;
  if (lightness > 0.75) return "light " + word;
  return word;
}

}  // namespace vantrel
