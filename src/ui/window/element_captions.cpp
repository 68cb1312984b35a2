/*
 * Supplies element captions in two forms: the translated text for display, taken from the model's
 * table, and the untranslated source text from the list here. The list gives the translation tools
 * literals to collect, and both sides use the context "ElementTypes", which the lookup needs to
 * find them.
 */
#include "ui/window/element_captions.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <string>

#include "model/editor/element_types.h"

namespace vantrel {

namespace {
// Listed here so that the translation tools find them; a test holds them equal to
// the model's table.
constexpr std::array<const char*, kElementTypeCount> kCaptions = {
    QT_TRANSLATE_NOOP("ElementTypes", "Square, Sides, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Square, Corners, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Square, Corners, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Square, All, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Square, All, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Circle"),
    QT_TRANSLATE_NOOP("ElementTypes", "Hexagon"),
    QT_TRANSLATE_NOOP("ElementTypes", "Hexagon, Corners, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Hexagon, Corners, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "6 Star, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "6 Star, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Hex Star, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Hex Star, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Pentagon"),
    QT_TRANSLATE_NOOP("ElementTypes", "Pentagon, Corners, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Pentagon, Corners, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "5 Star, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "5 Star, Full Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Penta Star, Half Line"),
    QT_TRANSLATE_NOOP("ElementTypes", "Penta Star, Full Line"),
};
}  // namespace

const char* ElementCaptionSource(int type) {
  // Types out of range take the nearest end: -1 gives the first caption and 25 the last, so the
  // index stays inside the array.
  return kCaptions[static_cast<std::size_t>(std::clamp(type, 0, kElementTypeCount - 1))];
}

QString ElementCaption(int type) {
  const std::string_view model = ElementTypeOf(type).Caption;
  // The copy into a std::string supplies the terminating zero that translate needs and a
  // string_view does not promise. A caption without a translation comes back as it stands.
  return QCoreApplication::translate("ElementTypes", std::string(model).c_str());
}

}  // namespace vantrel
