/*
 * Shows a picture from a backing image inside a frame and paints the keyboard focus ring over it,
 * never into the image. EnsureSurface creates that image on demand and keeps it at the widget's
 * size and pixel ratio, so drawing, painting and the mapping of positions go through it first.
 * Mouse and keyboard presses end in the same Pressed signal in user units, so listeners need one
 * path for both. Targets come anew from a callback and may have shrunk, so the focused index is
 * clamped before use. Assistive tools hear of changes by a comparison of the items before and
 * after.
 */
#include "ui/editor/picture_box.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "model/editor/key_navigation.h"
#include "ui/accessibility/picture_items.h"

namespace vantrel {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  // Qt no longer clears the widget before a paint, so paintEvent has to cover it: the frame at the
  // edge, the image inside.
  setAttribute(Qt::WA_OpaquePaintEvent);
  InstallAccessibleFactory();
}

// Creates the surface at first use; later calls compare it with the widget and return at once when
// nothing differs.
void PictureBox::EnsureSurface() {
  const QSize inside = contentsRect().size();
  const double dpr = devicePixelRatioF();
  if (!surface_) {
    surface_ = std::make_unique<ImageSurface>(inside.width(), inside.height(), dpr,
                                              logicalDpiX(), logicalDpiY());
    surface_->SetFont(font_);
    return;
  }
  const QImage& img = surface_->Image();
  if (qRound(surface_->DeviceWidth()) != inside.width() ||
      qRound(surface_->DeviceHeight()) != inside.height() || img.devicePixelRatio() != dpr) {
    if (redraw_) {
      // Drawn afresh at the new size, so lines and numbers stay crisp.
      surface_->Resize(inside.width(), inside.height(), dpr);
      // The resize comes first because Redraw calls EnsureSurface again, which should then find
      // matching sizes and go on to the callback.
      Redraw();
      return;
    }
    // A new size or a move to a screen of another pixel ratio: keep what is drawn.
    const QImage old = img;
    // `img` refers to the surface's own image, so the copy has to be taken before this call
    // changes it.
    surface_->Resize(inside.width(), inside.height(), dpr);
    QPainter p(&surface_->Image());
    p.drawImage(QPointF(0, 0), old);
  }
}

PainterSurface& PictureBox::Surface() {
  EnsureSurface();
  return *surface_;
}

// Const for callers, yet it can create or resize the image, and after a size change even run the
// redraw callback.
const QImage& PictureBox::Image() const {
  const_cast<PictureBox*>(this)->EnsureSurface();
  return surface_->Image();
}

// Adds the frame's inset to the surface position; mousePressEvent takes it off again. With a line
// width of 1, surface position 50 lies at 51 in the widget.
QPointF PictureBox::ToWidget(float x, float y) const {
  const_cast<PictureBox*>(this)->EnsureSurface();
  const QPoint origin = contentsRect().topLeft();
  return QPointF(origin.x() + surface_->ToDeviceX(x), origin.y() + surface_->ToDeviceY(y));
}

void PictureBox::SetSurfaceFont(const QFont& font) {
  font_ = font;
  baseFont_ = font;
  if (surface_) surface_->SetFont(font);
}

void PictureBox::SetFontZoom(double zoom) {
  QFont f = baseFont_;
  if (baseFont_.pointSizeF() > 0) f.setPointSizeF(baseFont_.pointSizeF() * zoom);
  if (f == font_) return;
  font_ = f;
  if (surface_) {
    surface_->SetFont(f);
    Redraw();
  }
}

void PictureBox::SetRedraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }

void PictureBox::Redraw() {
  if (!redraw_ || redrawing_) return;
  // The flag goes up before EnsureSurface, so a size change found there only resizes: the nested
  // Redraw returns at once and the callback draws once.
  redrawing_ = true;
  EnsureSurface();
  redraw_();
  redrawing_ = false;
  update();
}

void PictureBox::SetKeyTargets(std::function<std::vector<KeyTarget>()> targets) {
  targets_ = std::move(targets);
}

void PictureBox::SetDescribeTarget(std::function<QString(int)> describe) { describe_ = std::move(describe); }

