/*
 * Stacks two tool buttons into a spin control and passes their clicks on as its own signals. The
 * zoom changes only how the arrows are painted; the size of the buttons follows the widget's own
 * size.
 */
#include "ui/editor/spin_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace vantrel {

namespace {

/** A tool button whose arrow grows with the zoom; at the start size the style draws it as ever. */
class ZoomedArrowButton : public QToolButton {
 public:
  explicit ZoomedArrowButton(QWidget* parent) : QToolButton(parent) {}

  void SetZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (zoom_ <= 1.0) {
      QToolButton::paintEvent(event);
      return;
    }
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The button at its size without its arrow, then the arrow drawn at the start size and scaled.
    const Qt::ArrowType arrow = option.arrowType;
    option.features &= ~QStyleOptionToolButton::Arrow;
    option.arrowType = Qt::NoArrow;
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    // initFrom() knows the widget's general state but not that the button is held down.
    if (isDown()) arrowOption.state |= QStyle::State_Sunken;
    // The arrow's box is the button's size divided by the zoom, laid around the origin. A 30 x 20
    // button at zoom 2 gives 15 x 10, which the painter, moved to the centre, scales back to full
    // size.
    const QSizeF small = QSizeF(size()) / zoom_;
    arrowOption.rect = QRectF(QPointF(-small.width() / 2, -small.height() / 2), small).toRect();
    p.translate(QRectF(rect()).center());
    p.scale(zoom_, zoom_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawPrimitive(arrow == Qt::UpArrow ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, arrowOption);
  }

 private:
  double zoom_ = 1.0;
};

}  // namespace

SpinButton::SpinButton(QWidget* parent)
    : QWidget(parent), up_(new ZoomedArrowButton(this)), down_(new ZoomedArrowButton(this)) {
  up_->setObjectName(QStringLiteral("UpArrow"));
  down_->setObjectName(QStringLiteral("DownArrow"));
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // While a button is held, clicked comes again after 400 ms and then every 80 ms, so each
    // repeat is one more step. Without a focus policy a press leaves the keyboard focus where it
    // was.
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(400);
    b->setAutoRepeatInterval(80);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(up_, &QToolButton::clicked, this, &SpinButton::UpArrow);
  connect(down_, &QToolButton::clicked, this, &SpinButton::DownArrow);
}

void SpinButton::SetZoom(double zoom) {
  // The cast holds because the constructor makes both buttons of this class.
  for (QToolButton* b : {up_, down_}) static_cast<ZoomedArrowButton*>(b)->SetZoom(zoom);
}

void SpinButton::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  // The lower button takes the odd pixel: a height of 25 splits into 12 and 13.
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace vantrel
