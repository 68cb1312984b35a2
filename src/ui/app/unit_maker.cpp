/*
 * Builds the main window, connects its controls to the shared ElementState and keeps the undoable
 * document in step with both. A user's change runs through Edit, which applies it to the state and
 * the controls and then captures the whole design for the document. Undo, redo and opened files
 * come back the other way through ApplyDesignToWindow, with the controls' signals blocked so that
 * nothing is recorded twice. The constructor's order matters: controls, then menus, then their
 * wiring, then the document, and only then the start values and the first drawing. QuitProgram is
 * the one way out, for the menu, the button and the close box.
 */
#include "ui/app/unit_maker.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSignalBlocker>
#include <QTimer>
#include <QUndoStack>
#include <QWhatsThis>
#include <cmath>

#include "ui/app/help_topics.h"
#include "ui/app/menu_bar_style.h"
#include "ui/app/settings.h"
#include "ui/app/twips.h"
#include "model/design/design.h"
#include "ui/document/document_controller.h"
#include "ui/app/context_help.h"
#include "ui/examples/example_menu.h"
#include "ui/editor/current_color_label.h"
#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "ui/editor/number_label.h"
#include "ui/editor/picture_box.h"
#include "ui/editor/spin_button.h"
#include "model/editor/spin_rules.h"
#include "ui/export/export_dialog.h"
#include "ui/pattern/displayer.h"
#include "model/pattern/pattern_grid.h"
#include "ui/stitching/stitch_along.h"
#include "ui/stitching/template_dialog.h"
#include "ui/window/element_captions.h"
#include "ui/window/keyboard_access.h"
#include "ui/window/scaled_layout.h"
#include "ui/window/theme.h"

namespace vantrel {

// The order is the screen order: entries 0 to 7 fill the top row of the palette and 8 to 15 the
// bottom row. DrawPalette and OnPalettePressed both compute the index as row * 8 + column, so
// moving an entry moves its cell and its click together.
const std::array<Color, 16> kPaletteColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

namespace {

// Sizes are in points and may be fractions, such as the window's 8.25, hence setPointSizeF. Where
// the family is not installed, Qt substitutes another one.
QFont SansFont(double points, bool bold = false) {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

QFont ArialFont(double points) {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(points);
  return f;
}

// Steps of one pair of arrows in a row merge into one undo step.
constexpr int kLineArrowsStep = 1;
// The three keys must differ, or a height step followed by a width step could merge into one undo
// step.
constexpr int kHeightArrowsStep = 2;
constexpr int kWidthArrowsStep = 3;

// Every button other than right and middle becomes Left, the extra side buttons included.
// OnDesignAreaPressed therefore turns those away before it converts.
MouseButton ToMouseButton(Qt::MouseButton b) {
  if (b == Qt::RightButton) return MouseButton::Right;
  if (b == Qt::MiddleButton) return MouseButton::Middle;
  return MouseButton::Left;
}

}  // namespace

// The window keeps references to `state`, so the caller's object must outlive it. `services` holds
// the callbacks for dialogs, help, printing and ending the program; those used here are tested
// before they are called, or handed on to the document controller.
UnitMaker::UnitMaker(ElementState& state, Services services, QWidget* parent)
    : QMainWindow(parent), state_(state), services_(std::move(services)) {
  setObjectName(QStringLiteral("UnitMaker"));
  setWindowIcon(QIcon(QStringLiteral(":/vantrel/vantrel.svg")));
  setFont(SansFont(8.25));
  CreateControls();
  CreateMenus();
  WireControls();
  WireDocument();

  // Loading, in order: the title, the run-time menu items (made by CreateMenus),
  // the position, the defaults, the pattern grid, the palette, the first element.
  setWindowTitle(QStringLiteral("Vantrel: ") + typeMenu_[0]->text());
  // Needs the menu bar to be filled, because its size hint is part of the placing.
  PlaceAtStart();
  state_.ColorPrint = kTrue;
  state_.Pi = 4.0 * std::atan(1.0);
  // These counts must match the captions "4" that CreateControls gives the height and width
  // labels. No Changed signal carries the first values over, so the two are set separately.
  state_.PatternRows = 4;
  state_.PatternCols = 4;
  LayoutPatternGrid(state_, patternPicker_->Surface());
  DrawPalette();
  state_.LineCount = 12;
  picture1_->Surface().Cls();
  state_.ElementType = 0;
  // The colours and the element type must be in the state before RebuildElementNow, which draws
  // from it. White with a black outline is also the pair by which ShowCurrentColors recognises a
  // background nobody has changed yet.
  state_.BackColor = kWhite;
  state_.OutlineColor = kBlack;
  RebuildElementNow();
  // Taken after the first element is built, so that the document starts from exactly what the
  // window shows.
  documents_->OpenDocument().StartFrom(CurrentDesign());

  // At a new size the pictures are drawn afresh from the state, never stretched.
  picture1_->SetRedraw([this] {
    // Capturing the design and applying it straight back redraws the picture with its fills.
    // RebuildElementNow would not do here, since it goes back to the bare element.
    ApplyDesign(CaptureDesign(state_, LabelLineCount(), stretchToFit_->isChecked()), state_, picture1_->Surface());
  });
  colorSel_->SetRedraw([this] { DrawPalette(); });
  patternPicker_->SetRedraw([this] { DrawPatternGrid(state_, patternPicker_->Surface()); });
  // Made last among the layout parts, when the central widget, the three pictures and the zoom
  // actions all exist. Restore follows SetActions, so the actions are already known when a stored
  // zoom is brought back.
  zoom_ = new ScaledLayout(*this, *centralWidget(), {picture1_, colorSel_, patternPicker_});
  zoom_->SetActions(zoomInMenu_, zoomOutMenu_, actualSizeMenu_);
  zoom_->Restore();
  // QuitProgram emits Quitting before it hides this window, so the zoom is saved while the window
  // still stands as the user left it.
  connect(this, &UnitMaker::Quitting, zoom_, &ScaledLayout::Save);
  SetUpKeyboard(*this);
  SetUpAccessibility(*this);
  // The pattern grid and the Current Color label take colours from the system palette, so both are
  // refreshed when it changes. The element picture and the palette keep the design's own colours
  // and need nothing here.
  FollowPaletteChanges(*this, [this] {
    const QPalette system = QApplication::palette();
    patternPicker_->Surface().SetBackColor(FromQColor(system.color(QPalette::Base)));
    patternPicker_->Surface().SetForeColor(FromQColor(system.color(QPalette::Text)));
    patternPicker_->Redraw();
    ShowCurrentColors();
  });
  // The display's picture, threads and font are made while the window is looked
  // at, so that the first display is as quick as the next ones.
  QTimer::singleShot(250, this, [this] { Display().Prepare(); });
}

UnitMaker::~UnitMaker() = default;

// The horizontal DPI serves both axes, so a square in twips stays square in pixels. At 96 DPI, 135
// twips give 135 * 96 / 1440 = 9 pixels, and 4000 twips give 266.67, rounded to 267.
QRect UnitMaker::Twips(double left, double top, double width, double height) const {
  return TwipsRect(left, top, width, height, logicalDpiX());
}

// CreateControls fills the indices 2, 3 and 4. An index outside the container throws
// std::out_of_range instead of reading past it.
QLabel* UnitMaker::Label1(int i) const { return label1_.at(static_cast<std::size_t>(i)); }

// Looks the count up without operator[], which would insert an empty entry for a count the menu
// does not offer. Such a count, 17 for example, gives nullptr.
QAction* UnitMaker::LineMenu(int n) const {
  const auto it = lineMenu_.find(n);
  return it == lineMenu_.end() ? nullptr : it->second;
}

// The label is the source of the line count: fills, rebuilds and captured designs all ask here
// instead of reading state_.LineCount. Clamping comes before the cast, so the value fits 16 bits
// and stays within the limits whatever the caption says.
std::int16_t UnitMaker::LabelLineCount() const {
  return static_cast<std::int16_t>(
      std::clamp(patternLines_->Value(12), kMinLineCount, kMaxLineCount));
}

// Places every control at a fixed spot in twips, relative to its parent box and not to the window.
// Moving a box therefore carries its contents along. Nothing is connected yet, so setting start
// values here records no edits.
void UnitMaker::CreateControls() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Client"));
  // The start size is the smallest; larger, the layout scales (ScaledLayout).
  central->setMinimumSize(Twips(0, 0, kUnitMakerClientWidthTwips, kUnitMakerClientHeightTwips).size());
  setCentralWidget(central);
  ApplyWindowTheme(*this);

