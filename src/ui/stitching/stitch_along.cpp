/*
 * Plays a stitching pattern on screen one stitch at a time: a canvas paints the card with the
 * stitches made, and a window around it holds the controls. Buttons, keys, the jump box and the
 * play timer move the position through GoTo, which hands it to the canvas, the caption and the
 * stored settings. The canvas holds only a pointer to the window's template, so a new design goes
 * through SetTemplate before it is drawn. Place turns position and zoom into a scale and an
 * origin, which painting and labels then read.
 */
#include "ui/stitching/stitch_along.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLineF>
#include <QScreen>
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

#include "io/design_file.h"
#include "render/painter_surface.h"
#include "render/template_document.h"

namespace vantrel {
namespace {

const QString kApplication = QStringLiteral("Vantrel");
// The caption is read from the work table: large and bold.
constexpr int kCaptionPoints = 22;
// A caption longer than a line of the large type is set smaller, down to this.
constexpr int kSmallestCaptionPoints = 10;
constexpr double kCardMarginPx = 16.0;
// Hole numbers are shown this far round the current stitch's holes, at most so many.
constexpr double kLabelReachPx = 90.0;
constexpr std::size_t kMostLabels = 24;
// Zoomed in, the current stitch is kept this far (a share of the view) from its edges.
constexpr double kCalmEdge = 0.15;
constexpr double kZooms[] = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0};

// In pixels: 0.4 mm at the current scale, held between 0.8 and 2.5. At 4 px per mm it is 1.6; from
// 6.25 px per mm upwards it stays at 2.5, so holes do not swell with the zoom.
double HoleRadius(double pxPerMm) { return std::clamp(pxPerMm * 0.4, 0.8, 2.5); }

// A line touches the box if an end lies inside it or if it cuts one of the four sides. The first
// test is needed for a line wholly inside, which cuts no side, and for the zero-length line used
// before the first stitch.
bool Crosses(const QLineF& line, const QRectF& box) {
  if (box.contains(line.p1()) || box.contains(line.p2())) return true;
  const QPointF c[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
  for (int i = 0; i < 4; ++i)
    if (line.intersects(QLineF(c[i], c[(i + 1) % 4]), nullptr) == QLineF::BoundedIntersection) return true;
  return false;
}

QFont LabelFont() {
  QFont f;
  f.setPointSize(9);
  return f;
}

}  // namespace

StitchCanvas::StitchCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StitchCanvas"));
  setMinimumSize(200, 160);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The template is not copied: it must outlive its use here. The cached image is dropped because a
// new design can arrive at the same address and land on the same scale and origin, which would
// make the old picture look current.
void StitchCanvas::SetTemplate(const StitchTemplate* stitches) {
  stitches_ = stitches;
  done_ = 0;
  cache_ = QImage();
  Place();
  update();
}

// The number is stored as given; the readers clamp it to the stitches there are. Place runs before
// the repaint because the step may move the view.
void StitchCanvas::SetDone(int done) {
  done_ = done;
  Place();
  update();
}

void StitchCanvas::SetZoom(double zoom) {
  zoom_ = std::max(zoom, 1.0);
  Place();
  update();
}

// Millimetres on the card times the scale, plus the card's corner in widget pixels. It needs a
// template and a hole number within range; neither is checked here.
QPointF StitchCanvas::At(int hole) const {
  const MmPoint& p = stitches_->Holes[static_cast<std::size_t>(hole)];
  return origin_ + QPointF(p.X, p.Y) * scale_;
}

// In card millimetres, not pixels, so that Place can use it before the scale is settled. Without
// stitches the box is empty.
QRectF StitchCanvas::CurrentStitchBox() const {
  if (!stitches_ || stitches_->Stitches.empty()) return {};
  const int done = std::clamp(done_, 0, static_cast<int>(stitches_->Stitches.size()));
  // Before the first stitch, the hole where the needle first comes up.
  const Stitch& s = stitches_->Stitches[static_cast<std::size_t>(std::max(done - 1, 0))];
  const MmPoint& a = stitches_->Holes[static_cast<std::size_t>(s.From)];
  const MmPoint& b = done == 0 ? a : stitches_->Holes[static_cast<std::size_t>(s.To)];
  return QRectF(QPointF(std::min(a.X, b.X), std::min(a.Y, b.Y)), QPointF(std::max(a.X, b.X), std::max(a.Y, b.Y)));
}

void StitchCanvas::resizeEvent(QResizeEvent*) { Place(); }

// Works out scale_ and origin_ for the present size, position and zoom. Whatever changes one of
// these has to call it, or the painting and the labels would use the old view.
void StitchCanvas::Place() {
  if (!stitches_ || stitches_->WidthMm <= 0.0) return;
  const double w = std::max(width() - 2 * kCardMarginPx, 1.0);
  const double h = std::max(height() - 2 * kCardMarginPx, 1.0);
  // The tighter direction decides. A card of 400 x 200 mm in a widget of 832 x 632 px has 800 x
  // 600 px to fill, so the scale is min(2, 3) = 2 px per mm.
  fitScale_ = std::min(w / std::max(stitches_->WidthMm, 1e-6), h / std::max(stitches_->HeightMm, 1e-6));
  // Kept before scale_ is overwritten, to tell further down whether the scale changed.
  const double previousScale = scale_;
  // Both holes of the current stitch stay in view: a stitch too long for the zoom
  // chosen is shown at the closest of the halvings it fits.
  const QRectF box = CurrentStitchBox();
  double zoom = zoom_;
  // The stitch may take 70% of the view, the same share as the calm area below. At 2 px per mm and
  // zoom 4, a stitch 100 mm wide would need 800 px; in a view 832 px wide only 582 are allowed, so
  // the zoom drops to 2 and the stitch takes 400 px.
  while (zoom > 1.0 && (box.width() * fitScale_ * zoom > width() * (1.0 - 2 * kCalmEdge) ||
                        box.height() * fitScale_ * zoom > height() * (1.0 - 2 * kCalmEdge)))
    zoom /= 2.0;
  // SetZoom accepts values between the halvings: 1.5 halved would be 0.75, smaller than the whole
  // card.
  zoom = std::max(zoom, 1.0);
  scale_ = fitScale_ * zoom;
  const QSizeF card(stitches_->WidthMm * scale_, stitches_->HeightMm * scale_);
  const QPointF centred((width() - card.width()) / 2.0, (height() - card.height()) / 2.0);
  if (zoom <= 1.0) {
    origin_ = centred;
    return;
  }
  // The view moves only when the current stitch nears its edge, so that stepping
  // along a row of holes does not shake the card under the eye.
  const QRectF onScreen(origin_ + box.topLeft() * scale_, origin_ + box.bottomRight() * scale_);
  const QRectF calm = QRectF(rect()).adjusted(width() * kCalmEdge, height() * kCalmEdge, -width() * kCalmEdge,
                                              -height() * kCalmEdge);
  // The origin still on hand was worked out for the previous scale, so after a change of scale it
  // means nothing and the stitch is centred anew.
  if (previousScale != scale_ || !calm.contains(onScreen)) {
    origin_ = QPointF(width() / 2.0, height() / 2.0) - box.center() * scale_;
  }
  // The card never leaves a gap on a side where more of it lies beyond.
  const auto clampAxis = [](double o, double cardSize, double viewSize, double centredO) {
    // A card that fits on this axis is centred. Passing this test also guarantees that the lower
    // bound of the clamp below is not above the upper one, which std::clamp requires.
    if (cardSize + 2 * kCardMarginPx <= viewSize) return centredO;
    // With a view of 600 px and a card of 1000, the origin stays between -416 and 16: at either
    // end the card's edge stands one margin inside the view. A stitch near the card's edge is
    // therefore not always in the middle.
    return std::clamp(o, viewSize - kCardMarginPx - cardSize, kCardMarginPx);
  };
  origin_ = QPointF(clampAxis(origin_.x(), card.width(), width(), centred.x()),
                    clampAxis(origin_.y(), card.height(), height(), centred.y()));
}

// Places numbers greedily in widget pixels: the current stitch's holes first, then the others by
// distance, each in the first of four corners that is free. The result depends on scale_ and
// origin_, so Place must have run for the present state.
std::vector<StitchCanvas::HoleLabel> StitchCanvas::NearLabels() const {
  std::vector<HoleLabel> labels;
  if (!stitches_ || stitches_->Stitches.empty()) return labels;
  const int done = std::clamp(done_, 0, static_cast<int>(stitches_->Stitches.size()));
  const Stitch& s = stitches_->Stitches[static_cast<std::size_t>(std::max(done - 1, 0))];
  // Before the first stitch only the hole where the needle comes up counts, and the line below
  // shrinks to a point.
  std::vector<int> ends{s.From};
  if (done > 0) ends.push_back(s.To);
  const QLineF current(At(s.From), At(done > 0 ? s.To : s.From));
  const QFontMetricsF metrics(LabelFont());
  const double ring = HoleRadius(scale_) + 2.0;
  const QRectF view = rect();
  // Holes near the stitch's ends, nearest first; a number never covers a hole.
  std::vector<std::pair<double, int>> near;
  std::vector<QPointF> around;
  for (std::size_t k = 0; k < stitches_->Holes.size(); ++k) {
    const QPointF at = At(static_cast<int>(k));
    double d = 1e300;
    for (int e : ends) d = std::min(d, QLineF(at, At(e)).length());
    // Holes up to 150 px away are collected as obstacles though only those within 90 px may get a
    // number: a number at the rim of the reach can lie over a hole further out.
    if (d > kLabelReachPx + 60.0 || !view.contains(at)) continue;
    around.push_back(at);
    if (d <= kLabelReachPx) near.emplace_back(d, static_cast<int>(k));
  }
  // Equal distances fall back to the lower hole number, so the choice does not vary from one paint
  // to the next.
  std::sort(near.begin(), near.end());
  // Reads the labels placed so far by reference, so each accepted number narrows the room for the
  // next.
  const auto fits = [&](const QRectF& box) {
    // The current stitch is painted 5 px wide, 2.5 px to each side of its line; the 3 px of
    // clearance keep numbers off it.
    if (!view.contains(box) || Crosses(current, box.adjusted(-3, -3, 3, 3))) return false;
    for (const HoleLabel& l : labels)
      if (l.Box.intersects(box)) return false;
    // Growing the box by the ring and testing the hole's centre keeps the whole dot clear, not
    // just its middle.
    for (const QPointF& p : around)
      if (box.adjusted(-ring, -ring, ring, ring).contains(p)) return false;
    return true;
  };
  // With always set, a hole in view gets its number even where no corner is free.
  const auto place = [&](int hole, bool always) {
    // The ends of the current stitch turn up again among the near holes at distance 0; this keeps
    // them from being numbered twice.
    for (const HoleLabel& l : labels)
      if (l.Hole == hole) return;
    const QString text = CountText(hole + 1);
    const QSizeF size(metrics.horizontalAdvance(text) + 4.0, metrics.height());
    const QPointF at = At(hole);
    // One pixel more than the ring, so that a number is not refused because of its own hole. At 5
    // px per mm the radius is 2 and the ring 4: the box starts 5 px away and, grown by the ring,
    // still 1 px away.
    const double off = ring + 1.0;
    // Tried in this order: above right, below right, above left, below left.
    const QRectF tries[] = {
        QRectF(at + QPointF(off, -off - size.height()), size), QRectF(at + QPointF(off, off), size),
        QRectF(at + QPointF(-off - size.width(), -off - size.height()), size),
        QRectF(at + QPointF(-off - size.width(), off), size)};
    for (const QRectF& box : tries) {
      if (fits(box)) {
        labels.push_back({hole, box});
        return;
      }
    }
    // The fallback for the current stitch's holes is above right, even over something else,
    // because the caption refers to these numbers.
    if (always && view.contains(at)) labels.push_back({hole, tries[0]});
  };
  for (int e : ends) place(e, true);
  for (const auto& [d, hole] : near) {
    // The current stitch's own numbers count towards the limit.
    if (labels.size() >= kMostLabels) break;
    place(hole, false);
  }
  return labels;
}

// Draws the stitches at indexes from up to but not including to. They go over what the image
// already holds, so the cache can grow a stitch at a time.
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
  // The widget is declared opaque, so Qt does not clear it first: every pixel has to be painted
  // here, also when there is nothing to show.
  p.fillRect(rect(), QColor(236, 232, 222));
  if (!stitches_ || stitches_->Stitches.empty()) return;
  const int done = std::clamp(done_, 0, static_cast<int>(stitches_->Stitches.size()));
  // The card and its holes, then the stitches made so far: drawn onto the cache
  // step by step going forward, afresh going back or when the view moves.
  if (cache_.size() != size() * devicePixelRatio() || done < cachedDone_ || cacheScale_ != scale_ ||
      cacheOrigin_ != origin_) {
    // The image has the screen's real pixels: at a ratio of 2, a widget of 640 x 440 gets 1280 x
    // 880. Setting the ratio on it lets the drawing go on in widget coordinates.
    cache_ = QImage(size() * devicePixelRatio(), QImage::Format_RGB32);
    cache_.setDevicePixelRatio(devicePixelRatio());
    cache_.fill(QColor(236, 232, 222));
    QPainter c(&cache_);
    c.setRenderHint(QPainter::Antialiasing, true);
    // The white reaches 8 px beyond the pattern, half the margin Place leaves, so holes on the
    // card's edge are not cut.
    c.fillRect(QRectF(origin_.x() - 8, origin_.y() - 8, stitches_->WidthMm * scale_ + 16,
                      stitches_->HeightMm * scale_ + 16),
               Qt::white);
    c.setPen(Qt::NoPen);
    c.setBrush(QColor(150, 150, 150));
    const double r = HoleRadius(scale_);
    for (std::size_t k = 0; k < stitches_->Holes.size(); ++k) c.drawEllipse(At(static_cast<int>(k)), r, r);
    // An image takes one painter at a time, and DrawStitches opens its own on this one.
    c.end();
    cachedDone_ = 0;
    cacheScale_ = scale_;
    cacheOrigin_ = origin_;
  }
  // From 9 stitches to 10 only index 9 is added; after a fresh start the count is 0 and all the
  // stitches made are drawn.
  if (done > cachedDone_) {
    DrawStitches(cache_, cachedDone_, done);
    cachedDone_ = done;
  }
  p.drawImage(0, 0, cache_);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Painted on the widget and not into the cache, so the highlight is gone at the next step and
  // only the thin line stays.
  if (done > 0) {
    // The current stitch: thick, with its two holes ringed (the first one filled).
    const Stitch& s = stitches_->Stitches[static_cast<std::size_t>(done - 1)];
    const QColor colour = ToQColor(stitches_->Families[static_cast<std::size_t>(s.Family)].LineColor);
    // Black at 5 px under the colour at 3 px leaves a 1 px outline on both sides, which keeps a
    // pale thread visible on the white card.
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
  p.setFont(LabelFont());
  for (const HoleLabel& l : NearLabels()) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(l.Box);
    p.setPen(Qt::black);
    p.drawText(l.Box, Qt::AlignCenter, CountText(l.Hole + 1));
  }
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
  // The caption keeps the height of one line of its large type whatever it says, so
  // the card keeps its room from stitch to stitch; a long one is set smaller.
  caption_->setText(QStringLiteral("0"));
  caption_->setFixedHeight(caption_->sizeHint().height());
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
  // Stitches per second: the interval runs from 1000 ms down to 50 ms.
  speed_->setRange(1, 20);
  speed_->setValue(2);
  speed_->setAccessibleName(tr("Speed in stitches per second"));
  speedLabel_ = new QLabel(this);
  jump_ = new QSpinBox(this);
  jump_->setObjectName(QStringLiteral("StitchJump"));
  jump_->setAccessibleName(tr("Stitch to go to"));
  go_ = new QPushButton(tr("&Go to"), this);
  zoom_ = new QComboBox(this);
  zoom_->setObjectName(QStringLiteral("StitchZoom"));
  zoom_->setAccessibleName(tr("Zoom"));
  zoom_->setToolTip(tr("Closer to the current stitch (+ and -)"));
  // Each entry carries its factor as data, which the canvas receives when the index changes. The
  // first entry is 1, the canvas's own starting zoom, so nothing has to be sent at the start.
  for (double z : kZooms)
    zoom_->addItem(z == 1.0 ? tr("Whole card") : tr("%1 x").arg(z), z);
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
  controls->addSpacing(12);
  auto* zoomLabel = new QLabel(tr("&Zoom:"), this);
  zoomLabel->setBuddy(zoom_);
  controls->addWidget(zoomLabel);
  controls->addWidget(zoom_);
  layout->addLayout(controls);
  // The window's keys (arrows, Space, Home, End) reach it from the card, which holds
  // the focus; buttons and the slider take it only by Tab, so a click on Forward
  // leaves the arrows stepping instead of moving the focus or the speed.
  canvas_->setFocusPolicy(Qt::StrongFocus);
  const QList<QWidget*> byTab{back_, play_, forward_, speed_, go_, zoom_};
  for (QWidget* w : byTab) w->setFocusPolicy(Qt::TabFocus);

  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &StitchAlongWindow::Tick);
  connect(play_, &QPushButton::clicked, this, [this] { SetPlaying(!Playing()); });
  // A jump, typed or clicked, hands the keys back to the card, so that the arrows
  // step on from there instead of moving the cursor in the box.
  connect(back_, &QPushButton::clicked, this, [this] {
    // Stopping comes first, so that GoTo finds play off and stores the new position at once.
    SetPlaying(false);
    GoTo(position_ - 1);
    canvas_->setFocus();
  });
  connect(forward_, &QPushButton::clicked, this, [this] {
    SetPlaying(false);
    GoTo(position_ + 1);
    canvas_->setFocus();
  });
  // A jump does not stop play: it goes on from the new stitch, unless that is the last.
  connect(go_, &QPushButton::clicked, this, [this] {
    GoTo(jump_->value());
    canvas_->setFocus();
  });
  connect(jump_, &QSpinBox::editingFinished, this, [this] {
    // The signal also comes when the box loses the focus, and handing the focus to the card below
    // causes just that. Only Enter in the box may jump.
    if (!jump_->hasFocus()) return;
    GoTo(jump_->value());
    canvas_->setFocus();
  });
  // Sent only for a choice made by the user; a zoom by key changes the index without it.
  connect(zoom_, &QComboBox::activated, this, [this] { canvas_->setFocus(); });
  connect(zoom_, &QComboBox::currentIndexChanged, this,
          [this](int index) { canvas_->SetZoom(zoom_->itemData(index).toDouble()); });
  auto speedChanged = [this](int perSecond) {
    speedLabel_->setText(tr("%1 a second").arg(perSecond));
    timer_->setInterval(1000 / std::max(perSecond, 1));
  };
  connect(speed_, &QSlider::valueChanged, this, speedChanged);
  // The slider got its value before the connection was made, so the label and the interval are set
  // by hand once.
  speedChanged(speed_->value());
  // The start size keeps the whole window, frame and buttons, on a small screen.
  const QRect screenArea = screen()->availableGeometry();
  resize(std::min(760, screenArea.width() - 40), std::min(680, screenArea.height() - 60));
}

