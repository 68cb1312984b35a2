/*
 * Turns a colour value into text for people: a translated name for the sixteen listed values,
 * upper-case hex digits for the rest. The table only marks its names for translation, and the
 * lookup happens on each call, so the answer follows the translation installed at that moment.
 */
#include "ui/window/color_names.h"

#include <QCoreApplication>
#include <array>
#include <utility>

#include "io/colour_text.h"

namespace vantrel {

QString ColorName(Color c) {
  // 0x00BBGGRR, as the palette lays them out.
  static constexpr std::array<std::pair<Color, const char*>, 16> kNames = {{
      {0x000000, QT_TRANSLATE_NOOP("ColorName", "black")},   {0x800000, QT_TRANSLATE_NOOP("ColorName", "navy")},
      {0x008000, QT_TRANSLATE_NOOP("ColorName", "green")},   {0x808000, QT_TRANSLATE_NOOP("ColorName", "teal")},
      {0x000080, QT_TRANSLATE_NOOP("ColorName", "maroon")},  {0x800080, QT_TRANSLATE_NOOP("ColorName", "purple")},
      {0x008080, QT_TRANSLATE_NOOP("ColorName", "olive")},   {0xC0C0C0, QT_TRANSLATE_NOOP("ColorName", "silver")},
      {0x808080, QT_TRANSLATE_NOOP("ColorName", "grey")},    {0xFF0000, QT_TRANSLATE_NOOP("ColorName", "blue")},
      {0x00FF00, QT_TRANSLATE_NOOP("ColorName", "lime")},    {0xFFFF00, QT_TRANSLATE_NOOP("ColorName", "aqua")},
      {0x0000FF, QT_TRANSLATE_NOOP("ColorName", "red")},     {0xFF00FF, QT_TRANSLATE_NOOP("ColorName", "fuchsia")},
      {0x00FFFF, QT_TRANSLATE_NOOP("ColorName", "yellow")},  {0xFFFFFF, QT_TRANSLATE_NOOP("ColorName", "white")},
  }};
  // Only an exact match gets a name: 0x800000 has 0x80 in its blue byte and gives "navy", while
  // 0x810000 falls through to hex.
  for (const auto& [colour, name] : kNames)
    if (colour == c) return QCoreApplication::translate("ColorName", name);
  return HexColour(c).toUpper();
}

}  // namespace vantrel
