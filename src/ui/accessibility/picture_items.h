#pragma once
// What a picture tells assistive tools about the places the keyboard moves between:
// each one becomes a child of its own, named and with its state, that a tool can press.

#include <QAccessible>
#include <QString>
#include <functional>

namespace vantrel {

struct PictureItems {
  /** The targets form a table of this many columns, row by row; 0 makes them a list. */
  std::function<int()> Columns;
  std::function<QString(int index)> Name;
  std::function<QString(int index)> Description;
  /** The target's own state (checked, selected); focus and visibility are added to it. */
  std::function<QAccessible::State(int index)> State;
  /** The action a right-button press stands for; none when empty. */
  QString RightPressAction;
};

/** Makes Qt ask this program for the interfaces of its pictures and of Current Color. */
void InstallAccessibleFactory();

}  // namespace vantrel
