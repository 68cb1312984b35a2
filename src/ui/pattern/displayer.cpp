#include "ui/pattern/displayer.h"

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "model/editor/line_family.h"
#include "render/painter_surface.h"
#include "ui/pattern/display_surface.h"
#include "model/pattern/tiling.h"

namespace vantrel {

namespace {
const std::string kPleaseWait = "Please Wait";

void Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

/**
 * Runs `rows(top, bottom)` over the rows [top, bottom) of a full-screen area in
 * bands on several of the pool's threads, this one among them; a small area
 * stays on this one.
 */
void InBands(WorkerPool& pool, int top, int bottom, int width, const std::function<void(int, int)>& rows) {
  constexpr int kPixelsPerBand = 1 << 19;
  const int height = bottom - top;
  const int bands = std::clamp(static_cast<int>(static_cast<qint64>(height) * width / kPixelsPerBand), 1,
                               std::min(8, WorkerPool::UsableCpus()));
  auto band = [&](std::size_t i) {
    const int k = static_cast<int>(i);
    rows(top + height * k / bands, top + height * (k + 1) / bands);
  };
  try {
    pool.ForEach(static_cast<std::size_t>(bands), bands, band);
  } catch (const std::system_error&) {
    // No threads to be had (they start before any band): all of it here.
    for (int i = 0; i < bands; ++i) band(static_cast<std::size_t>(i));
  }
}
}  // namespace

Displayer::Displayer(const ElementState& state, std::function<bool()> stretch, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint),
      state_(state),
      stretch_(std::move(stretch)),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("Displayer"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::ArrowCursor);
}

Displayer::~Displayer() { FinishAhead(); }

const QImage& Displayer::Picture() const {
  FinishAhead();
  return picture_->Image();
}

QScreen* Displayer::TargetScreen() const {
  return mainWindow_ && mainWindow_->screen() ? mainWindow_->screen()
                                              : QGuiApplication::primaryScreen();
}

void Displayer::Load(QScreen* screen) {
  FinishAhead();
  aheadHolds_ = false;
  // The window keeps the size of the screen it was first shown on.
  const QRect g = screen->geometry();
  setGeometry(g);
  picture_ = std::make_unique<DisplaySurface>(g.width(), g.height(), screen->devicePixelRatio(),
                                              logicalDpiX(), logicalDpiY());
  ratio_ = picture_->Image().devicePixelRatio();
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(30);
  picture_->SetFont(arial);
  // Loading the font and starting the threads take longer than a drawing: done now.
  picture_->TextWidth(kPleaseWait);
  picture_->StartThreads();
  pictureHolds_ = Holds::Nothing;
  pictureBack_ = picture_->BackColor();
  message_ = QImage();
  loaded_ = true;
}

void Displayer::Prepare() {
  if (loaded_) return;
  Load(TargetScreen());
  // The message in the colours of the moment, its glyphs drawn once.
  MakeMessage();
  picture_->WarmUp();
  pictureHolds_ = Holds::Nothing;
  pictureBack_ = picture_->BackColor();
  // The window, its pixels and its wait cursor, which the first showing would
  // otherwise make; the pixels are touched once, so that their memory is in place.
  create();
  if (QBackingStore* store = backingStore()) {
    store->resize(size());
    const QRect all(QPoint(0, 0), size());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
      QPainter p(device);
      p.fillRect(all, ToQColor(state_.BackColor));
    }
    store->endPaint();
  }
  setCursor(Qt::WaitCursor);
  setCursor(Qt::ArrowCursor);
}

void Displayer::ShowPattern() {
  // A drawing begun at an earlier showing that no activation took.
  FinishAhead();
  QScreen* screen = TargetScreen();
  // Prepared ahead for another screen: loaded afresh for this one.
  if (loaded_ && !shown_ && screen->geometry() != geometry()) loaded_ = false;
  const bool first = !loaded_;
  if (first) Load(screen);
  if (!isVisible()) {
    // A picture that a key kept is not shown again: the window opens on "Please
    // Wait" over the cleared picture, while the pattern is drawn behind it.
    MakeMessage();
    showsPicture_ = false;
    screenShowsMessage_ = false;
    StartAhead();
  }
  shown_ = true;
  show();
  if (first) Yield();
  raise();
  activateWindow();
}

