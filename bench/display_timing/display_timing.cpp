// The program itself, with the display timed from outside it: each click on
// "Display Pattern" to the complete picture on the screen, and the phases
// between, one line on standard error per display. By default the program opens
// the largest pattern (10 x 10 cells of the hex star, every area at 50 lines) as
// a design file; --own times the design the program starts with instead.
//
//   vantrel_display_timing [--own] [Qt options]

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/design_file.h"
#include "model/design/design.h"
#include "ui/app/application.h"
#include "ui/pattern/displayer.h"

namespace vantrel::bench {
namespace {

// Watches every event of the application: a release on the display button
// starts the clock, and the display, once it exists, reports its phases.
class DisplayClock : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!hooked_) {
      if (auto* displayer = qobject_cast<Displayer*>(watched)) Hook(displayer);
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("DisplayButton") &&
        qobject_cast<QPushButton*>(watched)) {
      // From here, as from the click itself: the button shows the display on this release.
      clock_.start();
      timing_ = true;
      message_ = activated_ = painting_ = -1.0;
      drawnAhead_.store(-1);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  double Now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

  void Hook(Displayer* displayer) {
    hooked_ = true;
    displayer_ = displayer;
    connect(displayer, &Displayer::MessageOnScreen, this, [this] {
      if (timing_ && message_ < 0.0) message_ = Now();
    });
    connect(displayer, &Displayer::Activated, this, [this] {
      if (timing_ && activated_ < 0.0) activated_ = Now();
    });
    // Sent on the drawing's own thread.
    connect(
        displayer, &Displayer::DrawnAhead, this, [this] { drawnAhead_.store(clock_.nsecsElapsed()); },
        Qt::DirectConnection);
    connect(displayer, &Displayer::PaintingPicture, this, [this] {
      if (timing_ && painting_ < 0.0) painting_ = Now();
    });
    connect(displayer, &Displayer::PatternShown, this, [this] {
      if (!timing_) return;
      timing_ = false;
      // Reported once the painted picture has gone to the window system.
      QTimer::singleShot(0, this, &DisplayClock::Report);
    });
  }

  void Report() {
    const qint64 ahead = drawnAhead_.load();
    const QImage& picture = displayer_->Picture();
    std::fprintf(stderr,
                 "vantrel-display: %.2f ms %s %dx%d (message %.1f, activated %.1f, drawn ahead %.1f, "
                 "painting %.1f)\n",
                 Now(), first_ ? "first" : "warm", picture.width(), picture.height(), message_, activated_,
                 ahead < 0 ? -1.0 : static_cast<double>(ahead) / 1e6, painting_);
    std::fflush(stderr);
    first_ = false;
  }

  QElapsedTimer clock_;
  bool hooked_ = false;
  bool timing_ = false;
  bool first_ = true;
  QPointer<Displayer> displayer_;
  // Milliseconds from the click: the message on the screen, the activation, the
  // drawing begun ahead done (in nanoseconds, from its thread), the painting of the picture begun.
  double message_ = -1.0;
  double activated_ = -1.0;
  std::atomic<qint64> drawnAhead_{-1};
  double painting_ = -1.0;
};

void InstallClock() { qApp->installEventFilter(new DisplayClock(qApp)); }

}  // namespace
}  // namespace vantrel::bench

int main(int argc, char* argv[]) {
  using namespace vantrel;
  std::vector<char*> args;
  bool own = false;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--own") == 0)
      own = true;
    else
      args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;
  QTemporaryDir dir;
  WindowStart start;
  if (!own) {
    start.DesignFile = dir.filePath(QStringLiteral("largest.vantrel"));
    QString error;
    if (!dir.isValid() || !WriteDesignFile(start.DesignFile, LargestDesign(), &error)) {
      std::fprintf(stderr, "vantrel_display_timing: the largest design cannot be written: %s\n",
                   qPrintable(error.isEmpty() ? dir.errorString() : error));
      return 1;
    }
  }
  // The clock goes in as soon as the application exists, before the window.
  qAddPreRoutine(bench::InstallClock);
  return Main(count, args.data(), start);
}