  // Keeps each box under its number as well, since ShowTypeControls later hides box 4 by index and
  // the What's This texts use 0 and 3.
  auto frame = [&](int i, QWidget* parentWidget, const QString& title, QRect r) {
    auto* box = new QGroupBox(title, parentWidget);
    box->setObjectName(QStringLiteral("Frame1_%1").arg(i));
    box->setGeometry(r);
    frames_[static_cast<std::size_t>(i)] = box;
    return box;
  };
  auto* f0 = frame(0, central, tr("Define Basic Element"), Twips(135, 75, 4275, 6195));
  picture1_ = new PictureBox(f0);
  picture1_->setObjectName(QStringLiteral("Picture1"));
  picture1_->setGeometry(Twips(135, 315, 4000, 4000));
  {
    QFont small(QStringLiteral("Small Fonts"));
    small.setPointSizeF(6);
    picture1_->SetSurfaceFont(small);
  }
  auto* f1 = frame(1, f0, tr("Colors"), Twips(135, 4410, 2565, 1635));
  colorSel_ = new PictureBox(f1);
  colorSel_->setObjectName(QStringLiteral("ColorSel"));
  colorSel_->setGeometry(Twips(150, 300, 2235, 675));
  currentColors_ = new CurrentColorLabel(tr("Current Color"), f1);
  currentColors_->setObjectName(QStringLiteral("CurrentColors"));
  currentColors_->setGeometry(Twips(150, 1080, 2235, 435));
  currentColors_->setAlignment(Qt::AlignCenter);
  currentColors_->setFrameStyle(QFrame::Box | QFrame::Plain);
  currentColors_->setFont(SansFont(13.5, true));
  currentColors_->setAutoFillBackground(true);
  {
    // A widget's palette is handed out read-only, so it is copied, changed and set again.
    // SetBackground, SetLineColor and ShowCurrentColors do the same.
    QPalette p = currentColors_->palette();
    const QPalette system = QApplication::palette();
    p.setColor(QPalette::WindowText, system.color(QPalette::WindowText));
    p.setColor(QPalette::Window, system.color(QPalette::Base));
    currentColors_->setPalette(p);
    if (IsDarkPalette(system)) ShowCurrentColors();
  }
  auto* f2 = frame(2, f0, tr("Lines"), Twips(3120, 4440, 990, 765));
  // The start caption agrees with the 12 the constructor puts into state_.LineCount, and
  // MarkLineCount ticks the matching menu item from it.
  patternLines_ = new NumberLabel(QStringLiteral("12"), f2);
  patternLines_->setObjectName(QStringLiteral("PatternLines"));
  patternLines_->setGeometry(Twips(120, 300, 495, 315));
  patternLines_->setFont(ArialFont(9.75));
  spinButton1_ = new SpinButton(f2);
  spinButton1_->setObjectName(QStringLiteral("SpinButton1"));
  spinButton1_->setGeometry(Twips(600, 300, 255, 315));
  clearButton_ = new QPushButton(tr("Clear"), f0);
  clearButton_->setObjectName(QStringLiteral("ClearButton"));
  clearButton_->setGeometry(Twips(3150, 5475, 990, 405));

  auto* f3 = frame(3, central, tr("Pattern"), Twips(4635, 75, 2655, 4830));
  patternPicker_ = new PictureBox(f3);
  patternPicker_->setObjectName(QStringLiteral("PatternPicker"));
  patternPicker_->setGeometry(Twips(120, 300, 2400, 1815));
  patternPicker_->SetSurfaceFont(SansFont(8.25));
  // Window colours instead of fixed black and white keep the grid readable on a dark theme. The
  // constructor's palette callback sets the same two colours again when the theme changes.
  patternPicker_->Surface().SetBackColor(FromQColor(QApplication::palette().color(QPalette::Base)));
  patternPicker_->Surface().SetForeColor(FromQColor(QApplication::palette().color(QPalette::Text)));
  // Labels are stored by number like the boxes. Label 2, the hint above Pattern Data, is hidden
  // together with the grid it explains.
  auto label = [&](int i, QWidget* parentWidget, const QString& text, QRect r) {
    auto* l = new QLabel(text, parentWidget);
    l->setObjectName(QStringLiteral("Label1_%1").arg(i));
    l->setGeometry(r);
    l->setWordWrap(true);
    label1_[static_cast<std::size_t>(i)] = l;
    return l;
  };
  label(2, f3, tr("Click to Select or Deselect an Area to fill."), Twips(120, 2220, 2415, 435));
  auto* f4 = frame(4, f3, tr("Pattern Data"), Twips(165, 2730, 2340, 1035));
  label(3, f4, tr("Height:"), Twips(240, 300, 510, 195));
  patternHeight_ = new NumberLabel(QStringLiteral("4"), f4);
  patternHeight_->setObjectName(QStringLiteral("PatternHeight"));
  patternHeight_->setGeometry(Twips(240, 540, 495, 315));
  patternHeight_->setFont(ArialFont(9.75));
  spinButton2_ = new SpinButton(f4);
  spinButton2_->setObjectName(QStringLiteral("SpinButton2"));
  spinButton2_->setGeometry(Twips(720, 540, 255, 315));
  label(4, f4, tr("Width:"), Twips(1320, 300, 465, 195));
  patternWidth_ = new NumberLabel(QStringLiteral("4"), f4);
  patternWidth_->setObjectName(QStringLiteral("PatternWidth"));
  patternWidth_->setGeometry(Twips(1320, 540, 495, 315));
  patternWidth_->setFont(ArialFont(9.75));
  spinButton3_ = new SpinButton(f4);
  spinButton3_->setObjectName(QStringLiteral("SpinButton3"));
  spinButton3_->setGeometry(Twips(1800, 540, 255, 315));
  stretchToFit_ = new QCheckBox(tr("Strech to Fit?"), f3);
  stretchToFit_->setObjectName(QStringLiteral("StretchToFit"));
  stretchToFit_->setGeometry(Twips(180, 3900, 2355, 195));
  // Ticked before WireControls connects `toggled`; later, the same call would run Edit before
  // there is a document to record it.
  stretchToFit_->setChecked(true);
  displayButton_ = new QPushButton(tr("Display Pattern"), f3);
  displayButton_->setObjectName(QStringLiteral("DisplayButton"));
  displayButton_->setGeometry(Twips(120, 4260, 2415, 435));
  endButton_ = new QPushButton(tr("End"), central);
  endButton_->setObjectName(QStringLiteral("EndButton"));
  endButton_->setGeometry(Twips(5520, 5445, 1035, 405));

