// File > Export... driven through real Qt events: the menu item, the dialog's
// controls, the real file dialog, the progress dialog's Cancel button.
#include "two_area_design.h"
#include "shown_window.h"
#include "ui/export/export_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ui/app/unit_maker.h"
#include "model/design/design.h"
#include "model/recording_surface.h"
#include "small_disk.h"

namespace vantrel {
namespace {

/** A 3 x 2 grid of the Sides square with two areas filled. */
ElementState SmallPattern() {
  const Design d = TwoAreaDesign();
  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  return state;
}

/** The largest pattern: 10 x 10 cells of the hex star, all 42 areas at 50 lines. */
ElementState LargestPattern() {
  Design d = StartDesign();
  d.ElementType = 12;
  d.PatternRows = d.PatternCols = 10;
  d.Cells = std::vector<bool>(100, true);
  // One fill per area. Red steps through 0, 40, up to 200 and starts again every six areas, so
  // neighbours in the list differ in colour.
  for (int a = 0; a < AreaCountOf(d); ++a)
    d.Fills.push_back({static_cast<std::int16_t>(a), MakeColor(40 * (a % 6), 0, 200), 50});
  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  return state;
}

/** Replaces a spin box's text by typing, as a user does. */
void TypeInto(QAbstractSpinBox* box, const QString& text) {
  box->setFocus();
  // Selects the old text so that the typed text replaces it instead of being added to it.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  // Leaving the field makes the spin box take over the typed text.
  QTest::keyClick(box, Qt::Key_Tab);
}

/** The root's width and height attributes and the number of layers. */
struct SvgFacts {
  // Kept as text so that the unit is compared too, as in "297mm".
  QString Width, Height;
  int Layers = 0, Rects = 0;
};

SvgFacts ReadSvgFacts(const QString& file) {
  SvgFacts facts;
  QFile f(file);
  // An unreadable file gives empty facts, so the caller's size comparison fails.
  if (!f.open(QIODevice::ReadOnly)) return facts;
  QXmlStreamReader xml(&f);
  // atEnd() also turns true on a parse error, so a malformed file ends the loop with the counts
  // reached so far.
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      if (xml.name() == QStringLiteral("svg")) {
        facts.Width = xml.attributes().value(QStringLiteral("width")).toString();
        facts.Height = xml.attributes().value(QStringLiteral("height")).toString();
      }
      // Groups at any depth count as layers.
      facts.Layers += xml.name() == QStringLiteral("g") ? 1 : 0;
      facts.Rects += xml.name() == QStringLiteral("rect") ? 1 : 0;
    }
  return facts;
}

/**
 * Holds a running export at its checkpoints until the test opens it, so that
 * the test acts while the export is surely under way, at any machine speed.
 */
class ExportGate {
 public:
  /** Called on the export's threads: waits until Open (a minute at most, so a broken test still ends). */
  void Pass() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    if (!open_ && !opened_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; })) timedOut_ = true;
  }
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  bool Reached() {
    const std::lock_guard lock(mutex_);
    return reached_;
  }
  bool TimedOut() {
    const std::lock_guard lock(mutex_);
    return timedOut_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool reached_ = false, open_ = false, timedOut_ = false;
};

class ExportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    OpenDialog();
  }
  /** A dialog on `state`, its file and error hooks answered here. */
  void OpenDialog() {
    ExportDialog::Hooks hooks;
    hooks.ChooseFile = [this](QWidget*, const QString& suggested, ExportFormat) {
      suggestions << suggested;
      return chosen;
    };
    hooks.ReportError = [this](QWidget*, const QString& message) { errors << message; };
    if (gate)
      hooks.Checkpoint = [gate = gate, from = holdFrom, calls = std::make_shared<std::atomic<int>>(0)] {
        if (++*calls >= from) gate->Pass();
      };
    dialog = std::make_unique<ExportDialog>(state, true, QSize(1280, 1024), nullptr, hooks);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  void ChooseFormat(ExportFormat format) {
    QComboBox* box = dialog->FormatBox();
    box->setFocus();
    const int want = box->findData(static_cast<int>(format));
    while (box->currentIndex() < want) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > want) QTest::keyClick(box, Qt::Key_Up);
  }

  ElementState state = SmallPattern();
  QTemporaryDir dir;
  QString chosen;
  QStringList suggestions, errors;
  std::shared_ptr<ExportGate> gate;
  // The checkpoint, counted from 1, where the gate starts holding the export.
  int holdFrom = 1;
  std::unique_ptr<ExportDialog> dialog;
};