// The path is hashed because QSettings reads a slash in a key as a group. The path is made
// absolute but links are not resolved, so a file opened through a link has a position of its own.
QString StitchAlongWindow::PositionKey(const QString& filePath) {
  const QString canonical = QFileInfo(filePath).absoluteFilePath();
  return QStringLiteral("StitchAlong/") +
         QString::fromLatin1(QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString StitchAlongWindow::DesignKey(const QString& filePath) { return PositionKey(filePath) + QStringLiteral("-design"); }

QString StitchAlongWindow::DesignHash(const Design& design) {
  return QString::fromLatin1(QCryptographicHash::hash(DesignToJson(design), QCryptographicHash::Sha1).toHex());
}

// Play is stopped and the old position stored before filePath_ and designHash_ change; afterwards
// it would be written under the new file's key.
void StitchAlongWindow::ShowDesign(const Design& design, const QString& filePath) {
  SetPlaying(false);
  Remember();
  filePath_ = filePath;
  designHash_ = DesignHash(design);
  template_ = BuildStitchTemplate(design, StitchOptions{});
  canvas_->SetTemplate(&template_);
  jump_->setRange(0, StitchCount());
  int start = 0;
  if (!filePath.isEmpty()) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
    // A corrupt or stale value only moves the start: it is clamped to the stitches there are.
    if (settings.value(DesignKey(filePath)).toString() == designHash_)
      start = settings.value(PositionKey(filePath), 0).toInt();
  } else if (design == sessionDesign_) {
    // Remember has just set this above, so showing the same untitled design again returns to where
    // it stood.
    start = sessionPosition_;
  }
  sessionDesign_ = design;
  // No real position equals -1, so GoTo cannot return early. Otherwise a new design starting at 0
  // after an old one at 0 would keep the old caption and buttons.
  position_ = -1;
  GoTo(start);
  canvas_->setFocus();
}

// Clamps any request, so callers may pass one before the start or one past the end; a request that
// changes nothing ends before any work.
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
  // Comes last: stopping at the end also stores the final position, which the test above may have
  // passed over while playing.
  if (position_ >= StitchCount()) SetPlaying(false);
}