  // What's This texts for every control.
  picture1_->setWhatsThis(tr("The design area shows the basic element with its guide lines and numbered markers. "
                             "Click a marker with the left button to fill its area with lines in the current "
                             "colour and count. The right button opens the Element menu."));
  colorSel_->setWhatsThis(tr("The palette. Click a colour with the left button to make it the line colour; "
                             "click with the right button to make it the background colour (this clears the element)."));
  currentColors_->setWhatsThis(tr("Shows the current line colour on the background colour. Click it to choose "
                                  "any line colour; right-click it to choose any background colour."));
  patternLines_->setWhatsThis(tr("The number of lines for the next fill, 4 to 50. Use the arrows beside it, or "
                                 "right-click it for the Lines menu."));
  spinButton1_->setWhatsThis(tr("Raises or lowers the line count by one, between 4 and 50."));
  clearButton_->setWhatsThis(tr("Clears every fill and shows the bare element again."));
  patternPicker_->setWhatsThis(tr("The pattern grid. Every cell marked X shows a copy of the element on the display "
                                  "and on paper. Click a cell to select or deselect it."));
  patternHeight_->setWhatsThis(tr("The number of rows of the pattern, 1 to 10. Use the arrows, or right-click it "
                                  "to pick a value. A new size selects every cell again."));
  patternWidth_->setWhatsThis(tr("The number of columns of the pattern, 1 to 10. Use the arrows, or right-click "
                                 "it to pick a value. A new size selects every cell again."));
  spinButton2_->setWhatsThis(tr("Adds or removes a row of the pattern."));
  spinButton3_->setWhatsThis(tr("Adds or removes a column of the pattern."));
  stretchToFit_->setWhatsThis(tr("When ticked, square and circle patterns are stretched to fill the whole screen "
                                 "or page; otherwise they keep their proportions."));
  displayButton_->setWhatsThis(tr("Shows the pattern over the whole screen. Click or press any key to return."));
  endButton_->setWhatsThis(tr("Ends Vantrel; the window's position is remembered for the next start."));
  // Borrows the picker's text, so it must come after the line that sets it.
  label1_[2]->setWhatsThis(patternPicker_->whatsThis());
  frames_[0]->setWhatsThis(tr("Define the basic element: choose its type, fill its areas, pick colours."));
  frames_[3]->setWhatsThis(tr("Arrange the pattern: which cells show the element, and how it is shown."));
}

// Creates the actions and menus without connecting them. Members filled here are used by
// WireControls, WireDocument and the zoom layout, so this has to run before all three.
void UnitMaker::CreateMenus() {
  QMenuBar* bar = menuBar();
  showMenu_ = bar->addMenu(tr("&File"));
  showMenu_->setObjectName(QStringLiteral("ShowMenu"));
  // The document and output items come first; each is enabled by the code that
  // wires it. The classic items follow in their own order with their own keys.
  auto addItem = [](QMenu* menu, const QString& caption, const char* name, QKeySequence key = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    // An item that nobody wires stays grey instead of doing nothing when chosen. Undo and Redo
    // rely on this too: they start disabled and afterwards follow the undo stack's signals.
    a->setEnabled(false);
    return a;
  };
  newMenu_ = addItem(showMenu_, tr("&New"), "NewMenu", QKeySequence::New);
  openMenu_ = addItem(showMenu_, tr("&Open..."), "OpenMenu", QKeySequence::Open);
  recentMenu_ = showMenu_->addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("RecentMenu"));
  recentMenu_->setEnabled(false);
  examplesMenu_ = showMenu_->addMenu(tr("Open Exa&mple"));
  examplesMenu_->setObjectName(QStringLiteral("ExamplesMenu"));
  saveMenu_ = addItem(showMenu_, tr("&Save"), "SaveMenu", QKeySequence::Save);
  saveAsMenu_ = addItem(showMenu_, tr("Save &As..."), "SaveAsMenu", QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  showMenu_->addSeparator();
  exportMenu_ = addItem(showMenu_, tr("&Export..."), "ExportMenu", QKeySequence(QStringLiteral("Ctrl+E")));
  templateMenu_ = addItem(showMenu_, tr("Stitching &Template..."), "TemplateMenu");
  showMenu_->addSeparator();
  displayMenu_ = showMenu_->addAction(tr("&Display"));
  displayMenu_->setObjectName(QStringLiteral("DisplayMenu"));
  showMenu_->addSeparator();
  printMenu_ = showMenu_->addAction(tr("&Print"));
  printMenu_->setObjectName(QStringLiteral("PrintMenu"));
  printColor_ = showMenu_->addAction(tr("&Color Print"));
  printColor_->setObjectName(QStringLiteral("PrintColor"));
  printColor_->setCheckable(true);
  printColor_->setChecked(true);
  showMenu_->addSeparator();
  exitMenu_ = showMenu_->addAction(tr("E&xit"));
  exitMenu_->setObjectName(QStringLiteral("ExitMenu"));

  editTopMenu_ = bar->addMenu(tr("E&dit"));
  editTopMenu_->setObjectName(QStringLiteral("EditTopMenu"));
  undoMenu_ = addItem(editTopMenu_, tr("&Undo"), "UndoMenu", QKeySequence::Undo);
  redoMenu_ = addItem(editTopMenu_, tr("&Redo"), "RedoMenu");
  // Two shortcuts need setShortcuts, which replaces the whole list; that is why addItem gets no
  // key for this item.
  redoMenu_->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});

  viewTopMenu_ = bar->addMenu(tr("&View"));
  viewTopMenu_->setObjectName(QStringLiteral("ViewTopMenu"));
  zoomInMenu_ = addItem(viewTopMenu_, tr("Zoom &In"), "ZoomInMenu");
  // On many keyboards plus is the shifted equals key, so Ctrl+= lets the user zoom in without
  // Shift.
  zoomInMenu_->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
  zoomOutMenu_ = addItem(viewTopMenu_, tr("Zoom &Out"), "ZoomOutMenu", QKeySequence(QStringLiteral("Ctrl+-")));
  actualSizeMenu_ = addItem(viewTopMenu_, tr("&Actual Size"), "ActualSizeMenu", QKeySequence(QStringLiteral("Ctrl+0")));
  viewTopMenu_->addSeparator();
  stitchAlongMenu_ = addItem(viewTopMenu_, tr("&Stitch Along"), "StitchAlongMenu");

  elementMenu_ = bar->addMenu(tr("&Element"));
  elementMenu_->setObjectName(QStringLiteral("ElementMenu"));
  // The item's index is the element type itself: ChooseType stores it in the state, and ShowTitle
  // takes the item's text for the window title. The items form no exclusive group, so
  // ShowTypeControls moves the tick by hand.
  for (int i = 0; i < kElementTypeCount; ++i) {
    QAction* a = elementMenu_->addAction(ElementCaption(i));
    a->setObjectName(QStringLiteral("TypeMenu_%1").arg(i));
    a->setCheckable(true);
    a->setChecked(i == 0);
    typeMenu_[static_cast<std::size_t>(i)] = a;
  }

  lineTopMenu_ = bar->addMenu(tr("&Lines"));
  lineTopMenu_->setObjectName(QStringLiteral("LineTopMenu"));
  // The map is keyed by the count and not by position, because the counts have gaps. The calls
  // below add 4, then 5 to 16, then 20 to 50 in fives, 20 items in all.
  auto addLine = [&](int n) {
    QAction* a = lineTopMenu_->addAction(QString::number(n));
    a->setObjectName(QStringLiteral("LineMenu_%1").arg(n));
    a->setCheckable(true);
    lineMenu_[n] = a;
  };
  addLine(4);
  for (int n = 5; n <= 16; ++n) addLine(n);
  for (int n = 20; n <= 50; n += 5) addLine(n);

  // Kept out of the menu bar: the popup of the two pattern size labels.
  patternTopMenu_ = new QMenu(QStringLiteral("PatternData"), this);
  patternTopMenu_->setObjectName(QStringLiteral("PatternTopMenu"));
  for (int n = 1; n <= kMaxPatternSize; ++n) {
    QAction* a = patternTopMenu_->addAction(QString::number(n));
    a->setObjectName(QStringLiteral("PatternDataMenu_%1").arg(n));
    // The index is the size itself, from 1 up, so this loop leaves slot 0 alone.
    patternDataMenu_[static_cast<std::size_t>(n)] = a;
  }

  // Help stands at the right end of the one menu bar, after a separator that takes no room.
  bar->setStyle(new MenuBarStyle(bar));
  // MenuBarStyle moves what follows a separator to the right, so this must come after all the
  // left-hand menus and directly before Help. A menu added below this line would land on the right
  // as well.
  bar->addSeparator();
  helpTopMenu_ = bar->addMenu(tr("&Help"));
  helpTopMenu_->setObjectName(QStringLiteral("HelpTopMenu"));
  const QString helpCaptions[] = {tr("&Contents"), tr("&What Is?"),
                                  tr("&Search"), tr("&Help on Help")};
  // WireControls connects these four by index, so a change in the order of the captions needs the
  // same change there.
  for (int i = 0; i < 4; ++i) {
    QAction* a = helpTopMenu_->addAction(helpCaptions[i]);
    a->setObjectName(QStringLiteral("HelpMenu_%1").arg(i));
    helpMenu_[static_cast<std::size_t>(i)] = a;
  }
  helpTopMenu_->addSeparator();
  aboutMenu_ = helpTopMenu_->addAction(tr("&About"));
  aboutMenu_->setObjectName(QStringLiteral("AboutMenu"));
}

