#include "ui/stitching/stitch_along.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "render/painter_surface.h"
#include "render/template_document.h"

namespace vantrel {
namespace {

const QString kApplication = QStringLiteral("Vantrel");
// The caption is read from the work table: large and bold.
constexpr int kCaptionPoints = 22;
constexpr double kCardMarginPx = 16.0;

}  // namespace

StitchCanvas::StitchCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StitchCanvas"));
  setMinimumSize(200, 160);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StitchCanvas::SetTemplate(const StitchTemplate* stitches) {
  stitches_ = stitches;
  done_ = 0;
  cache_ = QImage();
  resizeEvent(nullptr);
  update();
}

void StitchCanvas::SetDone(int done) {
  done_ = done;
  update();
}

QPointF StitchCanvas::At(int hole) const {
  const MmPoint& p = stitches_->Holes[static_cast<std::size_t>(hole)];
  return origin_ + QPointF(p.X, p.Y) * scale_;
}

void StitchCanvas::resizeEvent(QResizeEvent*) {
  cache_ = QImage();
  if (!stitches_ || stitches_->WidthMm <= 0.0) return;
  const double w = std::max(width() - 2 * kCardMarginPx, 1.0);
  const double h = std::max(height() - 2 * kCardMarginPx, 1.0);
  scale_ = std::min(w / std::max(stitches_->WidthMm, 1e-6), h / std::max(stitches_->HeightMm, 1e-6));
  origin_ = QPointF((width() - stitches_->WidthMm * scale_) / 2.0, (height() - stitches_->HeightMm * scale_) / 2.0);
}

void StitchCanvas::DrawStitches(QImage& image, int from, int to) const {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = from; i < to; ++i) {
    const Stitch& s = stitches_->Stitches[static_cast<std::size_t>(i)];
    p.setPen(QPen(ToQColor(stitches_->Families[static_cast<std::size_t>(s.Family)].LineColor), 1.0));
    p.drawLine(At(s.From), At(s.To));
  }
}

void StitchCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(236, 232, 222));
  if (!stitches_ || stitches_->Stitches.empty()) return;
  const int done = std::clamp(done_, 0, static_cast<int>(stitches_->Stitches.size()));
  // The card and its holes, then the stitches made so far: drawn onto the cache
  // step by step going forward, afresh going back.
  if (cache_.size() != size() * devicePixelRatio() || done < cachedDone_) {
    cache_ = QImage(size() * devicePixelRatio(), QImage::Format_RGB32);
    cache_.setDevicePixelRatio(devicePixelRatio());
    cache_.fill(QColor(236, 232, 222));
    QPainter c(&cache_);
    c.setRenderHint(QPainter::Antialiasing, true);
    c.fillRect(QRectF(origin_.x() - 8, origin_.y() - 8, stitches_->WidthMm * scale_ + 16,
                      stitches_->HeightMm * scale_ + 16),
               Qt::white);
    c.setPen(Qt::NoPen);
    c.setBrush(QColor(150, 150, 150));
    const double r = std::clamp(scale_ * 0.4, 0.8, 2.5);
    for (std::size_t k = 0; k < stitches_->Holes.size(); ++k) c.drawEllipse(At(static_cast<int>(k)), r, r);
    c.end();
    cachedDone_ = 0;
  }
  if (done > cachedDone_) {
    DrawStitches(cache_, cachedDone_, done);
    cachedDone_ = done;
  }
  p.drawImage(0, 0, cache_);
  if (done == 0) return;
  // The current stitch: thick, with its two holes ringed (the first one filled).
  const Stitch& s = stitches_->Stitches[static_cast<std::size_t>(done - 1)];
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor colour = ToQColor(stitches_->Families[static_cast<std::size_t>(s.Family)].LineColor);
  p.setPen(QPen(Qt::black, 5.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(At(s.From), At(s.To));
  p.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(At(s.From), At(s.To));
  p.setPen(QPen(Qt::black, 2.0));
  p.setBrush(colour);
  p.drawEllipse(At(s.From), 6.0, 6.0);
  p.setBrush(Qt::white);
  p.drawEllipse(At(s.To), 6.0, 6.0);
}

StitchAlongWindow::StitchAlongWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("StitchAlongWindow"));
  setWindowTitle(tr("Vantrel: Stitch Along"));
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("StitchCaption"));
  QFont big = caption_->font();
  big.setPointSize(kCaptionPoints);
  big.setBold(true);
  caption_->setFont(big);
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setWordWrap(true);
  layout->addWidget(caption_);
  canvas_ = new StitchCanvas(this);
  layout->addWidget(canvas_, 1);

  auto* controls = new QHBoxLayout;
  back_ = new QPushButton(tr("< &Back"), this);
  play_ = new QPushButton(tr("&Play"), this);
  forward_ = new QPushButton(tr("&Forward >"), this);
  back_->setToolTip(tr("One stitch back (Left)"));
  forward_->setToolTip(tr("One stitch on (Right)"));
  play_->setToolTip(tr("Play or pause (Space)"));
  speed_ = new QSlider(Qt::Horizontal, this);
  speed_->setObjectName(QStringLiteral("StitchSpeed"));
  speed_->setRange(1, 20);
  speed_->setValue(2);
  speed_->setAccessibleName(tr("Speed in stitches per second"));
  speedLabel_ = new QLabel(this);
  jump_ = new QSpinBox(this);
  jump_->setObjectName(QStringLiteral("StitchJump"));
  jump_->setAccessibleName(tr("Stitch to go to"));
  go_ = new QPushButton(tr("&Go to"), this);
  controls->addWidget(back_);
  controls->addWidget(play_);
  controls->addWidget(forward_);
  controls->addSpacing(12);
  controls->addWidget(new QLabel(tr("Speed:"), this));
  controls->addWidget(speed_, 1);
  controls->addWidget(speedLabel_);
  controls->addSpacing(12);
  controls->addWidget(new QLabel(tr("Stitch:"), this));
  controls->addWidget(jump_);
  controls->addWidget(go_);
  layout->addLayout(controls);
  // The window's keys (arrows, Space, Home, End) reach it from the card, which holds
  // the focus; buttons and the slider take it only by Tab, so a click on Forward
  // leaves the arrows stepping instead of moving the focus or the speed.
  canvas_->setFocusPolicy(Qt::StrongFocus);
  const QList<QWidget*> byTab{back_, play_, forward_, speed_, go_};
  for (QWidget* w : byTab) w->setFocusPolicy(Qt::TabFocus);

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &StitchAlongWindow::Tick);
  connect(play_, &QPushButton::clicked, this, [this] { SetPlaying(!Playing()); });
  connect(back_, &QPushButton::clicked, this, [this] {
    SetPlaying(false);
    GoTo(position_ - 1);
  });
  connect(forward_, &QPushButton::clicked, this, [this] {
    SetPlaying(false);
    GoTo(position_ + 1);
  });
  connect(go_, &QPushButton::clicked, this, [this] { GoTo(jump_->value()); });
  connect(jump_, &QSpinBox::editingFinished, this, [this] {
    if (jump_->hasFocus()) GoTo(jump_->value());
  });
  auto speedChanged = [this](int perSecond) {
    speedLabel_->setText(tr("%1 a second").arg(perSecond));
    timer_->setInterval(1000 / std::max(perSecond, 1));
  };
  connect(speed_, &QSlider::valueChanged, this, speedChanged);
  speedChanged(speed_->value());
  resize(760, 720);
}

