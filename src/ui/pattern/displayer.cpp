#include "pattern/displayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "design/design.h"
#include "editor/design_area.h"
#include "editor/element_types.h"
#include "editor/line_family.h"
#include "painter_surface.h"
#include "pattern/display_surface.h"
#include "pattern/tiling.h"
#include "recording_surface.h"

namespace vantrel {

namespace {
const std::string kPleaseWait = "Please Wait";

void Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// For timing runs only: the largest pattern in place of the user's.
void PutLargestPattern(ElementState& state) {
  RecordingSurface designArea(400, 400);
  ApplyDesign(LargestDesign(), state, designArea);
}
}  // namespace

Displayer::Displayer(ElementState& state, std::function<bool()> stretch, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint),
      state_(state),
      stretch_(std::move(stretch)),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("Displayer"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::ArrowCursor);
  const QByteArray timing = qgetenv("VANTREL_DISPLAY_TIMING");
  timing_ = !timing.isEmpty();
  timingLargest_ = timing == "largest";
}

Displayer::~Displayer() = default;

const QImage& Displayer::Picture() const { return picture_->Image(); }

QScreen* Displayer::TargetScreen() const {
  return mainWindow_ && mainWindow_->screen() ? mainWindow_->screen()
                                              : QGuiApplication::primaryScreen();
}

void Displayer::Load(QScreen* screen) {
  // The window keeps the size of the screen it was first shown on.
  const QRect g = screen->geometry();
  setGeometry(g);
  picture_ = std::make_unique<DisplaySurface>(g.width(), g.height(), screen->devicePixelRatio(),
                                              logicalDpiX(), logicalDpiY());
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(30);
  picture_->SetFont(arial);
  // Loading the font and starting the threads take longer than a drawing: done now.
  picture_->TextWidth(kPleaseWait);
  picture_->StartThreads();
  pictureHolds_ = Holds::Nothing;
  pictureBack_ = picture_->BackColor();
  loaded_ = true;
}

void Displayer::Prepare() {
  if (loaded_) return;
  Load(TargetScreen());
  picture_->WarmUp();
  // The window and its wait cursor, which the first showing would otherwise make.
  create();
  setCursor(Qt::WaitCursor);
  setCursor(Qt::ArrowCursor);
}

void Displayer::ShowPattern() {
  if (timing_) {
    if (timingLargest_) PutLargestPattern(state_);
    // From here, as from a click on the button.
    shownAt_.start();
    timedDrawing_ = drawingsDone_ + 1;
  }
  QScreen* screen = TargetScreen();
  // Prepared ahead for another screen: loaded afresh for this one.
  if (loaded_ && !shown_ && screen->geometry() != geometry()) loaded_ = false;
  const bool first = !loaded_;
  if (first) Load(screen);
  // A picture that a key kept is not shown again: the window opens on "Please
  // Wait" over the cleared picture, which the drawing then need not paint again.
  picture_->SetScaleModeTwips();
  PutMessage();
  shown_ = true;
  show();
  if (first) Yield();
  raise();
  activateWindow();
}

bool Displayer::event(QEvent* event) {
  // The drawing yields to the event loop: it starts from the loop, once the
  // activation has been handled everywhere, never inside it.
  if (event->type() == QEvent::WindowActivate)
    QMetaObject::invokeMethod(
        this, [this] { if (isVisible()) Activate(); }, Qt::QueuedConnection);
  return QWidget::event(event);
}

void Displayer::Activate() {
  if (!loaded_) return;
  if (drawing_) {
    // An activation during a drawing's yield: draw once more afterwards, with the
    // state as it then stands, rather than over the drawing under way.
    redrawWanted_ = true;
    return;
  }
  drawing_ = true;
  do {
    redrawWanted_ = false;
    DrawOnce();
  } while (redrawWanted_ && isVisible());
  drawing_ = false;
}

void Displayer::DrawOnce() {
  switch (FamilyOf(state_.ElementType)) {
    case TilingFamily::HexGrid:
      ShowHexTiling();
      break;
    case TilingFamily::OneElement:
      ShowPentagon();
      break;
    case TilingFamily::SquareGrid:
      ShowSquareTiling();
      break;
  }
  ++drawingsDone_;
  screenShowsDrawing_ = true;
  update();
  emit PatternShown();
}