void Displayer::StartAhead() {
  aheadFrom_ = state_;
  aheadStretch_ = stretch_ ? stretch_() : true;
  aheadFailed_ = false;
  DisplaySurface& s = *picture_;
  s.SetScaleModeTwips();
  const bool clear = !(pictureHolds_ == Holds::Nothing && pictureBack_ == s.BackColor());
  pictureHolds_ = Holds::Drawing;
  pictureBack_ = s.BackColor();
  try {
    ahead_ = workers_.Start([this, clear, &s] {
      try {
        if (clear) {
          s.Cls();
        } else {
          s.SetCurrentX(0.0f);
          s.SetCurrentY(0.0f);
        }
        s.TilePattern(aheadFrom_, aheadStretch_, ColorMode::Recorded);
        s.Flush();
      } catch (...) {
        // The activation then draws on its own thread, and reports what fails there.
        aheadFailed_ = true;
      }
      emit DrawnAhead();
    });
    aheadHolds_ = true;
  } catch (const std::system_error&) {
    // No thread to spare: the activation draws it.
    aheadHolds_ = false;
  }
}

void Displayer::FinishAhead() const {
  // The job keeps its own failure, so waiting throws nothing.
  ahead_.Wait();
}

bool Displayer::TakeAhead() {
  FinishAhead();
  const bool kept = aheadHolds_ && !aheadFailed_ && state_ == aheadFrom_ &&
                    (stretch_ ? stretch_() : true) == aheadStretch_;
  aheadHolds_ = false;
  return kept;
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
  emit Activated();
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
  paintingSignalled_ = false;
  showsPicture_ = true;
  screenShowsMessage_ = false;
  screenShowsDrawing_ = true;
  // Painted now, before the main window's own updates that the display's showing caused.
  repaint();
  emit PatternShown();
}

void Displayer::MakeMessage() {
  if (aheadHolds_ || !ahead_.Done()) {
    // The message is made in the picture: a drawing begun there is given up.
    if (!message_.isNull() && messageBack_ == state_.BackColor && messageFore_ == state_.OutlineColor)
      return;
    FinishAhead();
    aheadHolds_ = false;
  }
  DisplaySurface& s = *picture_;
  s.SetBackColor(state_.BackColor);
  s.SetForeColor(state_.OutlineColor);
  if (!message_.isNull() && messageBack_ == s.BackColor() && messageFore_ == s.ForeColor())
    return;
  s.SetScaleModeTwips();
  ClearPicture();
  const float w = s.TextWidth(kPleaseWait);
  const float h = s.TextHeight(kPleaseWait);
  s.SetCurrentY((s.ScaleHeight() - h) / 2.0f);
  s.SetCurrentX((s.ScaleWidth() - w) / 2.0f);
  messageRect_ = QRectF(s.ToDeviceX(s.CurrentX()), s.ToDeviceY(s.CurrentY()), s.ToDeviceX(w) - s.ToDeviceX(0),
                        s.ToDeviceY(h) - s.ToDeviceY(0));
  s.Print(kPleaseWait);
  pictureHolds_ = Holds::Message;
  // The window paints the message from its own copy, whatever the picture holds.
  const QImage& image = s.Image();
  const qreal ratio = image.devicePixelRatio();
  const QRect area = MessageArea();
  const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
  messagePixels_ = pixels & image.rect();
  message_ = image.copy(messagePixels_);
  message_.setDevicePixelRatio(ratio);
  messageBack_ = s.BackColor();
  messageFore_ = s.ForeColor();
  screenShowsMessage_ = false;
}

QRect Displayer::MessageArea() const {
  const QRectF logical(messageRect_.topLeft() / ratio_, messageRect_.size() / ratio_);
  return logical.toAlignedRect().adjusted(-2, -2, 2, 2);
}

void Displayer::ShowMessage() {
  MakeMessage();
  if (showsPicture_) {
    showsPicture_ = false;
    screenShowsMessage_ = false;
  }
  // Where the window shows the cleared picture, only the message is new.
  if (!screenShowsMessage_) {
    if (screenShowsDrawing_)
      repaint();
    else
      repaint(MessageArea());
  }
  Yield();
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
}

