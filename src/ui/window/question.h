#pragma once
// Modal questions asked under a window that may be deleted while they are open
// (a dialog closed with WA_DeleteOnClose whose deferred delete runs inside the
// question's event loop). Each question lives on the heap and is watched: when
// its window goes it takes the question with it, and nothing touches either again.

#include <QPointer>
#include <QString>

class QWidget;

namespace vantrel {

template <typename Dialog>
class Question {
 public:
  explicit Question(Dialog* box) : Box(box) {}
  ~Question() { delete Box.data(); }
  Question(const Question&) = delete;
  Question& operator=(const Question&) = delete;
  /** Runs the question; false when it was deleted with its window while open. */
  bool Ask() { return Box && (Box->exec(), !Box.isNull()); }

  QPointer<Dialog> Box;
};

/** Shows a warning under `parent`; false when `parent` went while it was open. */
bool WarnUnder(QWidget* parent, const QString& title, const QString& message);

/**
 * Asks for a file to save under `parent`; the dialog adds `defaultSuffix` to a name
 * without one. Empty when cancelled or when `parent` went while it was open.
 */
QString AskSaveFileUnder(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                         const QString& defaultSuffix = QString());

}  // namespace vantrel
