#include "ui/app/context_help.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWhatsThis>
#include <QWidget>

namespace vantrel {

void AttachHelp(QWidget* window, int topic, const QString& note, const std::function<void(int)>& showHelp) {
  // A What Is? click on a control without a note of its own goes up to its window.
  window->setWhatsThis(note + QLatin1Char(' ') +
                       QCoreApplication::translate("vantrel::ContextHelp", "Press F1 for its help topic."));
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window);
  help->setContext(Qt::WindowShortcut);
  QObject::connect(help, &QShortcut::activated, window, [showHelp, topic] {
    if (showHelp) showHelp(topic);
  });
  auto* whatIs = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), window);
  whatIs->setContext(Qt::WindowShortcut);
  QObject::connect(whatIs, &QShortcut::activated, window, [] { QWhatsThis::enterWhatsThisMode(); });
}

}  // namespace vantrel
