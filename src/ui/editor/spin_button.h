#pragma once
// A spin control: an up arrow over a down arrow, each reporting its own event and
// repeating while held, as spin controls do.

#include <QWidget>

class QToolButton;

namespace vantrel {

class SpinButton : public QWidget {
  Q_OBJECT
 public:
  explicit SpinButton(QWidget* parent = nullptr);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
  /** Draws the arrows `zoom` times their size, as the layout around them grows. */
  void SetZoom(double zoom);

 signals:
  void UpArrow();
  void DownArrow();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace vantrel
