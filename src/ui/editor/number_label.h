#pragma once
// A bordered label whose caption holds a number: spin controls and popup menus
// write the caption, and readers take the value from it.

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

 signals:
  /** The caption changed. */
  void Changed();
  /** A mouse button went down on the label. */
  void Pressed(Qt::MouseButton button, QPoint globalPos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace vantrel