void Displayer::DrawTiling() {
  ShowMessage();
  if (TakeAhead()) return;
  DisplaySurface& s = *picture_;
  s.SetBackColor(state_.BackColor);
  s.SetForeColor(state_.OutlineColor);
  s.SetScaleModeTwips();
  ClearPicture();
  pictureHolds_ = Holds::Drawing;
  s.TilePattern(state_, stretch_ ? stretch_() : true, ColorMode::Recorded);
  s.Flush();
}

void Displayer::ShowSquareTiling() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Yield();
  DrawTiling();
  QApplication::restoreOverrideCursor();
}

void Displayer::ShowHexTiling() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DrawTiling();
  QApplication::restoreOverrideCursor();
}

void Displayer::ShowPentagon() { ShowHexTiling(); }

QImage* Displayer::PaintTarget(QPainter& painter) const {
  // The window's own pixels when the painter paints into them unmoved and they
  // match the picture's; otherwise (a grab, another pixel layout) none.
  QBackingStore* store = backingStore();
  QPaintEngine* engine = painter.paintEngine();
  if (!store || !engine || engine->paintDevice() != store->paintDevice()) return nullptr;
  QPaintDevice* device = store->paintDevice();
  if (device->devType() != QInternal::Image || !painter.deviceTransform().isIdentity()) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
      image->width() != picture_->Raster().Width() || image->height() != picture_->Raster().Height())
    return nullptr;
  return image;
}

void Displayer::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect area = event->rect();
  if (!picture_) {
    p.fillRect(area, Qt::black);
    return;
  }
  QImage* target = PaintTarget(p);
  const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio_, QSizeF(area.size()) * ratio_).toAlignedRect() &
                       QRect(0, 0, picture_->Raster().Width(), picture_->Raster().Height());
  if (showsPicture_) {
    if (!paintingSignalled_) {
      paintingSignalled_ = true;
      emit PaintingPicture();
    }
    picture_->Flush();
    const LineRaster& raster = picture_->Raster();
    if (target) {
      // Copied straight into the window's pixels, on several threads.
      uchar* to = const_cast<uchar*>(target->constBits());
      const qsizetype toStride = target->bytesPerLine();
      const std::uint32_t* from = raster.Pixels();
      InBands(workers_, pixels.top(), pixels.bottom() + 1, pixels.width(), [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
          std::memcpy(to + y * toStride + pixels.left() * 4,
                      from + static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.Stride()) + pixels.left(),
                      static_cast<std::size_t>(pixels.width()) * 4);
      });
    } else {
      const QImage& image = picture_->Image();
      p.drawImage(area, image, QRectF(QPointF(area.topLeft()) * ratio_, QSizeF(area.size()) * ratio_));
    }
  } else {
    // The cleared picture with the message: filled rather than copied.
    if (target) {
      uchar* to = const_cast<uchar*>(target->constBits());
      const qsizetype toStride = target->bytesPerLine();
      const std::uint32_t back = LineRaster::ToPixel(messageBack_);
      InBands(workers_, pixels.top(), pixels.bottom() + 1, pixels.width(), [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
          std::fill_n(reinterpret_cast<std::uint32_t*>(to + y * toStride) + pixels.left(), pixels.width(), back);
      });
    } else {
      p.fillRect(area, ToQColor(messageBack_));
    }
    const QRect message = MessageArea();
    if (area.intersects(message)) p.drawImage(QPointF(messagePixels_.topLeft()) / ratio_, message_);
    if (area.contains(message) && (!screenShowsDrawing_ || area.contains(rect()))) {
      if (!screenShowsMessage_) emit MessageOnScreen();
      screenShowsMessage_ = true;
    }
  }
  if (area.contains(rect())) screenShowsDrawing_ = showsPicture_;
}

void Displayer::ReturnToMainWindow() {
  hide();
  // Shown again, the window is painted whole.
  screenShowsDrawing_ = false;
  screenShowsMessage_ = false;
  if (mainWindow_) {
    mainWindow_->raise();
    mainWindow_->activateWindow();
  }
}

void Displayer::mousePressEvent(QMouseEvent* event) {
  ReturnToMainWindow();
  FinishAhead();
  aheadHolds_ = false;
  picture_->Cls();
  pictureHolds_ = Holds::Nothing;
  pictureBack_ = picture_->BackColor();
  event->accept();
  Yield();
}

void Displayer::keyPressEvent(QKeyEvent* event) {
  // Any key ends the display and goes no further; the picture stays.
  ReturnToMainWindow();
  event->accept();
}

}  // namespace vantrel