TEST_F(ExportDialogTest, APngOfATypedSizeIsWrittenAndTheDialogCloses) {
  ChooseFormat(ExportFormat::Png);
  // The preset shows the screen size that OpenDialog passed in.
  EXPECT_TRUE(dialog->PngPresetBox()->currentText().contains(QStringLiteral("1280 x 1024")));
  EXPECT_EQ(dialog->PngWidthBox()->value(), 1280);
  TypeInto(dialog->PngWidthBox(), QStringLiteral("640"));
  TypeInto(dialog->PngHeightBox(), QStringLiteral("360"));
  // A typed size no longer matches the preset, so the box has to switch by itself.
  EXPECT_EQ(dialog->PngPresetBox()->currentText(), QStringLiteral("Custom"));
  chosen = dir.filePath(QStringLiteral("typed.png"));
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->WrittenFile(), chosen);
  ASSERT_EQ(suggestions.size(), 1);
  EXPECT_TRUE(suggestions[0].endsWith(QStringLiteral(".png")));
  // The size is read back from the written file, not from the dialog's own values.
  QImageReader png(chosen, "png");
  EXPECT_EQ(png.size(), QSize(640, 360));
}

// The next export starts with the format and in the folder used last, kept in the
// program's one settings file with the rest of its settings.
TEST_F(ExportDialogTest, TheFormatAndFolderUsedLastAreKeptInTheSettingsFile) {
  ChooseFormat(ExportFormat::Pdf);
  chosen = dir.filePath(QStringLiteral("kept.pdf"));
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  ASSERT_EQ(dialog->WrittenFile(), chosen) << errors.join(QLatin1Char(' ')).toStdString();
  const QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                        QStringLiteral("Vantrel"));
  EXPECT_EQ(store.value(QStringLiteral("Export/Folder")).toString(), dir.path());
  EXPECT_EQ(store.value(QStringLiteral("Export/Format")).toInt(), static_cast<int>(ExportFormat::Pdf));
  OpenDialog();
  EXPECT_EQ(dialog->FormatBox()->currentData().toInt(), static_cast<int>(ExportFormat::Pdf));
  chosen.clear();
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  // One suggestion from each dialog. The second must start from the stored folder and format,
  // though no format was chosen in it.
  ASSERT_EQ(suggestions.size(), 2);
  EXPECT_EQ(QFileInfo(suggestions[1]).absolutePath(), dir.path());
  EXPECT_TRUE(suggestions[1].endsWith(QStringLiteral(".pdf")));
}

TEST_F(ExportDialogTest, SvgPresetsAndUnitsSetTheDrawingSize) {
  ChooseFormat(ExportFormat::Svg);
  QComboBox* preset = dialog->SvgPresetBox();
  preset->setFocus();
  QTest::keyClick(preset, Qt::Key_Down);  // A4 landscape -> A3 portrait
  EXPECT_EQ(dialog->Settings().DrawingMm, QSizeF(297.0, 420.0));
  // The pattern's own proportions keep the width: three cells across, two down.
  preset->setCurrentIndex(preset->count() - 2);
  // Two rows over three columns make 297 x 2 / 3 = 198 mm; the 2% allowance accepts about 192 to
  // 204.
  EXPECT_NEAR(dialog->Settings().DrawingMm.height(), 297.0 * 2.0 / 3.0, 297.0 * 0.02);
  // Inches show the same sheet; a typed width counts in inches.
  dialog->SvgUnitBox()->setFocus();
  QTest::keyClick(dialog->SvgUnitBox(), Qt::Key_Down);
  // Changing the unit converts the number shown, 297 / 25.4 or about 11.69, and leaves the sheet
  // as it is. The 10 typed next then means 254 mm.
  EXPECT_NEAR(dialog->SvgWidthBox()->value(), 297.0 / 25.4, 0.01);
  TypeInto(dialog->SvgWidthBox(), QStringLiteral("10"));
  EXPECT_NEAR(dialog->Settings().DrawingMm.width(), 254.0, 0.01);
  EXPECT_EQ(preset->currentText(), QStringLiteral("Custom"));
}

TEST_F(ExportDialogTest, AFailedExportIsReportedAndTheDialogStays) {
  ChooseFormat(ExportFormat::Pdf);
  // The folder does not exist, so the file cannot be created and the export fails after the file
  // was chosen.
  chosen = dir.filePath(QStringLiteral("missing/folder/p.pdf"));
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("p.pdf"))) << errors[0].toStdString();
  EXPECT_TRUE(dialog->isVisible());
  // Margins that leave no page are refused before a file is asked for.
  errors.clear();
  TypeInto(dialog->MarginBox(0), QStringLiteral("150"));
  TypeInto(dialog->MarginBox(2), QStringLiteral("150"));
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("margins")));
  // Still the one suggestion from the first attempt, which proves that the margin check came
  // before the file question.
  EXPECT_EQ(suggestions.size(), 1);
}

