/*
 * Makes the main window usable by keyboard and readable by assistive tools. One setup function
 * gives the picture boxes their key targets and spoken descriptions, routes number steps through
 * the spin arrows, attaches the focus ring, and sets tab order and shortcuts. The other assigns
 * accessible names, item lists, descriptions and tooltips. Most callbacks keep a reference to the
 * window's element state and read it when asked, so they follow later edits, but that state must
 * outlive them. A target's index means the same item in the key targets, the descriptions and the
 * accessible items.
 */
#include "ui/window/keyboard_access.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "ui/accessibility/picture_items.h"
#include "ui/app/unit_maker.h"
#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "ui/editor/number_label.h"
#include "ui/editor/picture_box.h"
#include "ui/editor/spin_button.h"
#include "ui/window/color_names.h"

namespace vantrel {

namespace {

/** Turns Enter on a label into the press the mouse would make there (Shift+Enter: right button). */
class PressOnEnter : public QObject {
 public:
  explicit PressOnEnter(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning false lets the event go on to the widget. The type test also makes the cast to
    // QWidget below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Space) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Space works like Enter here, and Shift picks the right button for all three keys.
    const Qt::MouseButton button = key->modifiers() & Qt::ShiftModifier ? Qt::RightButton : Qt::LeftButton;
    const QPointF local = QRectF(widget->rect()).center();
    // The press lands in the middle of the widget and carries no modifiers, so the Shift that
    // chose the button does not reach the mouse handler as Shift+click.
    QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // By the time of a release the button is no longer held, hence NoButton as the held state.
    // sendEvent delivers at once, so both events can live on the stack.
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    // The key is used up; the widget does not see it as a key press as well.
    return true;
  }
};

/**
 * Puts the focus ring around a control while the keyboard works it: after Tab or
 * a key press; a click, or the focus moving on, takes it away.
 */
class RingFollower : public QObject {
 public:
  // The ring is the parent, so the follower goes when the ring does.
  explicit RingFollower(QFocusFrame* ring) : QObject(ring), ring_(ring) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::FocusIn: {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        // Focus that arrives by Tab, Shift+Tab or a shortcut shows the ring; any other reason,
        // such as a click or a window becoming active, hides it.
        const bool keys = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
        ring_->setWidget(keys ? widget : nullptr);
        break;
      }
      case QEvent::KeyPress:
        // After a click the control has focus but no ring, and the first key brings it back. The
        // test avoids attaching the ring again on every key.
        if (ring_->widget() != widget) ring_->setWidget(widget);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::FocusOut:
        // Only the control that wears the ring may take it off; an event from another control
        // leaves it in place.
        if (ring_->widget() == widget) ring_->setWidget(nullptr);
        break;
      default:
        break;
    }
    // This filter only watches, so the control still handles each event itself.
    return false;
  }

 private:
  QFocusFrame* ring_;
};

/** Steps a number box through its own spin arrows, one click a step, so the arrows' rules hold. */
void StepThroughArrows(NumberLabel* label, SpinButton* arrows, int lo, int hi) {
  label->SetRange(lo, hi);
  QObject::connect(label, &NumberLabel::StepRequested, arrows, [arrows](int steps) {
    // The sign picks the arrow and the size the number of clicks: -3 clicks the down arrow three
    // times, and 0 clicks nothing.
    QToolButton* arrow = steps > 0 ? arrows->UpButton() : arrows->DownButton();
    for (int i = 0; i < std::abs(steps); ++i) arrow->click();
  });
}

QString FirstSentence(const QString& text) {
  // The full stop is kept and the space dropped: "Sets lines. Use arrows." finds 10 and gives the
  // first 11 characters, "Sets lines." Text with no full stop followed by a space is returned
  // whole.
  const qsizetype end = text.indexOf(QLatin1String(". "));
  return end < 0 ? text : text.left(end + 1);
}

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::UnitMaker", text); }

