#include "app/about_box.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "app/center_form.h"
#include "app/help_topics.h"
#include "app/help_viewer.h"

namespace vantrel {

namespace {

constexpr int kFormWidthTwips = 4995;
constexpr int kFormHeightTwips = 2955;  // down to the OK button and its margin; Label4 ends there too
constexpr int kImagePixels = 32;

constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                              Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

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
  CenterForm(*this);
}

FormAbout::FormAbout(const QString& versionText, HelpSystem& help, QWidget* parent)
    : FormAbout(versionText, [&help](int code) { help.ShowHelp(code); }, parent) {}

void FormAbout::showEvent(QShowEvent* event) {
  // Centre again once the window exists: its frame now counts in its size.
  if (!event->spontaneous() && !centred_) {
    centred_ = true;
    CenterForm(*this);
  }
  QDialog::showEvent(event);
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
