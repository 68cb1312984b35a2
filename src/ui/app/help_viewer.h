#pragma once
// The program's help viewer: a window of its own beside the main window, showing
// the topics of vantrel.hlp, and HelpSystem, the one front end (ShowHelp) that
// the Help menu, the About box and the end of the program use.

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QList>

#include <memory>

#include "ui/app/help_file.h"

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace vantrel {

/** The most keywords the search lists at once: those from the typed letters on. */
inline constexpr qsizetype kMaxListedKeywords = 2000;

/** The keyword search: a field over the keyword list and the topics of the chosen keyword. */
class HelpSearchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit HelpSearchDialog(QWidget* parent = nullptr);

  /** Loads the file's keywords with the field empty and nothing chosen. */
  void Reset(const HelpFile& file);
  /** The file is replaced: its keywords are indexed again at the next Reset. */
  void Forget();

  QLineEdit* KeywordField() const { return field_; }
  QListWidget* KeywordList() const { return keywords_; }
  QListWidget* TopicList() const { return topics_; }
  QPushButton* DisplayButton() const { return display_; }

 signals:
  void TopicChosen(int context);

 private:
  void OnTextEdited(const QString& text);
  void OnKeywordChanged();
  void OnKeywordActivated();
  void ChooseSelectedTopic();
  /** Lists up to kMaxListedKeywords keywords of the index, from `first` on. */
  void ListKeywordsFrom(qsizetype first);

  const HelpFile* file_ = nullptr;
  std::unique_ptr<HelpKeywordIndex> index_;
  qsizetype listedFrom_ = 0;
  bool typing_ = false;
  QLineEdit* field_;
  QListWidget* keywords_;
  QListWidget* topics_;
  QPushButton* display_;
};

/** A window showing help topics, with contents, search, history and links. */
class HelpViewer : public QMainWindow {
  Q_OBJECT

 public:
  explicit HelpViewer(QWidget* parent = nullptr);
  ~HelpViewer() override;

  /** Gives the viewer its file; whatToDo is shown when the file cannot be used. */
  void SetHelpFile(HelpFile file, const QString& whatToDo = {});
  const HelpFile& File() const { return file_; }
  /** The window the viewer is first placed beside. */
  void SetAnchor(QWidget* anchor) { anchor_ = anchor; }

  void ShowContents();
  /** Opens the search dialog with an empty keyword and no keyword chosen. */
  void ShowSearch();
  void ShowTopic(int context);
  /** Hides the viewer and its search dialog; harmless when they are hidden. */
  void CloseViewer();

  void GoBack();
  void GoForward();
  /** Back also leaves a message page for the topic shown before it. */
  bool CanGoBack() const { return historyIndex_ > 0 || (current_ == 0 && historyIndex_ >= 0); }
  bool CanGoForward() const { return historyIndex_ + 1 < history_.size(); }

  /** The context number of the topic on view, or 0 while a message is shown. */
  int CurrentTopic() const { return current_; }
  QTextBrowser* Browser() const { return browser_; }
  HelpSearchDialog* SearchDialog() const { return search_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Present();
  void PlaceBesideAnchor();
  void Display(int context, bool record);
  void ShowMessage(const QString& title, const QString& html);
  bool CheckFile();
  void OnAnchorClicked(const QUrl& url);
  void UpdateActions();

  HelpFile file_;
  QString whatToDo_;
  QPointer<QWidget> anchor_;
  QTextBrowser* browser_;
  HelpSearchDialog* search_;
  QAction* back_;
  QAction* forward_;
  QList<int> history_;
  qsizetype historyIndex_ = -1;
  int current_ = 0;
  QByteArray savedGeometry_;
};

/** The help front end: finds the help file and drives the one viewer of the run. */
class HelpSystem {
 public:
  /** anchor is the main window, beside which the viewer first opens. */
  explicit HelpSystem(QWidget* anchor = nullptr);
  ~HelpSystem();
  HelpSystem(const HelpSystem&) = delete;
  HelpSystem& operator=(const HelpSystem&) = delete;

  void SetAnchor(QWidget* anchor);
  /** Uses this file instead of looking for one; an empty path looks again. */
  void SetHelpFilePath(const QString& path);
  /** The file in use: the given one, else the first that exists of HelpFileCandidates(). */
  QString HelpFilePath() const;
  /** Beside the program first, then the installed data folder. */
  static QStringList HelpFileCandidates();

  /**
   * -1 contents, -2 keyword search, -3 help on help, -4 close the viewer,
   * any other value the topic with that context number.
   */
  void ShowHelp(int code);

  /** The viewer, once a request has opened it; nullptr before. */
  HelpViewer* Viewer() const { return viewer_.get(); }

 private:
  void LoadIfChanged();

  QPointer<QWidget> anchor_;
  QString explicitPath_;
  std::unique_ptr<HelpViewer> viewer_;
  QString loadedPath_;
  QDateTime loadedStamp_;
  qint64 loadedSize_ = -1;
};

}  // namespace vantrel
