#pragma once
// Waiting for what the program has queued, instead of waiting a fixed time: a
// check that nothing more happens is then made once the program has surely had
// its turn, on a slow machine as on a fast one.

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vantrel {

/**
 * Runs the event loop until everything posted before the call has been handled:
 * each round queues a marker behind the work already posted (queued calls,
 * zero timers, window-system events) and waits for it to run; later rounds cover
 * work that the earlier work posted in turn. False if a marker never ran.
 */
inline bool FinishPostedWork(int rounds = 3) {
  for (int i = 0; i < rounds; ++i) {
    bool ran = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
    if (!QTest::qWaitFor([&ran] { return ran; }, 10000)) return false;
  }
  return true;
}

/** A click that arrives through the event queue, so nothing here holds the button while it runs. */
inline void PostClick(QPushButton* button) {
  const QPointF at = QRectF(button->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                                         type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                          : Qt::NoButton,
                                                         Qt::NoModifier));
}

}  // namespace vantrel
