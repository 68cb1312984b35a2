#include "ui/window/scaled_layout.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <array>
#include <cmath>

#include "ui/editor/picture_box.h"
#include "ui/editor/spin_button.h"
#include "ui/window/zoom_store.h"

namespace vantrel {

namespace {
// Must stay in ascending order: ZoomIn takes the first larger step and ZoomOut searches from the
// back for the first smaller one.
constexpr std::array<double, 11> kZoomSteps = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 6.0};
/** Factors closer than this are the same step. */
constexpr double kSameFactor = 0.005;

// Rounds to the nearest pixel, halves away from zero: 10 at 1.25 is 12.5 and gives 13.
int Scaled(int v, double f) { return static_cast<int>(std::lround(v * f)); }
}  // namespace

ScaledLayout::ScaledLayout(QMainWindow& window, QWidget& client, std::vector<PictureBox*> pictures)
    : QObject(&window), window_(window), client_(client), pictures_(std::move(pictures)) {
  base_ = client.minimumSize();
  baseFont_ = client.font();
  for (QWidget* w : client.findChildren<QWidget*>()) {
    // The arrows of a spin control follow their control's size by themselves.
    if (qobject_cast<SpinButton*>(w->parentWidget())) continue;
    items_.push_back({w, w->geometry(), w->parentWidget() == &client, w->testAttribute(Qt::WA_SetFont), w->font()});
  }
  client.installEventFilter(this);
  bar_ = window.menuBar();
}

int ScaledLayout::ScaleBar(double factor) {
  if (!bar_ || std::abs(factor - barFactor_) < 1e-9) return 0;
  const int before = bar_->sizeHint().height();
  // Taken when it first leaves the start size: by then the style has settled its font.
  if (barFactor_ == 1.0) {
    barBaseFont_ = bar_->font();
    barOwnFont_ = bar_->testAttribute(Qt::WA_SetFont);
    barBaseHeight_ = before;
    if (!startExtra_) startExtra_ = window_.isVisible() ? window_.size() - client_.size() : Extra();
  }
  if (factor == 1.0) {
    // Back to the font it had, inherited as before unless it was its own.
    bar_->setFont(barOwnFont_ ? barBaseFont_ : QFont());
  } else {
    QFont f = barBaseFont_;
    f.setPointSizeF(barBaseFont_.pointSizeF() * factor);
    bar_->setFont(f);
  }
  barFactor_ = factor;
  return bar_->sizeHint().height() - before;
}

QSize ScaledLayout::Extra() const {
  // What the window holds beside its inside: the menu bar, at its present size. Once the
  // bar has grown, the window's minimum follows it for a while, so the start's measure counts.
  if (startExtra_) {
    const int barGrowth = barFactor_ != 1.0 && bar_ ? bar_->sizeHint().height() - barBaseHeight_ : 0;
    return *startExtra_ + QSize(0, barGrowth);
  }
  const QSize minimum = window_.minimumSize();
  if (minimum.width() >= base_.width() && minimum.height() >= base_.height()) return minimum - base_;
  return window_.size() - client_.size();
}

double ScaledLayout::MaxFactor() const {
  const QScreen* screen = window_.screen();
  if (!screen) return kMaxZoom;
  const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
  const QSize room = screen->availableGeometry().size() - frame - Extra();
  // The tighter direction decides: room for 1500 x 900 over a base of 600 x 400 gives 2.5 and
  // 2.25, so 2.25.
  const double f = std::min(static_cast<double>(room.width()) / base_.width(),
                            static_cast<double>(room.height()) / base_.height());
  return std::clamp(f, kMinZoom, kMaxZoom);
}

void ScaledLayout::ZoomTo(double factor) {
  const double f = std::clamp(factor, kMinZoom, std::max(kMinZoom, MaxFactor()));
  if (window_.isMaximized() || window_.isFullScreen()) window_.showNormal();
  // The bar first, so that the window's size has room for it at its new height.
  ScaleBar(f);
  barEcho_ = 0;
  // The window's minimum follows the bar's height; it must know the new one before the resize,
  // and the inside's passing sizes on the way leave the bar alone.
  const QScopedValueRollback<bool> zooming(zooming_, true);
  if (window_.layout()) window_.layout()->activate();
  const QSize size = QSize(Scaled(base_.width(), f), Scaled(base_.height(), f)) + Extra();
  window_.resize(size);
  // A window that grows past the screen's edge moves back just enough, and returns
  // to where it stood once it is small enough again, unless it was moved since.
  if (const QScreen* screen = window_.screen()) {
    const QPoint now = window_.frameGeometry().topLeft();
    const QPoint from = unmovedAt_ && now == movedTo_ ? *unmovedAt_ : now;
    const QRect room = screen->availableGeometry();
    QRect frame(from, size + (window_.frameGeometry().size() - window_.geometry().size()));
    if (frame.right() > room.right()) frame.moveRight(room.right());
    if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
    if (frame.left() < room.left()) frame.moveLeft(room.left());
    if (frame.top() < room.top()) frame.moveTop(room.top());
    if (frame.topLeft() != now) window_.move(frame.topLeft());
    if (frame.topLeft() != from) {
      unmovedAt_ = from;
      movedTo_ = frame.topLeft();
    } else {
      unmovedAt_.reset();
    }
  }
  // Before the window shows, its inside is laid out later; the factor is known now.
  if (!window_.isVisible()) Apply(f);
}