/** The areas, the colours and the cells as assistive tools see them, in the keyboard's order. */
void ShowPictureItems(UnitMaker& w) {
  ElementState& state = w.State();

  PictureItems areas;
  areas.Name = [&state](int i) {
    // Circle steps count from 1, while areas are named by their index, so the first item is "step
    // 1" or "area 0".
    return state.ElementType == kCircleType ? Tr("step %1").arg(i + 1) : Tr("area %1").arg(i);
  };
  areas.Description = [&state](int i) {
    const std::size_t a = static_cast<std::size_t>(i);
    // An index beyond the fills reads as empty instead of reaching outside the array.
    if (a >= state.AreaFills.size() || state.AreaFills[a].Filled == kFalse) return Tr("empty");
    return Tr("filled, %1 lines, %2").arg(state.AreaFills[a].Lines).arg(ColorName(state.AreaFills[a].Color));
  };
  areas.State = [box = w.Picture1()](int i) {
    QAccessible::State s;
    s.selectable = true;
    s.selected = box->FocusedTarget() == i;
    return s;
  };
  w.Picture1()->SetAccessibleItems(std::make_shared<const PictureItems>(std::move(areas)));

  PictureItems colours;
  colours.Columns = [] { return 8; };
  colours.Name = [](int i) { return ColorName(kPaletteColors[static_cast<std::size_t>(std::clamp(i, 0, 15))]); };
  colours.Description = [&state](int i) {
    const Color c = kPaletteColors[static_cast<std::size_t>(std::clamp(i, 0, 15))];
    const bool line = c == state.LineColor;
    const bool back = c == state.BackColor;
    // One colour can be both line colour and background, so that case is tested before the single
    // ones.
    if (line && back) return Tr("line colour and background");
    return line ? Tr("line colour") : back ? Tr("background") : QString();
  };
  colours.State = [&state](int i) {
    const Color c = kPaletteColors[static_cast<std::size_t>(std::clamp(i, 0, 15))];
    QAccessible::State s;
    s.selectable = true;
    s.selected = c == state.LineColor || c == state.BackColor;
    return s;
  };
  colours.RightPressAction = Tr("Set Background");
  w.ColorSel()->SetAccessibleItems(std::make_shared<const PictureItems>(std::move(colours)));

  PictureItems cells;
  // At least one column, since the callbacks below divide by this number. They repeat the same
  // bound, and the three must agree for names and states to fit the layout.
  cells.Columns = [&state] { return std::max<int>(1, state.PatternCols); };
  cells.Name = [&state](int i) {
    const int cols = std::max<int>(1, state.PatternCols);
    // Cells are numbered row by row from 0, but spoken from 1: with 5 columns, item 7 is row 2,
    // column 3.
    return Tr("row %1, column %2").arg(i / cols + 1).arg(i % cols + 1);
  };
  cells.State = [&state](int i) {
    const int cols = std::max<int>(1, state.PatternCols);
    // PatternCells is indexed from 1, like the spoken rows and columns. Clamping keeps a stale or
    // oversized item number inside the array.
    const int r = std::clamp(i / cols + 1, 1, kMaxPatternSize);
    const int c = std::clamp(i % cols + 1, 1, kMaxPatternSize);
    QAccessible::State s;
    s.checkable = true;
    s.checked = state.PatternCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != kFalse;
    return s;
  };
  w.PatternPicker()->SetAccessibleItems(std::make_shared<const PictureItems>(std::move(cells)));
}

}  // namespace

