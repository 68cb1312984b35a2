#pragma once
// The document side of the File menu: new, open, open recent, save, save as,
// the unsaved-changes prompt, dropped files and the recovery offer. It knows the
// window only as the parent of its dialogs and the target of drops; the window
// binds its own menus to it and shows the designs the document hands it.

#include <QObject>
#include <QString>
#include <functional>

#include "ui/document/document.h"
#include "ui/document/recent_files.h"

class QWidget;

namespace vantrel {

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

  /** `window` parents the dialogs and takes dropped files; the controller is its child. */
  DocumentController(QWidget& window, FileDialogs dialogs);

  Document& OpenDocument() { return document_; }
  /** The recently used design files, the newest first. */
  QStringList RecentList() const { return recent_.Files(); }
  /** Asks Save / Discard / Cancel when there are unsaved changes; false when the user keeps them. */
  bool MaybeSave();

  /** Reads and validates `path`, then asks about unsaved changes and shows it; false with a message when it cannot. */
  /** Whether an opening asks about unsaved changes itself, or the caller has settled them. */
  enum class Ask { First, AlreadyAsked };
  bool OpenFile(const QString& path, Ask ask = Ask::First);
  /** Opens an example as a new untitled design, so that Save asks for a name and the example stays as it is. */
  bool OpenExample(const QString& path, Ask ask = Ask::First);
  /** Where the examples are: a file opened from there opens as an example. */
  void SetExamplesFolder(const QString& folder) { examplesFolder_ = folder; }
  /** Asks about unsaved changes first, then for a design file, then opens it. */
  void Open();
  /** Opens a file of the recent list; one that is gone leaves the list. */
  void OpenRecent(const QString& path);
  void ClearRecent();
  void NewDesign();
  bool Save();
  bool SaveAs();
  /**
   * Offers a design left by a crash: Restore shows it as unsaved changes and returns true (the
   * file stays for Autosave::KeepUntilReplaced), Discard removes it.
   */
  bool OfferRecovery(Recovery& recovery);

 signals:
  /** The recent list changed. */
  void RecentFilesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddRecent(const QString& path);
  QString StartFolder() const;

  QWidget& window_;
  FileDialogs dialogs_;
  Document document_;
  RecentFiles recent_;
  QString examplesFolder_;
};

}  // namespace vantrel
