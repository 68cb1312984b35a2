#pragma once
// A bordered label whose caption holds a number: spin controls and popup menus
// write the caption, and readers take the value from it. It takes the keyboard
// focus, where Up and Down (PageUp and PageDown for five) ask for steps, and
// assistive tools know it as a spin box. It only asks; the window changes the
// caption, so that every change is an edit of the design.

#include <QLabel>

namespace vantrel {

class NumberLabel : public QLabel {
  Q_OBJECT
 public:
  explicit NumberLabel(const QString& caption, QWidget* parent = nullptr);
  /** Sets the caption; Changed follows only when the text differs. */
  void SetCaption(const QString& caption);
  /** The caption's number, rounded; `fallback` when it holds none. */
  int Value(int fallback) const;
  /** The bounds the number keeps, for assistive tools. */
  void SetRange(int lo, int hi);
  int Minimum() const { return lo_; }
  int Maximum() const { return hi_; }

 signals:
  /** The caption changed. */
  void Changed();
  /** A mouse button went down on the label. */
  void Pressed(Qt::MouseButton button, QPoint globalPos);
  /** A key asks for `steps` single steps up (negative: down). */
  void StepRequested(int steps);
  /** An assistive tool asks for `value`, already within the bounds; the window sets it as an edit. */
  void ValueRequested(int value);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int lo_ = 0;
  int hi_ = 0;
};

}  // namespace vantrel