void ScaledLayout::ZoomIn() {
  for (double step : kZoomSteps)
    if (step > factor_ + kSameFactor) {
      ZoomTo(step);
      return;
    }
  // Beyond the last step, the largest factor that fits is left.
  ZoomTo(MaxFactor());
}

void ScaledLayout::ZoomOut() {
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
    if (*it < factor_ - kSameFactor) {
      ZoomTo(*it);
      return;
    }
}

void ScaledLayout::SetActions(QAction* zoomIn, QAction* zoomOut, QAction* actualSize) {
  zoomIn_ = zoomIn;
  zoomOut_ = zoomOut;
  actualSize_ = actualSize;
  connect(zoomIn, &QAction::triggered, this, &ScaledLayout::ZoomIn);
  connect(zoomOut, &QAction::triggered, this, &ScaledLayout::ZoomOut);
  connect(actualSize, &QAction::triggered, this, [this] { ZoomTo(kMinZoom); });
  UpdateActions();
}

void ScaledLayout::UpdateActions() {
  if (!zoomIn_) return;
  // An item that would change nothing stays disabled.
  zoomIn_->setEnabled(factor_ < MaxFactor() - kSameFactor || window_.isMaximized());
  zoomOut_->setEnabled(factor_ > kMinZoom + kSameFactor);
  // A window made larger one way only keeps factor 1 and is still off its actual size.
  actualSize_->setEnabled(factor_ > kMinZoom + kSameFactor || client_.size() != base_);
}

void ScaledLayout::Restore() {
  const ZoomStore store;
  // The factor comes before the maximised state, because ZoomTo would return a maximised window to
  // normal.
  if (const auto f = store.Factor()) ZoomTo(*f);
  if (store.Maximized()) window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
}

void ScaledLayout::Save() const {
  // Saves the factor last used in a normal window, not the one that maximising produced.
  ZoomStore().Save(normalFactor_, window_.isMaximized());
}

bool ScaledLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &client_ && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    const QSize size = resize->size();
    const double f = std::min(static_cast<double>(size.width()) / base_.width(),
                              static_cast<double>(size.height()) / base_.height());
    // The inside that the bar's own growth took: the bar keeps its size, or the two would chase each other.
    const bool echo = barEcho_ != 0 && size.width() == resize->oldSize().width() &&
                      size.height() - resize->oldSize().height() == -barEcho_;
    barEcho_ = 0;
    Apply(std::clamp(f, kMinZoom, kMaxZoom), !echo && !zooming_);
  }
  return QObject::eventFilter(watched, event);
}

void ScaledLayout::Apply(double factor, bool withBar) {
  // Snap to a step within rounding, so that Zoom In lands on whole steps.
  for (double step : kZoomSteps)
    if (std::abs(factor - step) < 1.0 / base_.width()) factor = step;
  const bool changed = std::abs(factor - factor_) > 1e-9;
  factor_ = factor;
  if (!window_.isMaximized() && !window_.isFullScreen()) normalFactor_ = factor;
  const QSize laid(Scaled(base_.width(), factor), Scaled(base_.height(), factor));
  const QPoint offset((client_.width() - laid.width()) / 2, (client_.height() - laid.height()) / 2);
  QFont clientFont = baseFont_;
  clientFont.setPointSizeF(baseFont_.pointSizeF() * factor);
  client_.setFont(clientFont);
  for (const Item& item : items_) {
    if (!item.Widget) continue;
    const QRect& b = item.Base;
    QRect r(Scaled(b.x(), factor), Scaled(b.y(), factor), Scaled(b.width(), factor), Scaled(b.height(), factor));
    if (item.TopLevel) r.translate(std::max(0, offset.x()), std::max(0, offset.y()));
    item.Widget->setGeometry(r);
    if (auto* arrows = qobject_cast<SpinButton*>(item.Widget)) arrows->SetZoom(factor);
    if (item.OwnFont) {
      QFont f = item.BaseFont;
      f.setPointSizeF(item.BaseFont.pointSizeF() * factor);
      item.Widget->setFont(f);
    }
  }
  for (PictureBox* p : pictures_) p->SetFontZoom(factor);
  if (withBar) barEcho_ = ScaleBar(factor);
  UpdateActions();
  if (changed) emit FactorChanged(factor);
}

}  // namespace vantrel
