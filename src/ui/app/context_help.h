#pragma once
// Help in the program's dialogs and windows: F1 opens the window's own help topic,
// Shift+F1 starts What Is?, and What Is? on a part that has no note of its own shows
// the window's note, which names that topic.

#include <QString>
#include <functional>

class QWidget;

namespace vantrel {

/** Gives `window` its help topic and note; `showHelp` opens a topic by number (no help when empty). */
void AttachHelp(QWidget* window, int topic, const QString& note, const std::function<void(int)>& showHelp);

}  // namespace vantrel
