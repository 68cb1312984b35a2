#pragma once
// File > Open Example: the example designs that come with the program, each with a
// small picture of its pattern drawn by the program's own drawing code.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

namespace vantrel {

/** The folder of the example designs: the first of the data places that exists; empty if none. */
QString ExamplesFolder();

/** "Circle rose" for circle-rose.vantrel: the title the menu shows. */
QString ExampleTitle(const QString& fileName);

/** Fills `menu` with the examples of `folder` (sorted by name) and opens the chosen one through `open`. */
class ExampleMenu : public QObject {
  Q_OBJECT
 public:
  ExampleMenu(QMenu* menu, QString folder, std::function<void(const QString& path)> open);

  /** The example files found, as full paths in menu order. */
  const QStringList& Examples() const { return examples_; }

 private:
  void Fill();
  /** Draws each entry's picture the first time the menu opens. */
  void DrawPictures();

  QMenu* menu_;
  QString folder_;
  std::function<void(const QString&)> open_;
  QStringList examples_;
  bool picturesDrawn_ = false;
};

}  // namespace vantrel