// Call this once per window, after its widgets exist. A second call would connect the number boxes
// again, and each step would then click its arrow twice.
void SetUpKeyboard(UnitMaker& w) {
  ElementState& state = w.State();

  // The design area: its markers (for the circle, the step labels).
  w.Picture1()->setFocusPolicy(Qt::StrongFocus);
  w.Picture1()->SetKeyTargets([&state] {
    std::vector<KeyTarget> targets;
    const bool circle = state.ElementType == kCircleType;
    const int first = circle ? 1 : 0;
    // For the circle, marker 0 is left out, so target i stands for marker i + 1; otherwise target
    // i is marker i. With LastArea 7 the loop takes markers 1 to 8 or 0 to 7, eight targets either
    // way, unless Markers ends sooner.
    for (int k = first; k <= state.LastArea + first && k < static_cast<int>(state.Markers.size()); ++k) {
      const Point m = state.Markers[static_cast<std::size_t>(k)];
      targets.push_back({m.x, m.y, kMarkerRadius * 1.45f, kMarkerRadius * 1.45f, true});
    }
    return targets;
  });
  w.Picture1()->SetDescribeTarget([&state](int i) {
    const bool circle = state.ElementType == kCircleType;
    // LastArea is an index, so the count is one more: with LastArea 7, the circle's first target
    // reads "step 1 of 8".
    const int count = state.LastArea + 1;
    const std::size_t a = static_cast<std::size_t>(i);
    const bool filled = a < state.AreaFills.size() && state.AreaFills[a].Filled != kFalse;
    const QString which = circle ? Tr("step %1 of %2").arg(i + 1).arg(count) : Tr("area %1 of %2").arg(i).arg(count);
    if (!filled) return Tr("%1, empty").arg(which);
    return Tr("%1, filled, %2 lines, %3")
        .arg(which)
        .arg(state.AreaFills[a].Lines)
        .arg(ColorName(state.AreaFills[a].Color));
  });

  // The palette: 8 columns over 2 rows.
  w.ColorSel()->setFocusPolicy(Qt::StrongFocus);
  w.ColorSel()->SetKeyTargets([] {
    std::vector<KeyTarget> targets;
    // Row by row, so that a target's index is also its index in kPaletteColors. Units are cells
    // and the half moves to the centre: index 10 is row 1, column 2, centred at (2.5, 1.5).
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 8; ++c)
        targets.push_back({static_cast<float>(c) + 0.5f, static_cast<float>(r) + 0.5f, 0.42f, 0.38f, false});
    return targets;
  });
  // Both notes can follow the name, for a colour that is line colour and background at once.
  w.ColorSel()->SetDescribeTarget([&state](int i) {
    const Color c = kPaletteColors[static_cast<std::size_t>(std::clamp(i, 0, 15))];
    QString text = ColorName(c);
    if (c == state.LineColor) text += Tr(", line colour");
    if (c == state.BackColor) text += Tr(", background");
    return text;
  });

  // The pattern grid: its cells row by row.
  w.PatternPicker()->setFocusPolicy(Qt::StrongFocus);
  w.PatternPicker()->SetKeyTargets([&state] {
    std::vector<KeyTarget> targets;
    // Counting from 1 and taking off a half gives the cell's centre, (0.5, 0.5) for the first.
    // Columns must stay the inner loop, because the description works out row and column from the
    // index that way.
    for (int r = 1; r <= state.PatternRows; ++r)
      for (int c = 1; c <= state.PatternCols; ++c)
        targets.push_back({static_cast<float>(c) - 0.5f, static_cast<float>(r) - 0.5f, 0.4f, 0.4f, false});
    return targets;
  });
  w.PatternPicker()->SetDescribeTarget([&state](int i) {
    const int cols = std::max<int>(1, state.PatternCols);
    const int r = i / cols + 1;
    const int c = i % cols + 1;
    const bool on = state.PatternCells[static_cast<std::size_t>(std::clamp(r, 1, kMaxPatternSize))]
                                      [static_cast<std::size_t>(std::clamp(c, 1, kMaxPatternSize))] != kFalse;
    return (on ? Tr("row %1, column %2, selected") : Tr("row %1, column %2, not selected")).arg(r).arg(c);
  });
  // A press on a cell changes the announcement; a new size moves the ring back into the grid.
  QObject::connect(w.PatternPicker(), &PictureBox::Pressed, w.PatternPicker(), [p = w.PatternPicker()] {
    p->SetFocusedTarget(p->FocusedTarget());
  });

  // Current Color: Enter as the left button, Shift+Enter as the right one.
  w.CurrentColors()->setFocusPolicy(Qt::StrongFocus);
  // The label owns the filter, so both go together.
  w.CurrentColors()->installEventFilter(new PressOnEnter(w.CurrentColors()));

  StepThroughArrows(w.PatternLines(), w.SpinButton1(), kMinLineCount, kMaxLineCount);
  StepThroughArrows(w.PatternHeight(), w.SpinButton2(), 1, kMaxPatternSize);
  StepThroughArrows(w.PatternWidth(), w.SpinButton3(), 1, kMaxPatternSize);

  // One ring around whichever of these has the keyboard's focus; the buttons draw their own.
  auto* ring = new QFocusFrame(w.centralWidget());
  ring->setObjectName(QStringLiteral("FocusRing"));
  // A single follower watches all seven controls, which is how the one ring can move from one to
  // the next.
  auto* follower = new RingFollower(ring);
  for (QWidget* ringed : {static_cast<QWidget*>(w.Picture1()), static_cast<QWidget*>(w.ColorSel()),
                          static_cast<QWidget*>(w.CurrentColors()), static_cast<QWidget*>(w.PatternLines()),
                          static_cast<QWidget*>(w.PatternPicker()), static_cast<QWidget*>(w.PatternHeight()),
                          static_cast<QWidget*>(w.PatternWidth())})
    ringed->installEventFilter(follower);

  const QList<QWidget*> order = {w.Picture1(),      w.ColorSel(),      w.CurrentColors(), w.PatternLines(),
                                 w.ClearButton(),   w.PatternPicker(), w.PatternHeight(), w.PatternWidth(),
                                 w.StretchToFit(),  w.DisplayButton(), w.EndButton()};
  // Each call places the second widget right after the first, so the pairs must be linked from
  // front to back to form one chain.
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  // Shortcuts on the classic items; the menus show them beside the captions.
  // Spelled out: some platforms leave the standard Quit key empty.
  w.HelpMenu(0)->setShortcut(QKeySequence(Qt::Key_F1));
  w.HelpMenu(1)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  w.PrintMenu()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  w.ExitMenu()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // The first key in the list is the primary one, which the menu shows; Ctrl+D works beside it.
  w.DisplayMenu()->setShortcuts({QKeySequence(Qt::Key_F11), QKeySequence(Qt::CTRL | Qt::Key_D)});
}

