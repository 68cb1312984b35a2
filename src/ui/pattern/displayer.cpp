#include "pattern/displayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "editor/element_types.h"
#include "painter_surface.h"
#include "pattern/display_surface.h"
#include "pattern/tiling.h"

namespace vantrel {

namespace {
const std::string kPleaseWait = "Please Wait";

void Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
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
}

Displayer::~Displayer() = default;

const QImage& Displayer::Picture() const { return picture_->Image(); }

void Displayer::Load() {
  // The window keeps the size of the screen it was first shown on.
  QScreen* screen = mainWindow_ && mainWindow_->screen() ? mainWindow_->screen() : QGuiApplication::primaryScreen();
  const QRect g = screen->geometry();
  setGeometry(g);
  picture_ = std::make_unique<DisplaySurface>(g.width(), g.height(), screen->devicePixelRatio(),
                                              logicalDpiX(), logicalDpiY());
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(30);
  picture_->SetFont(arial);
  loaded_ = true;
}

void Displayer::ShowPattern() {
  if (!loaded_) {
    Load();
    show();
    Yield();
  } else {
    show();
  }
  raise();
  activateWindow();
}

bool Displayer::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Activate();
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
  update();
  emit PatternShown();
}

void Displayer::ShowMessage() {
  DisplaySurface& s = *picture_;
  s.SetBackColor(state_.BackColor);
  s.SetForeColor(state_.OutlineColor);
  s.Cls();
  const float w = s.TextWidth(kPleaseWait);
  const float h = s.TextHeight(kPleaseWait);
  s.SetCurrentY((s.ScaleHeight() - h) / 2.0f);
  s.SetCurrentX((s.ScaleWidth() - w) / 2.0f);
  messageRect_ = QRectF(s.ToDeviceX(s.CurrentX()), s.ToDeviceY(s.CurrentY()), s.ToDeviceX(w) - s.ToDeviceX(0),
                        s.ToDeviceY(h) - s.ToDeviceY(0));
  s.Print(kPleaseWait);
  repaint();
  Yield();
  s.Cls();
}

void Displayer::ShowSquareTiling() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Yield();
  picture_->SetScaleModeTwips();
  ShowMessage();
  DrawPattern(state_, *picture_, stretch_ ? stretch_() : true, ColorMode::Recorded);
  picture_->Flush();
  QApplication::restoreOverrideCursor();
}

void Displayer::ShowHexTiling() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  picture_->SetScaleModeTwips();
  ShowMessage();
  DrawPattern(state_, *picture_, stretch_ ? stretch_() : true, ColorMode::Recorded);
  picture_->Flush();
  QApplication::restoreOverrideCursor();
}

void Displayer::ShowPentagon() { ShowHexTiling(); }

void Displayer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (picture_)
    p.drawImage(QPoint(0, 0), picture_->Image());
  else
    p.fillRect(rect(), Qt::black);
}

void Displayer::ReturnToMainWindow() {
  hide();
  if (mainWindow_) {
    mainWindow_->raise();
    mainWindow_->activateWindow();
  }
}

void Displayer::mousePressEvent(QMouseEvent* event) {
  ReturnToMainWindow();
  picture_->Cls();
  event->accept();
  Yield();
}

void Displayer::keyPressEvent(QKeyEvent* event) {
  // Any key ends the display and goes no further; the picture stays.
  ReturnToMainWindow();
  event->accept();
}

}  // namespace vantrel
