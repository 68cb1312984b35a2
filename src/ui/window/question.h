#pragma once
// Modal questions asked under a window that may be deleted while they are open
// (a dialog closed with WA_DeleteOnClose whose deferred delete runs inside the
// question's event loop). Each question lives on the heap and is watched: when
// its window goes it takes the question with it, and nothing touches either again.

#include <QPointer>
#include <QString>

class QFileDialog;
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

/**
 * A file dialog that tells files apart by their names alone: it never reads a file to
 * find its type, which in /proc (kmsg) or on a device would block the window for good.
 */
QFileDialog* NewFileDialog(QWidget* parent, const QString& title, const QString& start, const QString& filter);

/** Shows a warning under `parent`; false when `parent` went while it was open. */
bool WarnUnder(QWidget* parent, const QString& title, const QString& message);

/**
 * Asks for a file to save under `parent`; the dialog adds `defaultSuffix` to a name
 * without one. Empty when cancelled or when `parent` went while it was open.
 */
QString AskSaveFileUnder(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                         const QString& defaultSuffix = QString());

/** Asks for an existing file to open under `parent`; empty when cancelled or when `parent` went. */
QString AskOpenFileUnder(QWidget* parent, const QString& title, const QString& folder, const QString& filter);

}  // namespace vantrel
