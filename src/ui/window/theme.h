#pragma once
// The window's colours follow the system: the classic light grey on a light
// theme, the theme's own window colour on a dark one, so text stays readable.

#include <QPalette>
#include <functional>

class QWidget;

namespace vantrel {

/** True when the palette's text is lighter than its window colour. */
bool IsDarkPalette(const QPalette& palette);

/** Gives `window` the classic grey on a light system palette, the system's colours on a dark one. */
void ApplyWindowTheme(QWidget& window);

/**
 * Follows a system palette that changes while the program runs: `window` gets
 * ApplyWindowTheme again, then `changed` runs for what draws with the palette.
 */
void FollowPaletteChanges(QWidget& window, std::function<void()> changed);

/** The contrast ratio of two colours, 1 to 21, as readability guidelines count it. */
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace vantrel