std::vector<KeyTarget> PictureBox::Targets() const { return targets_ ? targets_() : std::vector<KeyTarget>{}; }

void PictureBox::SetFocusedTarget(int index) {
  const int count = static_cast<int>(Targets().size());
  // An index past either end goes to the nearest target: of 5 targets, 9 becomes 4. With none it
  // becomes 0.
  ReportItemChanges([&] { focused_ = count == 0 ? 0 : std::clamp(index, 0, count - 1); });
  Announce();
  AnnounceFocusedItem();
  update();
}

void PictureBox::Announce() {
  if (!describe_ || Targets().empty()) return;
  const QString text = describe_(focused_);
  // paintEvent comes here too, so an unchanged text is not set again.
  if (text != accessibleDescription()) setAccessibleDescription(text);
}

void PictureBox::AnnounceFocusedItem() {
  if (!items_ || !hasFocus() || Targets().empty()) return;
  QAccessibleEvent focus(this, QAccessible::Focus);
  // The child index is the target index, so the accessible children have to keep the order of the
  // targets.
  focus.setChild(focused_);
  QAccessible::updateAccessibility(&focus);
}

QRect PictureBox::TargetRect(int index) const {
  const std::vector<KeyTarget> targets = Targets();
  if (index < 0 || index >= static_cast<int>(targets.size())) return {};
  const KeyTarget& t = targets[static_cast<std::size_t>(index)];
  // normalized() covers a user scale that flips an axis and swaps the corners; toAlignedRect()
  // rounds outwards, so the whole ring lies inside.
  return QRectF(ToWidget(t.X - t.HalfWidth, t.Y - t.HalfHeight), ToWidget(t.X + t.HalfWidth, t.Y + t.HalfHeight))
      .normalized()
      .toAlignedRect();
}

void PictureBox::PressTarget(int index, Qt::MouseButton button) {
  const std::vector<KeyTarget> targets = Targets();
  if (index < 0 || index >= static_cast<int>(targets.size())) return;
  const KeyTarget t = targets[static_cast<std::size_t>(index)];
  ReportItemChanges([&] { emit Pressed(button, t.X, t.Y, mapToGlobal(ToWidget(t.X, t.Y).toPoint())); });
}

// Looks at each item's description and state before and after `change`, then sends one event for
// each difference. Only indexes present in both looks are compared, as `change` may add or remove
// items.
void PictureBox::ReportItemChanges(const std::function<void()>& change) {
  // Qt passes the events on only while a tool listens; without one the items need no second look.
  QAccessibleInterface* self = items_ && QAccessible::isActive() ? QAccessible::queryAccessibleInterface(this) : nullptr;
  if (!self) {
    change();
    return;
  }
  struct Seen {
    QString Description;
    QAccessible::State State;
  };
  const auto look = [self] {
    std::vector<Seen> seen;
    for (int i = 0; i < self->childCount(); ++i)
      seen.push_back({self->child(i)->text(QAccessible::Description), self->child(i)->state()});
    return seen;
  };
  const std::vector<Seen> before = look();
  change();
  const std::vector<Seen> after = look();
  // A press can change more than its own item: the old line colour loses its mark.
  for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
    if (before[i].Description != after[i].Description) {
      QAccessibleEvent event(this, QAccessible::DescriptionChanged);
      event.setChild(static_cast<int>(i));
      QAccessible::updateAccessibility(&event);
    }
    // In this event a set bit means that the flag changed, not that it is on.
    QAccessible::State changed;
    changed.checked = before[i].State.checked != after[i].State.checked;
    changed.selected = before[i].State.selected != after[i].State.selected;
    if (changed.checked || changed.selected) {
      QAccessibleStateChangeEvent event(this, changed);
      event.setChild(static_cast<int>(i));
      QAccessible::updateAccessibility(&event);
    }
  }
}

