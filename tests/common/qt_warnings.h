#pragma once
// What Qt says while a reader of its runs: Qt's SVG reader, for one, reports a part
// of a file it gives up on only as a warning and draws the rest.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vantrel {

/** Collects Qt's messages from its construction to its end; one at a time. */
class QtWarnings {
 public:
  QtWarnings() {
    Caught().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
      Caught() << message;
    });
  }
  ~QtWarnings() { qInstallMessageHandler(previous_); }
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;

  QString Text() const { return Caught().join(QLatin1Char('\n')); }
  bool Empty() const { return Caught().isEmpty(); }

 private:
  // The handler is a plain function, so what it catches lives here.
  static QStringList& Caught() {
    static QStringList caught;
    return caught;
  }
  QtMessageHandler previous_ = nullptr;
};

}  // namespace vantrel
