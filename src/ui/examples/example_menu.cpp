/*
 * Lists the example designs in a menu and opens the one chosen through a callback. The entries are
 * made at once from the file names alone; the files are read and their icons drawn only when the
 * menu first opens. Icons are matched to entries by position, so both steps rely on the same
 * order.
 */
#include "ui/examples/example_menu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QStyle>

#include "io/design_file.h"
#include "model/design/design.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"
#include "render/painter_surface.h"
#include "ui/app/data_places.h"

namespace vantrel {
namespace {

// The example's pattern as the display shows it, at the menu's icon size; a null
// picture for a file that is not a valid design, so the entry still opens and says why.
QPixmap PictureOf(const QString& path, int side, double devicePixelRatio) {
  QString error;
  const std::optional<Design> design = ReadDesignFile(path, &error);
  if (!design) return {};
  ElementState state;
  // ApplyDesign fills `state` and takes a surface as well; the icon itself is drawn from `state`
  // onto another one below.
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(*design, state, designArea);
  // With a fixed 96 dpi only the pixel ratio follows the screen.
  ImageSurface picture(side, side, devicePixelRatio, 96.0, 96.0);
  picture.SetBackColor(design->BackColor);
  picture.Cls();
  DrawPattern(state, picture, design->Stretch, ColorMode::Recorded);
  return QPixmap::fromImage(picture.Image());
}

}  // namespace

QString ExamplesFolder() {
  for (const QString& place : DataPlaces(QStringLiteral("examples")))
    if (QFileInfo(place).isDir()) return place;
  return {};
}

QString ExampleTitle(const QString& fileName) {
  // Only the last suffix goes, so "a.b-c.vantrel" becomes "A.b c".
  QString title = QFileInfo(fileName).completeBaseName().replace(QLatin1Char('-'), QLatin1Char(' '));
  if (!title.isEmpty()) title[0] = title[0].toUpper();
  return title;
}

// The menu is the parent, so this object lives until the menu is deleted.
ExampleMenu::ExampleMenu(QMenu* menu, QString folder, std::function<void(const QString& path)> open)
    : QObject(menu), menu_(menu), folder_(std::move(folder)), open_(std::move(open)) {
  Fill();
  connect(menu_, &QMenu::aboutToShow, this, &ExampleMenu::DrawPictures);
}

void ExampleMenu::Fill() {
  const QDir dir(folder_);
  // An empty path would make QDir list the current directory, hence the test.
  if (!folder_.isEmpty())
    for (const QString& name : dir.entryList({QStringLiteral("*.vantrel")}, QDir::Files, QDir::Name))
      examples_.append(dir.filePath(name));
  for (int i = 0; i < examples_.size(); ++i) {
    const QString path = examples_[i];
    QAction* a = menu_->addAction(ExampleTitle(path));
    a->setObjectName(QStringLiteral("Example_%1").arg(QFileInfo(path).completeBaseName()));
    a->setToolTip(QDir::toNativeSeparators(path));
    connect(a, &QAction::triggered, this, [this, path] { open_(path); });
  }
  if (examples_.isEmpty()) {
    QAction* none = menu_->addAction(tr("(No examples found)"));
    none->setObjectName(QStringLiteral("NoExamples"));
    none->setEnabled(false);
  }
}

void ExampleMenu::DrawPictures() {
  if (picturesDrawn_) return;
  // Set before the drawing, so a file that cannot be read is not tried again at each opening.
  picturesDrawn_ = true;
  const QList<QAction*> actions = menu_->actions();
  const double ratio = menu_->devicePixelRatioF();
  const int side = menu_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu_);
  // Entry i belongs to file i only while the examples are the menu's first actions; entries of
  // other kinds have to come after them.
  for (int i = 0; i < examples_.size() && i < actions.size(); ++i) {
    const QPixmap picture = PictureOf(examples_[i], side, ratio);
    if (!picture.isNull()) actions[i]->setIcon(QIcon(picture));
  }
}

}  // namespace vantrel
