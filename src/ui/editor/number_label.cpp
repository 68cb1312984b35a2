/*
 * Shows a number in a framed label that behaves like a spin box but does not change itself. Mouse,
 * keys and assistive tools only emit requests; the text changes when SetCaption is called, which
 * then reports the new value. The number is held only as that text and read back through
 * CaptionValue.
 */
#include "ui/editor/number_label.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include "model/editor/spin_rules.h"

namespace vantrel {

namespace {

/** A number label as assistive tools see it: a spin box with a value and bounds. */
class NumberLabelAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit NumberLabelAccessible(NumberLabel* label) : QAccessibleWidget(label, QAccessible::SpinBox) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast picks the right base here, since a void pointer can no longer be adjusted to the
    // second base class.
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Label()->text();
    return QAccessibleWidget::text(t);
  }
  // A caption that does not read as a number is reported as the minimum.
  QVariant currentValue() const override { return Label()->Value(Label()->Minimum()); }
  void setCurrentValue(const QVariant& value) override {
    // A tool may send a number outside the range: with 1 to 10, 15 becomes 10. std::clamp needs
    // bounds in order, so SetRange must not be given lo above hi.
    const int v = std::clamp(value.toInt(), Label()->Minimum(), Label()->Maximum());
    emit Label()->ValueRequested(v);
  }
  QVariant maximumValue() const override { return Label()->Maximum(); }
  QVariant minimumValue() const override { return Label()->Minimum(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  NumberLabel* Label() const { return static_cast<NumberLabel*>(widget()); }
};

QAccessibleInterface* NumberLabelFactory(const QString& className, QObject* object) {
  // Null for other classes leaves them to Qt's remaining factories.
  if (className == QLatin1String(NumberLabel::staticMetaObject.className()) && object && object->isWidgetType())
    return new NumberLabelAccessible(static_cast<NumberLabel*>(object));
  return nullptr;
}

}  // namespace

NumberLabel::NumberLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
  // Qt keeps one list of factories and adds each only once.
  QAccessible::installFactory(NumberLabelFactory);
  setTextFormat(Qt::PlainText);  // digits only; an ampersand is no access key here
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  // A plain label takes no focus, and without it keyPressEvent would get no keys.
  setFocusPolicy(Qt::StrongFocus);
  setText(caption);
}

void NumberLabel::SetCaption(const QString& caption) {
  // An unchanged caption is not announced again.
  if (caption == text()) return;
  setText(caption);
  emit Changed();
  // Built after setText, because Value reads the new caption.
  QAccessibleValueChangeEvent event(this, Value(lo_));
  QAccessible::updateAccessibility(&event);
}

int NumberLabel::Value(int fallback) const {
  return CaptionValue(text().toStdString()).value_or(fallback);
}

void NumberLabel::SetRange(int lo, int hi) {
  lo_ = lo;
  hi_ = hi;
}

void NumberLabel::mousePressEvent(QMouseEvent* event) {
  emit Pressed(event->button(), event->globalPosition().toPoint());
  event->accept();
}

void NumberLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: emit StepRequested(+1); break;
    case Qt::Key_Down: emit StepRequested(-1); break;
    case Qt::Key_PageUp: emit StepRequested(+5); break;
    case Qt::Key_PageDown: emit StepRequested(-5); break;
    // The menu key stands in for a right click at the label's centre.
    case Qt::Key_Menu:
      emit Pressed(Qt::RightButton, mapToGlobal(rect().center()));
      break;
    default:
      QLabel::keyPressEvent(event);
      // Leaves before the accept below, so that keys not handled here can travel on to the parent.
      return;
  }
  event->accept();
}

}  // namespace vantrel
