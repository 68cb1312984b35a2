#pragma once
// The main window's position, kept in the per-user settings store as decimal text
// of twips under application "Vantrel", section "StartUp", keys "Top" and "Left".

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace vantrel {

/** A stored value as the program reads it: a number, or -1 when absent or not a number. */
float ReadStoredTwips(const std::optional<QString>& text);

/**
 * The window's top-left corner in twips. A negative value centres its axis, the
 * halves kept; a position that would leave the window wholly off every screen
 * centres both axes.
 */
QPointF StartPosition(float storedTop, float storedLeft, const QSizeF& screenTwips,
                      const QSizeF& windowTwips, const QList<QRectF>& screensTwips);

/**
 * The start position moved just enough that the top of the window, its title bar
 * and menu bar (`barsTwips` high, `barsWidthTwips` wide from the window's left
 * edge), lies on a screen: the screen the window overlaps most, else the first.
 * A window that already shows them stays where it is.
 */
QPointF KeepBarsOnScreen(QPointF positionTwips, const QSizeF& windowTwips,
                         const QList<QRectF>& screensTwips, double barsTwips,
                         double barsWidthTwips);

class PositionStore {
 public:
  /** The store under the user's settings folder. */
  PositionStore();
  std::optional<QString> Top() const;
  std::optional<QString> Left() const;
  /** Writes "Top" then "Left"; false when the store could not be written. */
  bool Save(float topTwips, float leftTwips);
};

}  // namespace vantrel