QString StitchAlongWindow::PositionKey(const QString& filePath) {
  const QString canonical = QFileInfo(filePath).absoluteFilePath();
  return QStringLiteral("StitchAlong/") +
         QString::fromLatin1(QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void StitchAlongWindow::ShowDesign(const Design& design, const QString& filePath) {
  SetPlaying(false);
  Remember();
  filePath_ = filePath;
  template_ = BuildStitchTemplate(design, StitchOptions{});
  canvas_->SetTemplate(&template_);
  jump_->setRange(0, StitchCount());
  int start = 0;
  if (!filePath.isEmpty()) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
    // A corrupt or stale value only moves the start: it is clamped to the stitches there are.
    start = settings.value(PositionKey(filePath), 0).toInt();
  } else if (design == sessionDesign_) {
    start = sessionPosition_;
  }
  sessionDesign_ = design;
  position_ = -1;
  GoTo(start);
  canvas_->setFocus();
}

void StitchAlongWindow::GoTo(int stitch) {
  const int next = std::clamp(stitch, 0, StitchCount());
  if (next == position_) return;
  position_ = next;
  canvas_->SetDone(position_);
  {
    const QSignalBlocker block(jump_);
    jump_->setValue(position_);
  }
  UpdateCaption();
  // While playing, the file's position is written now and then, and when play stops.
  if (!Playing() || position_ % 25 == 0) Remember();
  if (position_ >= StitchCount()) SetPlaying(false);
}

bool StitchAlongWindow::Playing() const { return timer_->isActive(); }

void StitchAlongWindow::SetPlaying(bool on) {
  if (on && position_ >= StitchCount()) on = false;
  if (on) {
    timer_->start();
  } else if (timer_->isActive()) {
    timer_->stop();
    Remember();
  }
  play_->setText(on ? tr("&Pause") : tr("&Play"));
}

void StitchAlongWindow::Tick() { GoTo(position_ + 1); }

void StitchAlongWindow::Remember() {
  sessionPosition_ = position_ < 0 ? 0 : position_;
  if (filePath_.isEmpty() || position_ < 0) return;
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
  settings.setValue(PositionKey(filePath_), position_);
}

void StitchAlongWindow::UpdateCaption() {
  const int count = StitchCount();
  back_->setEnabled(position_ > 0);
  forward_->setEnabled(position_ < count);
  play_->setEnabled(count > 0);
  if (count == 0) {
    caption_->setText(tr("The design has no filled areas: there is nothing to stitch."));
    return;
  }
  if (position_ == 0) {
    caption_->setText(tr("%1 stitches: press Play or Forward to begin").arg(CountText(count)));
    return;
  }
  const Stitch& s = template_.Stitches[static_cast<std::size_t>(position_ - 1)];
  const int colour = template_.Families[static_cast<std::size_t>(s.Family)].ColorIndex + 1;
  caption_->setText(tr("stitch %1 of %2: hole %3 to hole %4, colour %5")
                        .arg(CountText(position_), CountText(count), CountText(s.From + 1), CountText(s.To + 1))
                        .arg(colour));
}

void StitchAlongWindow::closeEvent(QCloseEvent* event) {
  SetPlaying(false);
  Remember();
  event->accept();
}

void StitchAlongWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
      SetPlaying(!Playing());
      return;
    case Qt::Key_Left:
      SetPlaying(false);
      GoTo(position_ - 1);
      return;
    case Qt::Key_Right:
      SetPlaying(false);
      GoTo(position_ + 1);
      return;
    case Qt::Key_Home:
      GoTo(0);
      return;
    case Qt::Key_End:
      GoTo(StitchCount());
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace vantrel