void Displayer::PutMessage() {
  DisplaySurface& s = *picture_;
  s.SetBackColor(state_.BackColor);
  s.SetForeColor(state_.OutlineColor);
  if (pictureHolds_ == Holds::Message && pictureBack_ == s.BackColor() &&
      messageFore_ == s.ForeColor())
    return;
  ClearPicture();
  const float w = s.TextWidth(kPleaseWait);
  const float h = s.TextHeight(kPleaseWait);
  s.SetCurrentY((s.ScaleHeight() - h) / 2.0f);
  s.SetCurrentX((s.ScaleWidth() - w) / 2.0f);
  messageRect_ = QRectF(s.ToDeviceX(s.CurrentX()), s.ToDeviceY(s.CurrentY()), s.ToDeviceX(w) - s.ToDeviceX(0),
                        s.ToDeviceY(h) - s.ToDeviceY(0));
  s.Print(kPleaseWait);
  pictureHolds_ = Holds::Message;
  messageFore_ = s.ForeColor();
  screenShowsMessage_ = false;
}

QRect Displayer::MessageArea() const {
  const qreal ratio = picture_->Image().devicePixelRatio();
  const QRectF logical(messageRect_.topLeft() / ratio, messageRect_.size() / ratio);
  return logical.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void Displayer::ShowMessage() {
  PutMessage();
  // Where the window shows the cleared picture, only the message is new.
  if (!screenShowsMessage_) {
    if (screenShowsDrawing_)
      repaint();
    else
      repaint(MessageArea());
  }
  Yield();
  picture_->Cls();
  pictureHolds_ = Holds::Drawing;
  screenShowsMessage_ = false;
}

void Displayer::ClearPicture() {
  DisplaySurface& s = *picture_;
  if (pictureHolds_ == Holds::Nothing && pictureBack_ == s.BackColor()) {
    // Already clear: only the text position starts afresh, as it does on clearing.
    s.SetCurrentX(0.0f);
    s.SetCurrentY(0.0f);
    return;
  }
  s.Cls();
  pictureHolds_ = Holds::Nothing;
  pictureBack_ = s.BackColor();
  screenShowsMessage_ = false;
}

void Displayer::ShowSquareTiling() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Yield();
  picture_->SetScaleModeTwips();
  ShowMessage();
  picture_->TilePattern(state_, stretch_ ? stretch_() : true, ColorMode::Recorded);
  picture_->Flush();
  QApplication::restoreOverrideCursor();
}

void Displayer::ShowHexTiling() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  picture_->SetScaleModeTwips();
  ShowMessage();
  picture_->TilePattern(state_, stretch_ ? stretch_() : true, ColorMode::Recorded);
  picture_->Flush();
  QApplication::restoreOverrideCursor();
}

void Displayer::ShowPentagon() { ShowHexTiling(); }

void Displayer::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect area = event->rect();
  if (!picture_) {
    p.fillRect(area, Qt::black);
    return;
  }
  const QImage& image = picture_->Image();
  const qreal ratio = image.devicePixelRatio();
  auto copy = [&](const QRect& r) {
    p.drawImage(r, image, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
  };
  if (pictureHolds_ == Holds::Drawing) {
    copy(area);
  } else {
    // Mostly background: filled rather than copied, the message copied over it.
    p.fillRect(area, ToQColor(pictureBack_));
    if (pictureHolds_ == Holds::Message) copy(area & MessageArea());
  }
  if (pictureHolds_ == Holds::Message && area.contains(MessageArea()) &&
      (!screenShowsDrawing_ || area.contains(rect())))
    screenShowsMessage_ = true;
  if (area.contains(rect())) screenShowsDrawing_ = pictureHolds_ == Holds::Drawing;
  if (timing_ && drawingsDone_ == timedDrawing_ && !drawing_ && pictureHolds_ == Holds::Drawing) {
    timedDrawing_ = -1;
    // Reported once the painted picture has gone to the window system.
    QTimer::singleShot(0, this, &Displayer::ReportTiming);
  }
}

void Displayer::ReportTiming() {
  std::fprintf(stderr, "vantrel-display: %.2f ms %s %dx%d\n",
               static_cast<double>(shownAt_.nsecsElapsed()) / 1e6, timingFirst_ ? "first" : "warm",
               picture_->Raster().Width(), picture_->Raster().Height());
  std::fflush(stderr);
  timingFirst_ = false;
}

void Displayer::ReturnToMainWindow() {
  hide();
  // Shown again, the window is painted whole from the picture.
  screenShowsDrawing_ = false;
  screenShowsMessage_ = false;
  if (mainWindow_) {
    mainWindow_->raise();
    mainWindow_->activateWindow();
  }
}

void Displayer::mousePressEvent(QMouseEvent* event) {
  ReturnToMainWindow();
  picture_->Cls();
  pictureHolds_ = Holds::Nothing;
  pictureBack_ = picture_->BackColor();
  screenShowsMessage_ = false;
  event->accept();
  Yield();
}

void Displayer::keyPressEvent(QKeyEvent* event) {
  // Any key ends the display and goes no further; the picture stays.
  ReturnToMainWindow();
  event->accept();
}

}  // namespace vantrel
