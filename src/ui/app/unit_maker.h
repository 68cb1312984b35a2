#pragma once
// The main window: the design area, the colour and line controls, the pattern
// grid, and the menus.

#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>

#include "model/design/design.h"
#include "model/editor/design_area.h"
#include "model/editor/element_state.h"
#include "ui/document/document.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace vantrel {

class Displayer;
class DocumentController;
class NumberLabel;
class PictureBox;
class ScaledLayout;
class SpinButton;

/** The window's outer size in twips, and the inside below the menu bar that it leaves. */
constexpr double kUnitMakerWidthTwips = 7575;
constexpr double kUnitMakerHeightTwips = 7095;
constexpr double kUnitMakerClientWidthTwips = 7455;
constexpr double kUnitMakerClientHeightTwips = 6390;

class UnitMaker : public QMainWindow {
  Q_OBJECT
 public:
  /** What the program around the window provides: help, printing, the colour dialog. */
  struct Services {
    std::function<void(int)> ShowHelp;
    std::function<void(const ElementState&, bool stretch, QWidget* parent)> PrintPattern;
    /** Opens the colour chooser with `initial`; returns the chosen colour or `initial`. */
    std::function<QColor(const QColor& initial, QWidget* parent)> ChooseColor;
    /** Ends the program's event loop; QCoreApplication::exit when unset. */
    std::function<void()> EndProgram;
    /** Ask for a design file to open and for a place to save one; file dialogs when unset. */
    std::function<QString(QWidget* parent, const QString& folder)> ChooseOpenFile;
    std::function<QString(QWidget* parent, const QString& suggested)> ChooseSaveFile;
    /** The folder of the example designs; the installed one when unset. */
    std::function<QString()> ExamplesFolder;
  };

  UnitMaker(ElementState& state, Services services, QWidget* parent = nullptr);
  ~UnitMaker() override;

  /** Asks about unsaved changes, then saves the position, closes help and ends the program. */
  void QuitProgram();

  /** The design as the window shows it now. */
  Design CurrentDesign() const;
  /** Shows `design`: rebuilds and replays the element and sets every control to match. */
  void ApplyDesignToWindow(const Design& design);
  /** Current Color shows the line colour on the background it will be drawn on. */
  void ShowCurrentColors();
  /** The Lines menu marks the count shown beside the arrows. */
  void MarkLineCount();
  /** "Vantrel: <caption>", with the document's file name and modified mark. */
  void ShowTitle();
  /** The open document: files, undo and redo. */
  DocumentController* Documents() const { return documents_; }

  // The controls, by their names, for the program's own wiring and for tests.
  PictureBox* Picture1() const { return picture1_; }
  PictureBox* ColorSel() const { return colorSel_; }
  PictureBox* PatternPicker() const { return patternPicker_; }
  QLabel* CurrentColors() const { return currentColors_; }
  NumberLabel* PatternLines() const { return patternLines_; }
  NumberLabel* PatternHeight() const { return patternHeight_; }
  NumberLabel* PatternWidth() const { return patternWidth_; }
  SpinButton* SpinButton1() const { return spinButton1_; }
  SpinButton* SpinButton2() const { return spinButton2_; }
  SpinButton* SpinButton3() const { return spinButton3_; }
  QPushButton* ClearButton() const { return clearButton_; }
  QPushButton* DisplayButton() const { return displayButton_; }
  QPushButton* EndButton() const { return endButton_; }
  QCheckBox* StretchToFit() const { return stretchToFit_; }
  QGroupBox* Frame1(int i) const { return frames_.at(static_cast<std::size_t>(i)); }
  QLabel* Label1(int i) const;
  QAction* TypeMenu(int i) const { return typeMenu_.at(static_cast<std::size_t>(i)); }
  QAction* LineMenu(int n) const;
  QAction* PatternDataMenu(int i) const { return patternDataMenu_.at(static_cast<std::size_t>(i)); }
  QAction* HelpMenu(int i) const { return helpMenu_.at(static_cast<std::size_t>(i)); }
  QAction* AboutMenu() const { return aboutMenu_; }
  QAction* DisplayMenu() const { return displayMenu_; }
  QAction* PrintMenu() const { return printMenu_; }
  QAction* PrintColor() const { return printColor_; }
  QAction* ExitMenu() const { return exitMenu_; }
  QAction* NewMenu() const { return newMenu_; }
  QAction* OpenMenu() const { return openMenu_; }
  QMenu* RecentMenu() const { return recentMenu_; }
  QMenu* ExamplesMenu() const { return examplesMenu_; }
  QAction* SaveMenu() const { return saveMenu_; }
  QAction* SaveAsMenu() const { return saveAsMenu_; }
  QAction* ExportMenu() const { return exportMenu_; }
  QAction* TemplateMenu() const { return templateMenu_; }
  QMenu* EditTopMenu() const { return editTopMenu_; }
  QAction* UndoMenu() const { return undoMenu_; }
  QAction* RedoMenu() const { return redoMenu_; }
  QMenu* ViewTopMenu() const { return viewTopMenu_; }
  QAction* ZoomInMenu() const { return zoomInMenu_; }
  QAction* ZoomOutMenu() const { return zoomOutMenu_; }
  QAction* ActualSizeMenu() const { return actualSizeMenu_; }
  QAction* StitchAlongMenu() const { return stitchAlongMenu_; }
  QMenu* ShowMenu() const { return showMenu_; }
  QMenu* ElementMenu() const { return elementMenu_; }
  QMenu* LineTopMenu() const { return lineTopMenu_; }
  QMenu* PatternTopMenu() const { return patternTopMenu_; }
  QMenu* HelpTopMenu() const { return helpTopMenu_; }
  /** The layout's zoom over the start size. */
  ScaledLayout* Zoom() const { return zoom_; }
  /** The full-screen window; null until the first display. */
  Displayer* DisplayerWindow() const { return displayer_; }

