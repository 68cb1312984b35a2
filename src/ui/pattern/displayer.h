#pragma once
// The full-screen display of the pattern: a borderless window over the whole
// screen that draws the pattern afresh each time it becomes the active window.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "model/editor/element_state.h"
#include "model/workers/worker_pool.h"

class QPainter;

namespace vantrel {

class DisplaySurface;

class Displayer : public QWidget {
  Q_OBJECT
 public:
  /** `stretch` reads the main window's "Strech to Fit?" box at drawing time. */
  Displayer(const ElementState& state, std::function<bool()> stretch, QWidget* mainWindow);
  ~Displayer() override;

  /** Shows the window on the main window's screen; the first showing loads it. */
  void ShowPattern();
  /**
   * Makes the picture, its drawing threads and its font ready ahead of the first
   * showing (which otherwise does it), for the main window's screen.
   */
  void Prepare();
  /** The picture as last drawn (a drawing begun at the showing is finished first). */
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
  /** "Please Wait" is on the screen, over the cleared picture. */
  void MessageOnScreen();
  /** An activation begins its drawing. */
  void Activated();
  /** The drawing begun at the showing has ended; sent from its own thread. */
  void DrawnAhead();
  /** The window begins to paint the picture of a finished drawing, once per drawing. */
  void PaintingPicture();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Load(QScreen* screen);
  QScreen* TargetScreen() const;
  void DrawOnce();
  /** Puts the message on the screen, with its yield. */
  void ShowMessage();
  /** Makes "Please Wait" in the state's colours, unless it is made already. */
  void MakeMessage();
  /** The message's rectangle in the window, with a margin. */
  QRect MessageArea() const;
  void ShowSquareTiling();
  void ShowHexTiling();
  void ShowPentagon();
  /** The message, then the pattern in the picture: the one drawn ahead if it still holds. */
  void DrawTiling();
  void ReturnToMainWindow();
  /** Paints the whole picture in its back colour unless it already holds only that. */
  void ClearPicture();
  /** The window's pixels that `painter` paints into, when the picture can be copied there straight. */
  QImage* PaintTarget(QPainter& painter) const;

  /**
   * Begins drawing the pattern into the picture on a drawing thread, from the state
   * as it stands, while the window is being shown.
   */
  void StartAhead();
  /** Waits for the drawing begun at the showing, if one runs. */
  void FinishAhead() const;
  /**
   * Finishes the drawing begun at the showing and keeps it when it was drawn from
   * the state as it stands now.
   */
  bool TakeAhead();

  const ElementState& state_;
  std::function<bool()> stretch_;
  QWidget* mainWindow_;
  std::unique_ptr<DisplaySurface> picture_;
  bool loaded_ = false;
  bool shown_ = false;
  // What the picture holds besides its background colour.
  enum class Holds { Nothing, Message, Drawing };
  Holds pictureHolds_ = Holds::Nothing;
  Color pictureBack_ = 0;
  // "Please Wait" on its background, as the picture shows it: the pixels of the
  // message's rectangle, made in the colours below.
  QImage message_;
  // Where message_ stands in the picture, in device pixels.
  QRect messagePixels_;
  // Device pixels to a logical one, as the picture was made.
  qreal ratio_ = 1.0;
  Color messageBack_ = 0;
  Color messageFore_ = 0;
  // What the window shows: the message on the cleared picture, or the picture.
  bool showsPicture_ = false;
  // Whether the window shows the message on the cleared picture, all painted.
  bool screenShowsMessage_ = false;
  // Whether the window may show more than the cleared picture.
  bool screenShowsDrawing_ = true;
  // The drawing begun at the showing: the state as it stood then, which the
  // drawing reads while the window may change its own, and whether the picture
  // still holds it.
  WorkerPool::Job ahead_;
  ElementState aheadFrom_;
  bool aheadStretch_ = true;
  bool aheadFailed_ = false;
  bool aheadHolds_ = false;
  // Whether PaintingPicture was sent for the last drawing.
  bool paintingSignalled_ = false;
  bool drawing_ = false;
  bool redrawWanted_ = false;
  int drawingsDone_ = 0;
  QRectF messageRect_;
  // The drawing begun at the showing runs in its background; the copies into the
  // window's pixels run on its helpers. Last, so that it ends first.
  WorkerPool workers_;
};

}  // namespace vantrel
