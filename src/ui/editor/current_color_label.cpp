#include "ui/editor/current_color_label.h"

#include <QPainter>
#include <qdrawutil.h>

#include "ui/accessibility/picture_items.h"

namespace vantrel {

CurrentColorLabel::CurrentColorLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { InstallAccessibleFactory(); }

QColor CurrentColorLabel::FrameColor() const { return window()->palette().color(QPalette::WindowText); }

void CurrentColorLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  // A plain box takes the text colour; it is drawn over in the window's frame colour.
  if (frameShape() != QFrame::Box || lineWidth() <= 0) return;
  QPainter painter(this);
  qDrawPlainRect(&painter, frameRect(), FrameColor(), lineWidth());
}

}  // namespace vantrel