TEST_F(ExportDialogTest, CancellingTheProgressLeavesNoFile) {
  // The export is held at its first checkpoint until Cancel is pressed, so the
  // progress shows and the cancel meets a half-made picture on any machine.
  gate = std::make_shared<ExportGate>();
  state = LargestPattern();
  OpenDialog();
  ChooseFormat(ExportFormat::Png);
  TypeInto(dialog->PngWidthBox(), QStringLiteral("4096"));
  TypeInto(dialog->PngHeightBox(), QStringLiteral("4096"));
  chosen = dir.filePath(QStringLiteral("cancelled.png"));
  bool clicked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* progress = dialog->findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
    if (!progress || !progress->isVisible() || !gate->Reached() || clicked) return;
    if (auto* cancel = progress->findChild<QPushButton*>()) {
      dialog->close();  // refused while the export runs
      EXPECT_TRUE(dialog->isVisible());
      clicked = true;
      QTest::mouseClick(cancel, Qt::LeftButton);
      gate->Open();
    }
  });
  watch.start(20);
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  watch.stop();
  gate->Open();
  ASSERT_TRUE(clicked) << "the progress dialog did not show";
  EXPECT_FALSE(gate->TimedOut());
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->WrittenFile().isEmpty());
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportDialogTest, TheProgressBarShowsHowFarTheRunningExportIs) {
  // Held from its eighth checkpoint on, the export has told some progress and is not done.
  gate = std::make_shared<ExportGate>();
  holdFrom = 8;
  state = LargestPattern();
  OpenDialog();
  ChooseFormat(ExportFormat::Png);
  TypeInto(dialog->PngWidthBox(), QStringLiteral("2048"));
  TypeInto(dialog->PngHeightBox(), QStringLiteral("2048"));
  chosen = dir.filePath(QStringLiteral("progress.png"));
  int shown = -1;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* progress = dialog->findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
    if (shown >= 0 || !progress || !progress->isVisible() || !gate->Reached() || progress->value() <= 0) return;
    shown = progress->value();
    gate->Open();
  });
  watch.start(20);
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  watch.stop();
  gate->Open();
  EXPECT_FALSE(gate->TimedOut()) << "the bar never moved while the export waited";
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 1000);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(dialog->WrittenFile(), chosen);
  EXPECT_EQ(QImage(chosen).size(), QSize(2048, 2048));
}

TEST(ExportMenuTest, FileExportOpensTheDialogAndWritesThroughTheRealFileDialog) {
  QTemporaryDir dir;
  ElementState state;
  UnitMaker window(state, UnitMaker::Services{});
  ShowWithDesign(window, [] {
    Design d = OneFilledArea();
    d.ColorPrint = false;
    return d;
  }());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(window.ExportMenu()->isEnabled());
  window.ExportMenu()->trigger();
  auto* dialog = window.findChild<ExportDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->BlackButton()->isChecked()) << "Color Print unticked starts black";
  EXPECT_EQ(dialog->StretchBox()->isChecked(), window.findChild<QCheckBox*>(QStringLiteral("StretchToFit"))->isChecked());
  dialog->FormatBox()->setFocus();
  while (dialog->FormatBox()->currentData().toInt() != static_cast<int>(ExportFormat::Svg))
    QTest::keyClick(dialog->FormatBox(), Qt::Key_Up);

  // The real file dialog: a name without its suffix gets ".svg".
  const QString typed = dir.filePath(QStringLiteral("plotter"));
  bool answered = false;
  QTimer::singleShot(0, [&] {
    std::function<void()> answer = [&] {
      auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!files) {
        QTimer::singleShot(20, answer);
        return;
      }
      auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(typed);
      answered = true;
      QTest::keyClick(edit, Qt::Key_Return);
    };
    answer();
  });
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  EXPECT_TRUE(answered);
  const SvgFacts facts = ReadSvgFacts(typed + QStringLiteral(".svg"));
  EXPECT_EQ(facts.Width, QStringLiteral("297mm"));
  EXPECT_EQ(facts.Height, QStringLiteral("210mm"));
  EXPECT_EQ(facts.Layers, 1);
  EXPECT_EQ(facts.Rects, 0) << "black output has no background";
}

// A full disk: each format says so, naming the file with its folder, and the old file stays.
TEST_F(ExportDialogTest, AFullDiskIsReportedNamingTheFileAndTheOldFileStays) {
  SmallDisk disk(dir.filePath(QStringLiteral("disk")));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const std::pair<ExportFormat, const char*> formats[] = {
      {ExportFormat::Svg, "old.svg"}, {ExportFormat::Pdf, "old.pdf"}, {ExportFormat::Png, "old.png"}};
  for (const auto& [format, name] : formats) {
    ChooseFormat(format);
    chosen = disk.Path(QString::fromLatin1(name));
    {
      QFile old(chosen);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("OLD\n");
    }
    errors.clear();
    QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1) << name;
    EXPECT_TRUE(errors[0].contains(chosen + QStringLiteral(": the disk is full"))) << errors[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("OLD\n")) << name;
    EXPECT_EQ(disk.Files(), QStringList{QString::fromLatin1(name)}) << "no temporary file is left";
    old.remove();  // the page it held is the next format's
  }
}

}  // namespace
}  // namespace vantrel
