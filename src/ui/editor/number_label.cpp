#include "editor/number_label.h"

#include <QMouseEvent>

#include "editor/spin_rules.h"

namespace vantrel {

NumberLabel::NumberLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // digits only; an ampersand is no access key here
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setText(caption);
}

void NumberLabel::SetCaption(const QString& caption) {
  if (caption == text()) return;
  setText(caption);
  emit Changed();
}

int NumberLabel::Value(int fallback) const {
  return CaptionValue(text().toStdString()).value_or(fallback);
}

void NumberLabel::mousePressEvent(QMouseEvent* event) {
  emit Pressed(event->button(), event->globalPosition().toPoint());
  event->accept();
}

}  // namespace vantrel