bool StitchAlongWindow::Playing() const { return timer_->isActive(); }

// Play is refused at the last stitch, and with no stitches at all. The button's text is set either
// way, so it matches the timer after a refusal too.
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

// The session's position is updated for every design, the settings only for one with a file.
// Position and design hash are written together, since ShowDesign trusts the one only if the other
// matches.
void StitchAlongWindow::Remember() {
  sessionPosition_ = position_ < 0 ? 0 : position_;
  if (filePath_.isEmpty() || position_ < 0) return;
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
  settings.setValue(PositionKey(filePath_), position_);
  settings.setValue(DesignKey(filePath_), designHash_);
}

void StitchAlongWindow::UpdateCaption() {
  const int count = StitchCount();
  back_->setEnabled(position_ > 0);
  forward_->setEnabled(position_ < count);
  play_->setEnabled(count > 0);
  if (count == 0) {
    caption_->setText(tr("The design has no filled areas: there is nothing to stitch."));
  } else if (position_ == 0) {
    caption_->setText(tr("%1 stitches: press Play or Forward to begin").arg(CountText(count)));
  } else {
    // Position 1 stands for index 0. Holes are stored from 0 as well and shown from 1, as on the
    // canvas labels.
    const Stitch& s = template_.Stitches[static_cast<std::size_t>(position_ - 1)];
    const StitchFamily& family = template_.Families[static_cast<std::size_t>(s.Family)];
    caption_->setText(tr("stitch %1 of %2: hole %3 to hole %4, colour %5 %6")
                          .arg(CountText(position_), CountText(count), CountText(s.From + 1), CountText(s.To + 1))
                          .arg(family.ColorIndex + 1)
                          .arg(NamedColourText(family.LineColor)));
  }
  FitCaption();
}