void PictureBox::SetAccessibleItems(std::shared_ptr<const PictureItems> items) { items_ = std::move(items); }

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  EnsureSurface();
  QPainter p(this);
  p.drawImage(contentsRect().topLeft(), surface_->Image());
  const std::vector<KeyTarget> targets = Targets();
  if (!hasFocus() || targets.empty()) return;
  // The element or the grid may have changed under the ring.
  focused_ = std::clamp(focused_, 0, static_cast<int>(targets.size()) - 1);
  Announce();
  if (!keyboardFocus_) return;
  // The ring lies over the picture, never in it: two colours, so it shows on any fill.
  const KeyTarget& t = targets[static_cast<std::size_t>(std::clamp(focused_, 0, static_cast<int>(targets.size()) - 1))];
  const QPointF a = ToWidget(t.X - t.HalfWidth, t.Y - t.HalfHeight);
  const QPointF b = ToWidget(t.X + t.HalfWidth, t.Y + t.HalfHeight);
  const QRectF ring = QRectF(a, b).normalized();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  // The pen grows with the target: a ring 48 wide gets a width of 4, one of 24 or less keeps the
  // minimum of 2.
  const double width = std::max(2.0, ring.width() / 12.0);
  p.setPen(QPen(palette().color(QPalette::Highlight), width));
  t.Round ? p.drawEllipse(ring) : p.drawRect(ring);
  p.setPen(QPen(palette().color(QPalette::HighlightedText), 1.0));
  // Half of the outer pen lies inside the ring, so the inner line moves in by that half and half
  // of its own pixel: 2.5 for a width of 4.
  const QRectF inner = ring.adjusted(width / 2 + 0.5, width / 2 + 0.5, -width / 2 - 0.5, -width / 2 - 0.5);
  t.Round ? p.drawEllipse(inner) : p.drawRect(inner);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  EnsureSurface();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  EnsureSurface();
  if (keyboardFocus_) {
    keyboardFocus_ = false;
    update();
  }
  const QPointF local = event->position() - QPointF(contentsRect().topLeft());
  const float x = surface_->FromDeviceX(local.x());
  const float y = surface_->FromDeviceY(local.y());
  ReportItemChanges([&] { emit Pressed(event->button(), x, y, event->globalPosition().toPoint()); });
  event->accept();
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
  const std::vector<KeyTarget> targets = Targets();
  if (targets.empty()) {
    QFrame::keyPressEvent(event);
    return;
  }
  focused_ = std::clamp(focused_, 0, static_cast<int>(targets.size()) - 1);
  if (!keyboardFocus_) {
    keyboardFocus_ = true;
    update();
  }
  const auto move = [&](KeyDirection direction) {
    std::vector<Point> points;
    points.reserve(targets.size());
    for (const KeyTarget& t : targets) points.push_back({t.X, t.Y});
    // The points keep the order of the targets, so the index found is a target index. With nothing
    // in that direction the ring stays.
    if (auto next = NearestInDirection(points, static_cast<std::size_t>(focused_), direction))
      SetFocusedTarget(static_cast<int>(*next));
  };
  switch (event->key()) {
    case Qt::Key_Left: move(KeyDirection::Left); break;
    case Qt::Key_Right: move(KeyDirection::Right); break;
    case Qt::Key_Up: move(KeyDirection::Up); break;
    case Qt::Key_Down: move(KeyDirection::Down); break;
    case Qt::Key_Home: SetFocusedTarget(0); break;
    case Qt::Key_End: SetFocusedTarget(static_cast<int>(targets.size()) - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      // The press a mouse would make at the target's centre, left button or, with Shift, right.
      PressTarget(focused_, event->modifiers() & Qt::ShiftModifier ? Qt::RightButton : Qt::LeftButton);
      // The press may have changed what the focused target has to say.
      Announce();
      break;
    }
    default:
      QFrame::keyPressEvent(event);
      return;
  }
  // Also reached when the ring could not move, so an arrow key at the edge does not go on to the
  // parent.
  event->accept();
}

void PictureBox::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  const Qt::FocusReason r = event->reason();
  // Focus that comes by a click or by the window's activation leaves the ring hidden until the
  // next key.
  keyboardFocus_ = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
  Announce();
  AnnounceFocusedItem();
  update();
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  update();
}

}  // namespace vantrel