  ElementState& State() { return state_; }
  /** The design area's line count as its caption holds it. */
  std::int16_t LabelLineCount() const;

  /** Sets the about box's factory (it needs the help front end and the version text). */
  void SetAboutBox(std::function<void(QWidget* parent)> showAbout) { showAbout_ = std::move(showAbout); }

 signals:
  /** The program is ending. */
  void Quitting();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /** Runs `change` as one edit of the design named `text` (Document::Edit). */
  void Edit(const QString& text, const std::function<void()>& change, int mergeKey = Document::kNoMerge);
  /**
   * Connects `signal` so that `handler` runs as one edit named `text`; handlers
   * that change the design are connected this way and no other, so that the
   * history sees every change.
   */
  template <typename Sender, typename Signal, typename Handler>
  void OnEdit(Sender* sender, Signal signal, const QString& text, Handler handler,
              int mergeKey = Document::kNoMerge) {
    connect(sender, signal, this, [this, text, handler, mergeKey](const auto&... args) {
      Edit(text, [&] {
        if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
          handler(args...);
        else
          handler();
      }, mergeKey);
    });
  }
  void ShowTitle(int type);
  void CreateControls();
  void CreateMenus();
  void WireControls();
  void WireDocument();
  void FillRecentMenu();
  void ShowTypeControls(int i);
  void PlaceAtStart();
  void DrawPalette();
  void ChooseType(int i);
  void SetBackground(Color c);
  void SetLineColor(Color c);
  void ShowDisplay();
  /** The display window, made on first use. */
  Displayer& Display();
  void PrintCurrent();
  PressResult OnDesignAreaPressed(Qt::MouseButton button, float x, float y);
  void OnPalettePressed(Qt::MouseButton button, float x, float y);
  void OnCurrentColorsPressed(Qt::MouseButton button);
  void OnPatternSizeLabelPressed(const QString& target, Qt::MouseButton button, QPoint globalPos);
  void RebuildElementNow();
  QRect Twips(double left, double top, double width, double height) const;

  ElementState& state_;
  Services services_;
  std::function<void(QWidget*)> showAbout_;
  bool quitting_ = false;

  std::array<QGroupBox*, 5> frames_{};
  std::array<QLabel*, 5> label1_{};
  PictureBox* picture1_ = nullptr;
  PictureBox* colorSel_ = nullptr;
  PictureBox* patternPicker_ = nullptr;
  QLabel* currentColors_ = nullptr;
  NumberLabel* patternLines_ = nullptr;
  NumberLabel* patternHeight_ = nullptr;
  NumberLabel* patternWidth_ = nullptr;
  SpinButton* spinButton1_ = nullptr;
  SpinButton* spinButton2_ = nullptr;
  SpinButton* spinButton3_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* displayButton_ = nullptr;
  QPushButton* endButton_ = nullptr;
  QCheckBox* stretchToFit_ = nullptr;

  QMenu* showMenu_ = nullptr;
  QMenu* elementMenu_ = nullptr;
  QMenu* lineTopMenu_ = nullptr;
  QMenu* patternTopMenu_ = nullptr;
  QMenu* helpTopMenu_ = nullptr;
  std::array<QAction*, 20> typeMenu_{};
  std::map<int, QAction*> lineMenu_;
  std::array<QAction*, 11> patternDataMenu_{};
  std::array<QAction*, 4> helpMenu_{};
  QAction* aboutMenu_ = nullptr;
  QAction* displayMenu_ = nullptr;
  QAction* printMenu_ = nullptr;
  QAction* printColor_ = nullptr;
  QAction* exitMenu_ = nullptr;
  QAction* newMenu_ = nullptr;
  QAction* openMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QMenu* examplesMenu_ = nullptr;
  QAction* saveMenu_ = nullptr;
  QAction* saveAsMenu_ = nullptr;
  QAction* exportMenu_ = nullptr;
  QAction* templateMenu_ = nullptr;
  QMenu* editTopMenu_ = nullptr;
  QAction* undoMenu_ = nullptr;
  QAction* redoMenu_ = nullptr;
  QMenu* viewTopMenu_ = nullptr;
  QAction* zoomInMenu_ = nullptr;
  QAction* zoomOutMenu_ = nullptr;
  QAction* actualSizeMenu_ = nullptr;
  QAction* stitchAlongMenu_ = nullptr;

  Displayer* displayer_ = nullptr;
  DocumentController* documents_ = nullptr;
  ScaledLayout* zoom_ = nullptr;
};

/** The 16 colours of the palette, as 0x00BBGGRR, by index. */
extern const std::array<Color, 16> kPaletteColors;

}  // namespace vantrel