// Tries each size from the largest down and takes the first whose wrapped text fits the label's
// fixed height. Starting from the top each time lets the type grow again for a shorter text or a
// wider window.
void StitchAlongWindow::FitCaption() {
  QFont font = caption_->font();
  const QRect room = caption_->contentsRect();
  for (int points = kCaptionPoints;; --points) {
    font.setPointSize(points);
    // The huge height leaves the text room to wrap freely, so the result is the height it really
    // needs. At the smallest size the loop ends even if that is still too much.
    const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                       Qt::AlignCenter | Qt::TextWordWrap, caption_->text());
    if (need.height() <= room.height() || points <= kSmallestCaptionPoints) break;
  }
  if (font != caption_->font()) caption_->setFont(font);
}

void StitchAlongWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitCaption();
}

// Goes through the combo box, so its entry and the canvas agree. At either end of the list a
// further step changes nothing.
void StitchAlongWindow::StepZoom(int by) {
  zoom_->setCurrentIndex(std::clamp(zoom_->currentIndex() + by, 0, zoom_->count() - 1));
}

void StitchAlongWindow::closeEvent(QCloseEvent* event) {
  SetPlaying(false);
  Remember();
  event->accept();
}

// The card does not handle these keys itself, so Qt passes them up to the window.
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
      // Home leaves play running, which then goes on from the start; End stops it through GoTo.
      GoTo(0);
      return;
    case Qt::Key_End:
      GoTo(StitchCount());
      return;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so the key counts without Shift too.
    case Qt::Key_Equal:
      StepZoom(1);
      return;
    case Qt::Key_Minus:
      StepZoom(-1);
      return;
    case Qt::Key_Escape:
      close();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace vantrel
