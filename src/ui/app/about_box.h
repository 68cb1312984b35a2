#pragma once
// The About box: program name, version, the makers' contact lines, a button that
// opens the "About the Author" help topic, and OK.

#include <QDialog>
#include <QMargins>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWindow;

namespace vantrel {

class HelpSystem;

/** A modal dialog of fixed size, centred on the screen, laid out in twips. */
class FormAbout : public QDialog {
  Q_OBJECT

 public:
  /** showHelp receives the help request of the "About the Author" button. */
  FormAbout(const QString& versionText, std::function<void(int)> showHelp, QWidget* parent = nullptr);
  FormAbout(const QString& versionText, HelpSystem& help, QWidget* parent = nullptr);

  QLabel* Image1() const { return image1_; }
  QLabel* Label1() const { return label1_; }
  QLabel* VersionLabel() const { return versionLabel_; }
  QLabel* Label4() const { return label4_; }
  QPushButton* Command1() const { return command1_; }
  QPushButton* Command2() const { return command2_; }

  /** The makers' contact lines shown in Label4. */
  static QStringList ContactLines();

 protected:
  bool event(QEvent* event) override;

 private:
  /** Centres the box as its frame will stand: the given margins around its inside. */
  void CentreWithFrame(const QMargins& frame);
  /** Once the window manager's frame is known, centres the box on it if the guess was off. */
  void CentreOnRealFrame();
  /** A click on the window this box blocks gives the focus back to the box. */
  void KeepActive(QWindow* focusWindow);

  bool frameKnown_ = false;
  QMargins guessedFrame_;
  std::function<void(int)> showHelp_;
  QLabel* image1_;
  QLabel* label1_;
  QLabel* versionLabel_;
  QLabel* label4_;
  QPushButton* command1_;
  QPushButton* command2_;
};

/** Shows a fresh About box over parent and waits until it is closed. */
void ShowAboutBox(QWidget* parent, const QString& versionText, HelpSystem& help);

}  // namespace vantrel
