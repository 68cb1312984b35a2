#pragma once
// The full-screen display of the pattern: a borderless window over the whole
// screen that draws the pattern afresh each time it becomes the active window.

#include <QElapsedTimer>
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
  /**
   * Makes the picture, its drawing threads and its font ready ahead of the first
   * showing (which otherwise does it), for the main window's screen.
   */
  void Prepare();
  /** The picture as last drawn. */
  const QImage& Picture() const;
  /** How many drawings have run to their end. */
  int DrawingsDone() const { return drawingsDone_; }
  bool IsDrawing() const { return drawing_; }
  /**
   * Draws the pattern for the element type now, as an activation does (an
   * activation calls it from the event loop, just after the activation itself).
   */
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
  void Load(QScreen* screen);
  QScreen* TargetScreen() const;
  void DrawOnce();
  void ShowMessage();
  /** Puts "Please Wait" on the cleared picture in the state's colours, unless it is there. */
  void PutMessage();
  /** The message's rectangle in the window, with a margin. */
  QRect MessageArea() const;
  void ShowSquareTiling();
  void ShowHexTiling();
  void ShowPentagon();
  void ReturnToMainWindow();
  /** Paints the whole picture in its back colour unless it already holds only that. */
  void ClearPicture();
  void ReportTiming();

  ElementState& state_;
  std::function<bool()> stretch_;
  QWidget* mainWindow_;
  std::unique_ptr<DisplaySurface> picture_;
  bool loaded_ = false;
  bool shown_ = false;
  // What the picture holds besides its background colour.
  enum class Holds { Nothing, Message, Drawing };
  Holds pictureHolds_ = Holds::Nothing;
  Color pictureBack_ = 0;
  Color messageFore_ = 0;
  // Whether the window shows the message on the cleared picture, all painted.
  bool screenShowsMessage_ = false;
  // Whether the window may show more than the cleared picture.
  bool screenShowsDrawing_ = true;
  // Timing of each display, from the showing to the complete picture (set by
  // VANTREL_DISPLAY_TIMING; "largest" also puts the largest pattern in place).
  bool timing_ = false;
  bool timingLargest_ = false;
  bool timingFirst_ = true;
  int timedDrawing_ = -1;
  QElapsedTimer shownAt_;
  bool drawing_ = false;
  bool redrawWanted_ = false;
  int drawingsDone_ = 0;
  QRectF messageRect_;
};

}  // namespace vantrel
