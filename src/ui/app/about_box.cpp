#include "ui/app/about_box.h"

#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/app/center_form.h"
#include "ui/app/help_topics.h"
#include "ui/app/help_viewer.h"

namespace vantrel {

namespace {

constexpr int kFormWidthTwips = 4995;
constexpr int kFormHeightTwips = 2955;  // down to the OK button and its margin; Label4 ends there too
constexpr int kImagePixels = 32;

constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                              Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QScreen* ScreenOf(const QWidget& window) {
  QScreen* screen = nullptr;
  if (QWidget* parent = window.parentWidget()) screen = parent->window()->screen();
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen;
}

// The window manager's frame of a window once it is known; empty before that.
QMargins KnownFrame(const QWidget* window) {
  const QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

QFont SansSerif(double points) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

}  // namespace

FormAbout::FormAbout(const QString& versionText, std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags),
      showHelp_(std::move(showHelp)),
      image1_(new QLabel(this)),
      label1_(new QLabel(this)),
      versionLabel_(new QLabel(this)),
      label4_(new QLabel(this)),
      command1_(new QPushButton(this)),
      command2_(new QPushButton(this)) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(QStringLiteral("About Vantrel"));
  setFont(SansSerif(8.25));
  // Window-modal: the main window waits, the help viewer stays usable.
  setWindowModality(Qt::WindowModal);

  QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const double dpiX = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  const double dpiY = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  auto place = [&](QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                   TwipsToPixels(height, dpiY));
  };

  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setPixmap(QIcon(QStringLiteral(":/vantrel/vantrel.svg")).pixmap(kImagePixels, kImagePixels));
  image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(image1_, 240, 120, 480, 480);

  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setText(QStringLiteral("Vantrel"));
  label1_->setFont(SansSerif(18));
  label1_->move(TwipsToPixels(960, dpiX), TwipsToPixels(180, dpiY));
  label1_->adjustSize();

  versionLabel_->setObjectName(QStringLiteral("VersionLabel"));
  versionLabel_->setText(QStringLiteral("Version ") + versionText);
  place(versionLabel_, 960, 600, 3915, 195);

  command2_->setObjectName(QStringLiteral("Command2"));
  command2_->setText(QStringLiteral("About the Author"));
  place(command2_, 3060, 1620, 1695, 375);
  connect(command2_, &QPushButton::clicked, this, [this] {
    if (showHelp_) showHelp_(help::kAboutTheAuthorTopic);
  });

  label4_->setObjectName(QStringLiteral("Label4"));
  label4_->setText(ContactLines().join(QLatin1Char('\n')));
  label4_->setWordWrap(true);
  label4_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(label4_, 960, 1980, 2775, 975);

  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setText(QStringLiteral("&OK"));
  command1_->setDefault(true);
  place(command1_, 3720, 2340, 1035, 375);
  connect(command1_, &QPushButton::clicked, this, &QDialog::accept);
  // Escape reaches QDialog::reject, which closes the box as OK does.

  setFixedSize(TwipsToPixels(kFormWidthTwips, dpiX), TwipsToPixels(kFormHeightTwips, dpiY));
  command1_->setFocus();
  // The window manager frames the box only once it is shown; until then its frame is
  // taken to be the one around the main window, which the same window manager drew.
  guessedFrame_ = KnownFrame(parent != nullptr ? parent->window() : nullptr);
  CentreWithFrame(guessedFrame_);
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FormAbout::KeepActive);
}

FormAbout::FormAbout(const QString& versionText, HelpSystem& help, QWidget* parent)
    : FormAbout(versionText, [&help](int code) { help.ShowHelp(code); }, parent) {}

bool FormAbout::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // The window manager's move after framing the box, or its activation, tells the frame.
  if (!frameKnown_ &&
      (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate ||
       event->type() == QEvent::UpdateRequest))
    CentreOnRealFrame();
  return handled;
}

void FormAbout::CentreWithFrame(const QMargins& frame) {
  QScreen* screen = ScreenOf(*this);
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const double dpiX = screen->logicalDotsPerInchX();
  const double dpiY = screen->logicalDotsPerInchY();
  const int frameWidth = width() + frame.left() + frame.right();
  const int frameHeight = height() + frame.top() + frame.bottom();
  const int leftTwips = CenterOffsetTwips(PixelsToTwips(area.width(), dpiX), PixelsToTwips(frameWidth, dpiX));
  const int topTwips = CenterOffsetTwips(PixelsToTwips(area.height(), dpiY), PixelsToTwips(frameHeight, dpiY));
  // A top-level window's position is its frame's.
  move(area.left() + TwipsToPixels(leftTwips, dpiX), area.top() + TwipsToPixels(topTwips, dpiY));
}

void FormAbout::CentreOnRealFrame() {
  const QMargins frame = KnownFrame(this);
  if (frame.isNull()) return;
  frameKnown_ = true;
  if (frame != guessedFrame_) CentreWithFrame(frame);
}

void FormAbout::KeepActive(QWindow* focusWindow) {
  if (!isVisible() || focusWindow == nullptr || parentWidget() == nullptr) return;
  // Only the blocked window hands the focus back; the help viewer keeps what it gets.
  QWindow* blocked = parentWidget()->window()->windowHandle();
  if (focusWindow != blocked) return;
  // Later, once the window manager is done with the click; not if the box closed meanwhile.
  QTimer::singleShot(0, this, [this, blocked] {
    if (!isVisible() || QGuiApplication::focusWindow() != blocked) return;
    raise();
    activateWindow();
  });
}

QStringList FormAbout::ContactLines() {
  return {QStringLiteral("Vantrel, line-art patterns by curve stitching."),
          QStringLiteral("Report problems through the project's issue tracker.")};
}

void ShowAboutBox(QWidget* parent, const QString& versionText, HelpSystem& help) {
  FormAbout box(versionText, help, parent);
  box.exec();
}

}  // namespace vantrel
