#pragma once
// The full-screen display of the pattern: a borderless window over the whole
// screen that draws the pattern afresh each time it becomes the active window.

#include <QWidget>
#include <functional>
#include <memory>

#include "editor/element_state.h"

namespace vantrel {

class DisplaySurface;

class Displayer : public QWidget {
  Q_OBJECT
 public:
  /** `stretch` reads the main window's "Strech to Fit?" box at drawing time. */
  Displayer(ElementState& state, std::function<bool()> stretch, QWidget* mainWindow);
  ~Displayer() override;

  /** Shows the window on the main window's screen; the first showing loads it. */
  void ShowPattern();
  /** The picture as last drawn. */
  const QImage& Picture() const;
  /** How many drawings have run to their end. */
  int DrawingsDone() const { return drawingsDone_; }
  bool IsDrawing() const { return drawing_; }
  /** Draws the pattern for the element type now, as an activation does. */
  void Activate();
  /** Where "Please Wait" stands, for tests: the text's rectangle in pixels. */
  QRectF MessageRect() const { return messageRect_; }

 signals:
  /** A drawing has run to its end and the picture is on the screen. */
  void PatternShown();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Load();
  void DrawOnce();
  void ShowMessage();
  void ShowSquareTiling();
  void ShowHexTiling();
  void ShowPentagon();
  void ReturnToMainWindow();

  ElementState& state_;
  std::function<bool()> stretch_;
  QWidget* mainWindow_;
  std::unique_ptr<DisplaySurface> picture_;
  bool loaded_ = false;
  bool drawing_ = false;
  bool redrawWanted_ = false;
  int drawingsDone_ = 0;
  QRectF messageRect_;
};

}  // namespace vantrel