// Connects what changes the design through OnEdit or Edit, which make it an undo step, and
// everything else with a plain connect. It runs before WireDocument: the handlers look up
// documents_ when a signal arrives, so no signal that edits may be raised in here.
void UnitMaker::WireControls() {
  connect(exitMenu_, &QAction::triggered, this, &UnitMaker::QuitProgram);
  connect(endButton_, &QPushButton::clicked, this, &UnitMaker::QuitProgram);
  OnEdit(clearButton_, &QPushButton::clicked, tr("Clear"), [this] { RebuildElementNow(); });
  connect(displayButton_, &QPushButton::clicked, this, &UnitMaker::ShowDisplay);
  connect(displayMenu_, &QAction::triggered, this, &UnitMaker::ShowDisplay);
  connect(printMenu_, &QAction::triggered, this, &UnitMaker::PrintCurrent);
  exportMenu_->setEnabled(true);
  connect(exportMenu_, &QAction::triggered, this, [this] {
    // Qt reports the screen size in logical pixels, and the ratio turns it into real ones: 1280 x
    // 720 at 1.5 gives 1920 x 1080.
    const QSize screenPixels = screen()->size() * screen()->devicePixelRatio();
    auto* dialog = new ExportDialog(state_, stretchToFit_->isChecked(), screenPixels, this);
    AttachHelp(dialog, help::kExportTopic, tr("Writes the pattern to an SVG, PDF or PNG file."), services_.ShowHelp);
    // open() returns at once while the dialog stays up, so it cannot live on the stack. This
    // attribute frees it when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
  templateMenu_->setEnabled(true);
  connect(templateMenu_, &QAction::triggered, this, [this] {
    const QString path = documents_ ? documents_->OpenDocument().FilePath() : QString();
    // The dialog gets a captured design, not the live state. The second argument is the file name
    // without its folder and last suffix, so "star.two.abc" gives "star.two"; a design without a
    // file gives an empty name.
    auto* dialog = new TemplateDialog(CaptureDesign(state_, LabelLineCount(), stretchToFit_->isChecked()),
                                      QFileInfo(path).completeBaseName(), this);
    AttachHelp(dialog, help::kTemplateTopic,
               tr("Makes the hole sheets, stitch list and thread list for stitching the pattern by hand."),
               services_.ShowHelp);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
  stitchAlongMenu_->setEnabled(true);
  connect(stitchAlongMenu_, &QAction::triggered, this, [this] {
    // One stitching window is kept as a child and found again, so choosing the item twice brings
    // the same window forward with the present design. Help is attached when it is created, which
    // keeps that from happening twice.
    auto* along = findChild<StitchAlongWindow*>();
    if (!along) {
      along = new StitchAlongWindow(this);
      AttachHelp(along, help::kStitchAlongTopic, tr("Shows the pattern being stitched, stitch by stitch."),
                 services_.ShowHelp);
    }
    along->ShowDesign(CaptureDesign(state_, LabelLineCount(), stretchToFit_->isChecked()),
                      documents_ ? documents_->OpenDocument().FilePath() : QString());
    along->show();
    along->raise();
    along->activateWindow();
  });
  // The box is ticked by Qt before it tells; the edit records the design as it then is.
  OnEdit(printColor_, &QAction::triggered, tr("Color Print"), [this] {
    // `triggered` comes from the user's choice and not from setChecked, so restoring a design in
    // ApplyDesignToWindow does not end up here.
    state_.ColorPrint = printColor_->isChecked() ? kTrue : kFalse;
  });
  // The change itself is empty because the tick is the stored value: CurrentDesign reads the box,
  // which has already switched, and the edit records that.
  OnEdit(stretchToFit_, &QCheckBox::toggled, tr("Stretch to Fit"), [] {});
  // Uses `triggered` because ShowTypeControls calls setChecked on these items, which raises
  // `toggled`; connected to that, a choice would set off further edits from within itself.
  for (int i = 0; i < kElementTypeCount; ++i)
    OnEdit(typeMenu_[static_cast<std::size_t>(i)], &QAction::triggered, tr("Element"), [this, i] { ChooseType(i); });
  // A structured binding cannot be captured by name in C++17, hence the copy `n = n`. Each handler
  // keeps its own count after the loop has ended.
  for (const auto& [n, action] : lineMenu_)
    OnEdit(action, &QAction::triggered, tr("Line Count"), [this, n = n] {
      patternLines_->SetCaption(QString::number(n));
      // Choosing the item already ticked makes Qt untick it while the caption stays the same.
      // Marking again here puts the tick back without relying on a Changed signal.
      MarkLineCount();
    });
  connect(patternLines_, &NumberLabel::Changed, this, &UnitMaker::MarkLineCount);
  // No Changed signal has arrived since the connection was made, so the first tick is set
  // directly.
  MarkLineCount();

  // Returns a handler for one direction. `delta` is copied into it, since the handler runs long
  // after this helper has returned. When SpinStep gives no value, the caption is left as it is.
  auto stepLines = [this](int delta) {
    return [this, delta] {
      if (auto v = SpinStep(patternLines_->Value(12), delta, kMinLineCount, kMaxLineCount))
        patternLines_->SetCaption(QString::number(*v));
    };
  };
  // Both directions share one merge key, so up, up, down in a row is taken back by a single undo.
  OnEdit(spinButton1_, &SpinButton::DownArrow, tr("Line Count"), stepLines(-1), kLineArrowsStep);
  OnEdit(spinButton1_, &SpinButton::UpArrow, tr("Line Count"), stepLines(+1), kLineArrowsStep);
  connect(patternLines_, &NumberLabel::Pressed, this, [this](Qt::MouseButton b, QPoint pos) {
    // This is the menu from the menu bar, opened at the pointer. Opening it changes nothing; the
    // chosen item records its own edit.
    if (b == Qt::RightButton) lineTopMenu_->exec(pos);
  });

  connect(picture1_, &PictureBox::Pressed, this,
          [this](Qt::MouseButton b, float x, float y, QPoint globalPos) {
            // Filled in by the change inside Edit and read on the line after it, so this depends
            // on Edit running the change before it returns.
            PressResult r = PressResult::Nothing;
            Edit(tr("Fill"), [&] { r = OnDesignAreaPressed(b, x, y); });
            // The Element menu runs after the press, so that its choice is an edit of its own.
            if (r == PressResult::ShowElementMenu) elementMenu_->exec(globalPos);
          });
  connect(colorSel_, &PictureBox::Pressed, this, [this](Qt::MouseButton b, float x, float y, QPoint) {
    // The undo text is chosen by the same test that OnPalettePressed uses to pick background or
    // line colour. Change both together, or the step would carry the wrong name.
    Edit(b == Qt::RightButton ? tr("Background") : tr("Line Color"), [&] { OnPalettePressed(b, x, y); });
  });
  // The label's presses are caught in eventFilter instead of through a signal.
  currentColors_->installEventFilter(this);

  OnEdit(patternPicker_, &PictureBox::Pressed, tr("Pattern Cell"), [this](Qt::MouseButton, float x, float y, QPoint) {
    TogglePatternCell(state_, patternPicker_->Surface(), x, y);
    patternPicker_->update();
  });
  // Gives the height and width arrows one shared handler. It sets only the caption; the Changed
  // handlers below carry the new size into the state, within the same edit.
  auto stepSize = [this](NumberLabel* label, int delta) {
    return [label, delta] {
      if (auto v = SpinStep(label->Value(4), delta, 1, kMaxPatternSize)) label->SetCaption(QString::number(*v));
    };
  };
  OnEdit(spinButton2_, &SpinButton::DownArrow, tr("Pattern Size"), stepSize(patternHeight_, -1), kHeightArrowsStep);
  OnEdit(spinButton2_, &SpinButton::UpArrow, tr("Pattern Size"), stepSize(patternHeight_, +1), kHeightArrowsStep);
  OnEdit(spinButton3_, &SpinButton::DownArrow, tr("Pattern Size"), stepSize(patternWidth_, -1), kWidthArrowsStep);
  OnEdit(spinButton3_, &SpinButton::UpArrow, tr("Pattern Size"), stepSize(patternWidth_, +1), kWidthArrowsStep);
  // What an assistive tool asks of a number box.
  OnEdit(patternLines_, &NumberLabel::ValueRequested, tr("Line Count"),
         [this](int v) { patternLines_->SetCaption(QString::number(v)); });
  OnEdit(patternHeight_, &NumberLabel::ValueRequested, tr("Pattern Size"),
         [this](int v) { patternHeight_->SetCaption(QString::number(v)); });
  OnEdit(patternWidth_, &NumberLabel::ValueRequested, tr("Pattern Size"),
         [this](int v) { patternWidth_->SetCaption(QString::number(v)); });
  // Carries a new caption into the state and the grid, whether it came from an arrow, the popup or
  // an assistive tool. Those callers change the caption inside OnEdit, so the design captured
  // afterwards already has the new row count. The value is clamped because a requested number
  // arrives here unchecked.
  connect(patternHeight_, &NumberLabel::Changed, this, [this] {
    SetPatternRows(state_, patternPicker_->Surface(),
                   std::clamp(patternHeight_->Value(state_.PatternRows), 1, kMaxPatternSize));
    patternPicker_->update();
  });
  connect(patternWidth_, &NumberLabel::Changed, this, [this] {
    SetPatternCols(state_, patternPicker_->Surface(),
                   std::clamp(patternWidth_->Value(state_.PatternCols), 1, kMaxPatternSize));
    patternPicker_->update();
  });
  connect(patternHeight_, &NumberLabel::Pressed, this, [this](Qt::MouseButton b, QPoint pos) {
    OnPatternSizeLabelPressed(QStringLiteral("Height"), b, pos);
  });
  connect(patternWidth_, &NumberLabel::Pressed, this, [this](Qt::MouseButton b, QPoint pos) {
    OnPatternSizeLabelPressed(QStringLiteral("Width"), b, pos);
  });
  for (int n = 1; n <= kMaxPatternSize; ++n) {
    OnEdit(patternDataMenu_[static_cast<std::size_t>(n)], &QAction::triggered, tr("Pattern Size"), [this, n] {
      // OnPatternSizeLabelPressed notes which label opened the popup. Any text other than "Height"
      // means the width.
      NumberLabel* target = state_.PatternDataTarget == "Height" ? patternHeight_ : patternWidth_;
      target->SetCaption(QString::number(n));
    });
  }

  // The callback is tested at each click, so the items do nothing when no help was supplied. What
  // Is? needs no callback, because Qt provides that mode itself.
  connect(helpMenu_[0], &QAction::triggered, this, [this] { if (services_.ShowHelp) services_.ShowHelp(help::kShowContents); });
  connect(helpMenu_[1], &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
  connect(helpMenu_[2], &QAction::triggered, this, [this] { if (services_.ShowHelp) services_.ShowHelp(help::kShowSearch); });
  connect(helpMenu_[3], &QAction::triggered, this, [this] { if (services_.ShowHelp) services_.ShowHelp(help::kShowHelpOnHelp); });
  connect(aboutMenu_, &QAction::triggered, this, [this] { if (showAbout_) showAbout_(this); });
}

// Turns a press on the Current Color label into an edit. Returning true ends the event there, so
// the label never handles the press; all other events go on to the base class.
bool UnitMaker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == currentColors_ && event->type() == QEvent::MouseButtonPress) {
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    Edit(button == Qt::RightButton ? tr("Background") : tr("Line Color"), [&] { OnCurrentColorsPressed(button); });
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Works in twips until the final move: read the stored corner, centre or restore it, pull the bars
// onto a screen, then convert back to pixels. It runs after CreateMenus because the menu bar's
// size is needed.
void UnitMaker::PlaceAtStart() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const double dpi = logicalDpiX();
  const QRect sg = screen->geometry();
  QList<QRectF> screens;
  // Every screen is converted with this window's DPI, the same factor the final move uses, so the
  // positions stay comparable between screens. At 96 DPI a screen 1920 pixels wide becomes 28800
  // twips.
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    screens << QRectF(PixelsToTwips(g.x(), dpi), PixelsToTwips(g.y(), dpi), PixelsToTwips(g.width(), dpi),
                      PixelsToTwips(g.height(), dpi));
  }
  PositionStore store;
  const QSizeF windowTwips(kUnitMakerWidthTwips, kUnitMakerHeightTwips);
  QPointF pos = StartPosition(ReadStoredTwips(store.Top()), ReadStoredTwips(store.Left()),
                              QSizeF(PixelsToTwips(sg.width(), dpi), PixelsToTwips(sg.height(), dpi)),
                              windowTwips, screens);
  // However large the window against its screen, its title and menu bars start on one.
  QList<QRectF> usable;
  // The available area leaves out task bars and docks. Whole screens are enough to tell whether a
  // stored position still exists, but the title bar must not start beneath a dock.
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->availableGeometry();
    usable << QRectF(PixelsToTwips(g.x(), dpi), PixelsToTwips(g.y(), dpi), PixelsToTwips(g.width(), dpi),
                     PixelsToTwips(g.height(), dpi));
  }
  // The window is not shown yet and has no real frame to measure, so the style's title bar height
  // stands in for it.
  const int bars = style()->pixelMetric(QStyle::PM_TitleBarHeight) + menuBar()->sizeHint().height();
  pos = KeepBarsOnScreen(pos, windowTwips, usable, PixelsToTwips(bars, dpi),
                         PixelsToTwips(menuBar()->sizeHint().width(), dpi));
  move(TwipsToPixels(pos.x(), dpi), TwipsToPixels(pos.y(), dpi));
  // The start size is the smallest; the window manager's frame makes up the rest of the outer size.
  adjustSize();
  // The hint covers the menu bar and the central widget's minimum size, so the window cannot be
  // made smaller than the layout at its start size.
  setMinimumSize(sizeHint());
  resize(sizeHint());
}

// Draws in units of cells, 8 across and 2 down, so each colour is a box one unit wide and high.
// Column 3 of the lower row takes entry 3 + 8 * 1 = 11, which is 0xFFFF00.
void UnitMaker::DrawPalette() {
  Surface& s = colorSel_->Surface();
  s.SetScale(0, 0, 8, 2);
  for (int r = 0; r <= 1; ++r)
    for (int c = 0; c <= 7; ++c)
      s.FilledBox(static_cast<float>(c), static_cast<float>(r), static_cast<float>(c + 1),
                  static_cast<float>(r + 1), kPaletteColors[static_cast<std::size_t>(c + 8 * r)]);
  // The lines go on after the boxes, which would otherwise paint over them.
  s.Line(0, 1, 8, 1, kBlack);
  for (int c = 1; c <= 7; ++c) s.Line(static_cast<float>(c), 0, static_cast<float>(c), 2, kBlack);
  colorSel_->update();
}

// Goes back to the bare element for the current type and colours, so the fills are lost. Callers
// that must keep them use ApplyDesign instead. update() only asks for a repaint, which follows
// once control returns to the event loop.
void UnitMaker::RebuildElementNow() {
  RebuildElement(state_, picture1_->Surface(), LabelLineCount());
  picture1_->update();
}

// The controls get `i` directly because the state still holds the old type at that point. The
// state must be set before the rebuild, which draws the type it finds there.
void UnitMaker::ChooseType(int i) {
  ShowTypeControls(i);
  state_.ElementType = static_cast<std::int16_t>(i);
  RebuildElementNow();
}

// Changes what is shown for a type without touching the state, so both ChooseType and
// ApplyDesignToWindow can use it.
void UnitMaker::ShowTypeControls(int i) {
  // Unticks all items and ticks one, which also restores the tick when the user chooses the
  // current type again.
  for (QAction* a : typeMenu_) a->setChecked(false);
  typeMenu_[static_cast<std::size_t>(i)]->setChecked(true);
  ShowTitle(i);
  // Hiding the box leaves its tick alone, so the choice is still captured with the design and
  // returns with the next type that uses it.
  stretchToFit_->setVisible(StretchesToFit(i));
  // Pentagons are shown as one element in the middle: no grid to choose cells from.
  const bool grid = FamilyOf(i) != TilingFamily::OneElement;
  frames_[4]->setVisible(grid);
  label1_[2]->setVisible(grid);
  patternPicker_->setVisible(grid);
}

// Changes the background everywhere it is kept: the state, the picture's surface and the Current
// Color label. The rebuild comes last, since it draws with these values, and it removes the fills.
void UnitMaker::SetBackground(Color c) {
  state_.BackColor = c;
  picture1_->Surface().SetBackColor(c);
  // Flipping the top bit of each channel keeps the outline apart from the background: 0xFFFFFF
  // gives 0x7F7F7F and 0xC0C0C0 gives 0x404040. White chosen here thus has a grey outline, by
  // which ShowCurrentColors tells it from the untouched start.
  state_.OutlineColor = c ^ 0x808080u;
  QPalette p = currentColors_->palette();
  p.setColor(QPalette::Window, ToQColor(c));
  currentColors_->setPalette(p);
  RebuildElementNow();
}

// Nothing is redrawn in the picture: the colour applies to later fills, and those already made
// keep theirs.
void UnitMaker::SetLineColor(Color c) {
  state_.LineColor = c;
  QPalette p = currentColors_->palette();
  p.setColor(QPalette::WindowText, ToQColor(c));
  currentColors_->setPalette(p);
}

PressResult UnitMaker::OnDesignAreaPressed(Qt::MouseButton button, float x, float y) {
  // Extra buttons must stop here, because ToMouseButton would treat them as a left click and fill
  // an area.
  if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
    return PressResult::Nothing;
  const PressResult r =
      PressDesignArea(state_, picture1_->Surface(), ToMouseButton(button), x, y, LabelLineCount());
  // The other results leave the picture unchanged; the caller acts on ShowElementMenu.
  if (r == PressResult::Filled) picture1_->update();
  return r;
}

void UnitMaker::OnPalettePressed(Qt::MouseButton button, float x, float y) {
  // The position comes in the cell units that DrawPalette set, so rounding down gives the cell:
  // (3.4, 1.2) is column 3, row 1, entry 11. The clamp covers a press on the far edge, where x = 8
  // would otherwise give column 8.
  const int col = std::clamp(static_cast<int>(std::floor(x)), 0, 7);
  const int row = std::clamp(static_cast<int>(std::floor(y)), 0, 1);
  const Color c = kPaletteColors[static_cast<std::size_t>(row * 8 + col)];
  if (button == Qt::RightButton)
    SetBackground(c);
  else
    SetLineColor(c);
}

// Right sets the background and any other button the line colour, the same split as on the
// palette. Without a colour chooser nothing changes.
void UnitMaker::OnCurrentColorsPressed(Qt::MouseButton button) {
  if (!services_.ChooseColor) return;
  if (button == Qt::RightButton) {
    const QColor chosen = services_.ChooseColor(ToQColor(state_.BackColor), this);
    // A cancelled dialog hands back the colour it was given; the rebuild happens all the same.
    SetBackground(FromQColor(chosen));
  } else {
    SetLineColor(FromQColor(services_.ChooseColor(ToQColor(state_.LineColor), this)));
  }
}

void UnitMaker::OnPatternSizeLabelPressed(const QString& target, Qt::MouseButton button, QPoint globalPos) {
  if (button != Qt::RightButton) return;
  // Noted before exec, which does not return until the popup closes; the chosen item's handler has
  // by then already read it.
  state_.PatternDataTarget = target.toStdString();
  patternTopMenu_->exec(globalPos);
}

// Creates the display on first use, either from the constructor's timer or from an earlier Display
// command, and keeps it as a child of the window. The tick is passed as a function, so each
// display reads its present value and not the one at creation.
Displayer& UnitMaker::Display() {
  if (!displayer_)
    displayer_ = new Displayer(state_, [this] { return stretchToFit_->isChecked(); }, this);
  return *displayer_;
}

void UnitMaker::ShowDisplay() { Display().ShowPattern(); }

void UnitMaker::PrintCurrent() {
  if (services_.PrintPattern) services_.PrintPattern(state_, stretchToFit_->isChecked(), this);
}

// The order is deliberate: ask about unsaved work, close help, save the position, announce
// Quitting, hide the windows, and end the program last. Everything after the question goes through
// without stopping.
void UnitMaker::QuitProgram() {
  // Ending can lead back here, for instance through closeEvent, and must not ask or save a second
  // time.
  if (quitting_) return;
  // Cancel keeps the program running with nothing lost.
  if (!documents_->MaybeSave()) return;
  // Set only after the question has been answered; set earlier, a cancelled quit would block every
  // later one.
  quitting_ = true;
  if (services_.ShowHelp) services_.ShowHelp(help::kCloseViewer);
  // x() and y() of a window include its frame, just as move() does, so the corner saved here is
  // the one PlaceAtStart puts back.
  const double dpi = logicalDpiX();
  // A store that cannot be written must not keep the program from ending.
  PositionStore().Save(static_cast<float>(PixelsToTwips(y(), dpi)), static_cast<float>(PixelsToTwips(x(), dpi)));
  emit Quitting();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this) w->hide();
  hide();
  if (services_.EndProgram)
    services_.EndProgram();
  else
    QCoreApplication::exit(0);
}

// The flag carries the answer: still false after QuitProgram means the user cancelled, and
// ignoring the event keeps the window open.
void UnitMaker::closeEvent(QCloseEvent* event) {
  QuitProgram();
  if (quitting_)
    event->accept();
  else
    event->ignore();
}

// Hands the document a function that makes the change and then captures the result, in that order.
// The captured design is the whole window and not a difference, so a change need only leave the
// state and controls correct. A shared `mergeKey` lets steps in a row become one.
void UnitMaker::Edit(const QString& text, const std::function<void()>& change, int mergeKey) {
  documents_->OpenDocument().Edit(text, [&] {
    change();
    return CurrentDesign();
  }, mergeKey);
}

// The window's side of the document: its File and Edit items, its title, and
// the designs that undo, redo and the files hand it.
void UnitMaker::WireDocument() {
  // The two file choosers come from the services, so the controller opens whichever dialogs the
  // program supplied.
  DocumentController::FileDialogs dialogs{services_.ChooseOpenFile, services_.ChooseSaveFile};
  documents_ = new DocumentController(*this, std::move(dialogs));
  Document& document = documents_->OpenDocument();
  QUndoStack* stack = document.UndoStack();
  for (QAction* a : {newMenu_, openMenu_, saveMenu_, saveAsMenu_}) a->setEnabled(true);
  connect(newMenu_, &QAction::triggered, documents_, &DocumentController::NewDesign);
  connect(openMenu_, &QAction::triggered, documents_, &DocumentController::Open);
  connect(saveMenu_, &QAction::triggered, documents_, &DocumentController::Save);
  connect(saveAsMenu_, &QAction::triggered, documents_, &DocumentController::SaveAs);
  connect(undoMenu_, &QAction::triggered, stack, &QUndoStack::undo);
  connect(redoMenu_, &QAction::triggered, stack, &QUndoStack::redo);
  // The menu items follow the stack by signal alone. Their captions stay fixed, and the name of
  // the step goes to the status tip.
  connect(stack, &QUndoStack::canUndoChanged, undoMenu_, &QAction::setEnabled);
  connect(stack, &QUndoStack::canRedoChanged, redoMenu_, &QAction::setEnabled);
  connect(stack, &QUndoStack::undoTextChanged, undoMenu_, &QAction::setStatusTip);
  connect(stack, &QUndoStack::redoTextChanged, redoMenu_, &QAction::setStatusTip);
  // The way back from the document to the window, the counterpart of Edit.
  connect(&document, &Document::DesignRestored, this, &UnitMaker::ApplyDesignToWindow);
  // ShowTitle has two forms; qOverload<> picks the one without arguments, which takes the type
  // from the state.
  connect(&document, &Document::TitleChanged, this, qOverload<>(&UnitMaker::ShowTitle));
  connect(documents_, &DocumentController::RecentFilesChanged, this, &UnitMaker::FillRecentMenu);
  FillRecentMenu();
  // A supplied callback decides the folder, otherwise the program's default does. The controller
  // and the menu must be given the same one.
  const QString examples = services_.ExamplesFolder ? services_.ExamplesFolder() : ExamplesFolder();
  documents_->SetExamplesFolder(examples);
  new ExampleMenu(examplesMenu_, examples, [this](const QString& path) { documents_->OpenExample(path); });
}

void UnitMaker::ShowTitle() { ShowTitle(state_.ElementType); }

// Takes the type as an argument because ChooseType and ApplyDesignToWindow call it before the
// state holds the new type. It reads the document as well, so it can be used only after
// WireDocument has created it.
void UnitMaker::ShowTitle(int type) {
  QString title = QStringLiteral("Vantrel: ") + typeMenu_.at(static_cast<std::size_t>(type))->text();
  const Document& document = documents_->OpenDocument();
  // A new, untouched design shows just the element's name. Once it is changed or has a file, the
  // document's name is added, with a star while changes are unsaved.
  if (!document.FilePath().isEmpty() || document.IsModified()) {
    title += QStringLiteral(" - ") + document.DisplayName();
    if (document.IsModified()) title += QStringLiteral(" *");
  }
  setWindowTitle(title);
}

void UnitMaker::FillRecentMenu() {
  recentMenu_->clear();
  const QStringList files = documents_->RecentList();
  for (qsizetype i = 0; i < files.size(); ++i) {
    // Copied for the handlers below, which outlive this function's list.
    const QString path = files[i];
    // The first entry reads "&1" and the file name, so the digit works as its key. The name is
    // inserted last, so a percent sign in it is not taken for a placeholder.
    QAction* a = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    a->setObjectName(QStringLiteral("RecentFile_%1").arg(i));
    a->setToolTip(QDir::toNativeSeparators(path));
    a->setStatusTip(QDir::toNativeSeparators(path));
    // Queued: refilling the menu deletes the action whose signal is running.
    connect(a, &QAction::triggered, documents_, [this, path] {
      QMetaObject::invokeMethod(documents_, [this, path] { documents_->OpenRecent(path); }, Qt::QueuedConnection);
    });
  }
  if (!files.isEmpty()) {
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(tr("&Clear List"));
    clear->setObjectName(QStringLiteral("ClearRecent"));
    connect(clear, &QAction::triggered, documents_, [this] {
      // Queued for the same reason as the entries above: clearing the list refills this menu and
      // deletes the action just clicked.
      QMetaObject::invokeMethod(documents_, &DocumentController::ClearRecent, Qt::QueuedConnection);
    });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

// Gathers the design from three places: the state, the line label and the stretch box. All three
// must be up to date before a call, which is why Edit makes the change first.
Design UnitMaker::CurrentDesign() const {
  return CaptureDesign(state_, LabelLineCount(), stretchToFit_->isChecked());
}

// Shows a design that came from undo, redo or a file, and must not record anything itself.
// ApplyDesign puts it into the state and the picture, after which the controls are made to match.
void UnitMaker::ApplyDesignToWindow(const Design& design) {
  ShowTypeControls(design.ElementType);
  ApplyDesign(design, state_, picture1_->Surface());
  picture1_->update();
  {
    // The controls follow the design; their own handlers must not run again.
    const QSignalBlocker lines(patternLines_), rows(patternHeight_), cols(patternWidth_), stretch(stretchToFit_);
    // Unblocked, a new height or width caption would run SetPatternRows or SetPatternCols over the
    // restored cells, and the stretch box would record an edit in the middle of an undo. The
    // blockers end with this scope.
    patternLines_->SetCaption(QString::number(design.LineCount));
    patternHeight_->SetCaption(QString::number(design.PatternRows));
    patternWidth_->SetCaption(QString::number(design.PatternCols));
    stretchToFit_->setChecked(design.Stretch);
  }
  // Needs no blocker, since setChecked does not raise `triggered`, the signal its edit is
  // connected to.
  printColor_->setChecked(design.ColorPrint);
  // ApplyDesign has set the cells; the grid shows them as they stand.
  DrawPatternGrid(state_, patternPicker_->Surface());
  patternPicker_->update();
  ShowCurrentColors();
  // The label's Changed signal was blocked above, so the tick in the Lines menu is moved by hand.
  MarkLineCount();
}

void UnitMaker::MarkLineCount() {
  // A count the menu does not list (17, say) leaves every item unmarked.
  const int shown = LabelLineCount();
  // setChecked does not raise `triggered` either, so marking the items records no edits.
  for (const auto& [n, action] : lineMenu_) action->setChecked(n == shown);
}

void UnitMaker::ShowCurrentColors() {
  const QPalette system = QApplication::palette();
  // Until the background first changes, Current Color keeps the window's own colour on a
  // light theme; a dark theme's colour would misstate the design, so it shows the design's.
  const bool startBackground = state_.BackColor == kWhite && state_.OutlineColor == kBlack;
  QPalette p = currentColors_->palette();
  // The line colour comes straight from the design in every theme; only the background has the
  // exception for the untouched start.
  p.setColor(QPalette::WindowText, ToQColor(state_.LineColor));
  p.setColor(QPalette::Window, startBackground && !IsDarkPalette(system) ? system.color(QPalette::Base)
                                                                         : ToQColor(state_.BackColor));
  currentColors_->setPalette(p);
}

}  // namespace vantrel
