#pragma once
// The File and Edit menus' document side of the main window: new, open, open
// recent, save, save as, undo, redo, the unsaved-changes prompt, dropped files,
// the title's file name and modified mark, and the recovery offer. The window
// tells it of every change it made (NoteChange); undo and redo hand the window
// whole designs to show (UnitMaker::ApplyDesignToWindow).

#include <QObject>
#include <QString>
#include <functional>

#include "document/document.h"
#include "document/recent_files.h"

class QWidget;

namespace vantrel {

class UnitMaker;
struct Recovery;

class DocumentController : public QObject {
  Q_OBJECT
 public:
  struct FileDialogs {
    /** Asks for a design file to open; empty when cancelled. */
    std::function<QString(QWidget* parent, const QString& folder)> ChooseOpenFile;
    /** Asks where to save; `suggested` is the path offered; empty when cancelled. */
    std::function<QString(QWidget* parent, const QString& suggested)> ChooseSaveFile;
  };

  DocumentController(UnitMaker& window, FileDialogs dialogs);

  Document& OpenDocument() { return document_; }
  /** The window's design as it is now becomes the start of a fresh history. */
  void StartFresh();
  /** The window changed the design: one undoable step named `text`. */
  void NoteChange(const QString& text);
  /** Asks Save / Discard / Cancel when there are unsaved changes; false when the user keeps them. */
  bool MaybeSave();

  /** Reads and validates `path`, then asks about unsaved changes and shows it; false with a message when it cannot. */
  bool OpenFile(const QString& path);
  void NewDesign();
  bool Save();
  bool SaveAs();
  /** Offers a design left by a crash: Restore shows it as unsaved changes, Discard removes it. */
  void OfferRecovery(Recovery& recovery);
  /** "Vantrel: <caption>", then " - name.vantrel" and " *" once there is a file or a change. */
  void UpdateTitle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(const Design& design);
  void FillRecentMenu();
  QString StartFolder() const;

  UnitMaker& window_;
  FileDialogs dialogs_;
  Document document_;
  RecentFiles recent_;
};

}  // namespace vantrel
