#pragma once
// "Current Color": the chosen line colour as its text on the chosen background, inside a
// border that keeps the window's frame colour, so white on white still shows the box.

#include <QLabel>

namespace vantrel {

class CurrentColorLabel : public QLabel {
  Q_OBJECT

 public:
  explicit CurrentColorLabel(const QString& text, QWidget* parent = nullptr);

  /** The border's colour: the frame colour of the window the label stands in. */
  QColor FrameColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel
