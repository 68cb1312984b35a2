/*
 * Presents pictures and the colour label to assistive tools through Qt's accessibility interfaces.
 * The factory picks a wrapper by class name, and a picture's wrapper makes an interface for a
 * target when it is first asked for, keeping its id until the wrapper is destroyed. A target's
 * interface holds just its index and a guarded pointer to the box; it asks the box for texts,
 * place and state at each call and sends actions back as presses. The column count decides whether
 * the targets appear as table cells or list items.
 */
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <map>

#include "ui/accessibility/picture_items.h"
#include "ui/editor/current_color_label.h"
#include "ui/editor/picture_box.h"

namespace vantrel {

namespace {

// 0 means the targets form a plain list; a null box, missing items and an unset Columns function
// all give it.
int ColumnsOf(const PictureBox* box) {
  const PictureItems* items = box ? box->AccessibleItems() : nullptr;
  return items && items->Columns ? items->Columns() : 0;
}

/** One area or cell of a picture; it reads the picture live, so it never goes stale. */
class PictureItemAccessible : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleTableCellInterface {
 public:
  PictureItemAccessible(PictureBox* box, int index) : box_(box), index_(index) {}

  int Index() const { return index_; }

  // The count is read at each call, so an item whose index falls past a shrunken picture turns
  // invalid, and valid again if the picture grows back.
  bool isValid() const override { return box_ && box_->AccessibleItems() && index_ < box_->TargetCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return box_ ? box_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  // Qt caches one interface per widget, so this is the same object that handed out the child;
  // indexOfChild relies on that.
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(box_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const PictureItems& items = *box_->AccessibleItems();
    if (t == QAccessible::Name && items.Name) return items.Name(index_);
    if (t == QAccessible::Description && items.Description) return items.Description(index_);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    // TargetRect is in the box's own coordinates, while Qt expects screen coordinates here; moving
    // the corner is enough, as the size stays the same.
    const QRect r = box_->TargetRect(index_);
    return QRect(box_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return ColumnsOf(box_) > 0 ? QAccessible::Cell : QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const PictureItems& items = *box_->AccessibleItems();
    // The picture's own flags, such as selected, come first; focusable, focused and invisible are
    // then overwritten from the widget.
    if (items.State) s = items.State(index_);
    s.focusable = true;
    s.focused = box_->hasFocus() && box_->FocusedTarget() == index_;
    s.invisible = !box_->isVisible();
    return s;
  }
  // The casts matter: with several base classes, each interface lies at its own address within the
  // object, and a plain this passed as void* would point at the wrong one.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    if (t == QAccessible::TableCellInterface && ColumnsOf(box_) > 0)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override {
    QStringList names{pressAction(), setFocusAction()};
    if (isValid() && !box_->AccessibleItems()->RightPressAction.isEmpty())
      names << box_->AccessibleItems()->RightPressAction;
    return names;
  }
  void doAction(const QString& name) override {
    if (!isValid()) return;
    if (name == pressAction()) {
      box_->PressTarget(index_, Qt::LeftButton);
    } else if (name == setFocusAction()) {
      // Both calls are needed, because state() reports focus when the box has the keyboard focus
      // and this index is its focused target.
      box_->setFocus(Qt::OtherFocusReason);
      box_->SetFocusedTarget(index_);
    } else if (name == box_->AccessibleItems()->RightPressAction) {
      box_->PressTarget(index_, Qt::RightButton);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  bool isSelected() const override { return state().selected; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  // Targets are numbered row by row: with 4 columns, index 9 is column 1 of row 2. The lower bound
  // of 1 avoids dividing by zero when the picture is a list.
  int columnIndex() const override { return index_ % std::max(1, ColumnsOf(box_)); }
  int rowIndex() const override { return index_ / std::max(1, ColumnsOf(box_)); }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  // Becomes null when the box is destroyed, so an item that a tool still holds reports itself
  // invalid instead of reading a dead widget.
  QPointer<PictureBox> box_;
  int index_;
};

/** A picture with its targets as children: a list, or a table when they form one. */
class PictureAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit PictureAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Client) {}
  // The children were registered with Qt, which keeps them until they are deleted by id; without
  // this loop they would outlive the picture's interface.
  ~PictureAccessible() override {
    for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
  }

  QAccessible::Role role() const override {
    if (!Box()->AccessibleItems()) return QAccessibleWidget::role();
    return Columns() > 0 ? QAccessible::Table : QAccessible::List;
  }
  int childCount() const override { return Box()->AccessibleItems() ? Box()->TargetCount() : 0; }
  // Made on first request and then reused, so a tool sees the same object for an index each time.
  // Entries past a shrunken count stay in the map, unreachable from here until the count grows
  // again.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    auto it = children_.find(index);
    if (it == children_.end()) {
      auto* item = new PictureItemAccessible(Box(), index);
      it = children_.emplace(index, QAccessible::registerAccessibleInterface(item)).first;
    }
    return QAccessible::accessibleInterface(it->second);
  }
  // An item of another picture can carry the same index, so the parent is compared as well;
  // foreign interfaces fail the cast and give -1.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* item = dynamic_cast<const PictureItemAccessible*>(child);
    return item && item->parent() == this && item->Index() < childCount() ? item->Index() : -1;
  }
  // Takes screen coordinates, as rect() returns them; where targets overlap, the lowest index
  // wins.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!Box()->hasFocus() || childCount() == 0) return nullptr;
    // Brings an index outside the range to the nearest target: 7 among 5 targets gives child 4.
    // The test for no children must come first, as clamp needs a lower limit no greater than the
    // upper.
    return child(std::clamp(Box()->FocusedTarget(), 0, childCount() - 1));
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface && Columns() > 0) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    const int cols = Columns();
    // Without the column check a cell would wrap into the next row: with 4 columns, row 1 column 4
    // computes index 8, which is row 2 column 0. A row too far down is refused by child().
    if (row < 0 || column < 0 || column >= cols) return nullptr;
    return child(row * cols + column);
  }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  // Asks each child for its live state, so a call creates the interfaces of all targets not yet
  // requested.
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (int i = 0; i < childCount(); ++i)
      if (child(i)->state().selected) cells << child(i);
    return cells;
  }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return Columns(); }
  int rowCount() const override {
    const int cols = Columns();
    // Rounds up so that a partly filled last row counts: 10 targets in 4 columns make 3 rows, and
    // cellAt gives null for the 2 gaps.
    return cols > 0 ? (childCount() + cols - 1) / cols : 0;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // Nothing to update, as counts and texts are read from the box at each call.
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  PictureBox* Box() const { return static_cast<PictureBox*>(widget()); }
  int Columns() const { return ColumnsOf(Box()); }
  // Target index to the id Qt gave its interface; mutable because the const child() fills it.
  mutable std::map<int, QAccessible::Id> children_;
};

/** Current Color as the button it is: a press chooses the line colour, the other action the background. */
class CurrentColorAccessible : public QAccessibleWidget {
 public:
  explicit CurrentColorAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::Button) {}

  QStringList actionNames() const override { return {pressAction(), BackgroundAction()}; }
  void doAction(const QString& name) override {
    const Qt::MouseButton button = name == BackgroundAction() ? Qt::RightButton : Qt::LeftButton;
    // Names other than the two offered are ignored; the background action passes because it has
    // already chosen the right button.
    if (name != pressAction() && button != Qt::RightButton) return;
    // Queued: the colour dialog waits for the user, and the tool's call must not wait with it.
    QMetaObject::invokeMethod(widget(), [w = QPointer<QWidget>(widget()), button] {
      if (!w) return;
      const QPointF local = QRectF(w->rect()).center();
      QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), button, button, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &press);
      // On release the button is named as the cause but no longer listed as held, unlike in the
      // press above.
      QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), button, Qt::NoButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(w, &release);
    }, Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    return {name == pressAction() ? QStringLiteral("Return") : QStringLiteral("Shift+Return")};
  }

  // The translated text is both the name shown to tools and the key doAction compares with, so
  // both take it from here.
  static QString BackgroundAction() {
    return QCoreApplication::translate("vantrel::UnitMaker", "Choose Background");
  }
};

// Qt tries a widget's class name and then those of its base classes, so a match makes the cast
// valid for derived widgets too. Null leaves the object to other factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (className == QLatin1String(PictureBox::staticMetaObject.className()))
    return new PictureAccessible(static_cast<PictureBox*>(object));
  if (className == QLatin1String(CurrentColorLabel::staticMetaObject.className()))
    return new CurrentColorAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

// Qt keeps an interface once made for a widget, so this must run before a picture is first
// queried.
void InstallAccessibleFactory() {
  // Qt keeps one list of factories and adds each only once.
  QAccessible::installFactory(Factory);
}

}  // namespace vantrel