// The What's This texts must be set before this runs, because descriptions and tooltips are copied
// from them once.
void SetUpAccessibility(UnitMaker& w) {
  const struct {
    QWidget* widget;
    const char* name;
  } names[] = {
      {w.Picture1(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Design area")},
      {w.ColorSel(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Palette")},
      {w.CurrentColors(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Current color")},
      {w.PatternLines(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Line count")},
      {w.SpinButton1(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Line count arrows")},
      {w.SpinButton1()->UpButton(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "More lines")},
      {w.SpinButton1()->DownButton(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Fewer lines")},
      {w.PatternPicker(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Pattern grid")},
      {w.PatternHeight(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Pattern height")},
      {w.SpinButton2(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Pattern height arrows")},
      {w.SpinButton2()->UpButton(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "More rows")},
      {w.SpinButton2()->DownButton(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Fewer rows")},
      {w.PatternWidth(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Pattern width")},
      {w.SpinButton3(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Pattern width arrows")},
      {w.SpinButton3()->UpButton(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "More columns")},
      {w.SpinButton3()->DownButton(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Fewer columns")},
      {w.StretchToFit(), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Stretch to fit")},
      // Nested panels would otherwise take the name of the panel around them.
      {w.Frame1(0), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Define Basic Element")},
      {w.Frame1(1), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Colors")},
      {w.Frame1(2), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Lines")},
      {w.Frame1(3), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Pattern")},
      {w.Frame1(4), QT_TRANSLATE_NOOP("vantrel::UnitMaker", "Pattern Data")},
  };
  // The table only marks the names for the translation tools; they are translated here, under the
  // same context.
  for (const auto& n : names) n.widget->setAccessibleName(Tr(n.name));
  ShowPictureItems(w);
  for (SpinButton* arrows : {w.SpinButton1(), w.SpinButton2(), w.SpinButton3()})
    for (QToolButton* b : {arrows->UpButton(), arrows->DownButton()}) b->setWhatsThis(arrows->whatsThis());

  // Descriptions are the What's This texts; tooltips their first sentence.
  for (QWidget* widget : w.centralWidget()->findChildren<QWidget*>()) {
    const QString text = widget->whatsThis();
    if (text.isEmpty()) continue;
    // A description or tooltip that is already set is kept; only empty ones are filled.
    if (widget->accessibleDescription().isEmpty()) widget->setAccessibleDescription(text);
    // Group boxes get no tooltip, since Qt shows a parent's tooltip over children that have none
    // of their own.
    if (!qobject_cast<QGroupBox*>(widget) && widget->toolTip().isEmpty()) widget->setToolTip(FirstSentence(text));
  }
}

}  // namespace vantrel
