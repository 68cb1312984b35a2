// The plotter section of File > Export... driven through real Qt events: the
// format chosen by keys, settings typed and clicked, the report shown before
// anything is written, the file written and the settings remembered.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "two_area_design.h"
#include "model/design/design.h"
#include "model/recording_surface.h"
#include "render/plotter/plot_report_text.h"
#include "render/plotter/plotter_export.h"
#include "ui/export/export_dialog.h"

namespace vantrel {
namespace {

/** Two filled areas, red and blue, on a 3 x 2 grid: two pens. */
ElementState TwoPenPattern() {
  const Design d = TwoAreaDesign();
  ElementState state;
  // The surface is needed only while the design is applied; the filled state alone is returned.
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  return state;
}

// Replaces a field's content as a user would: Ctrl+A selects the old text, the typed text
// overwrites it, and Tab moves the focus away, which ends the editing.
void TypeInto(QWidget* box, const QString& text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

// Runs the export dialog with hooks for its file chooser and error message. A test sets `chosen`
// before it clicks Export; `suggestions` and `errors` record what the dialog proposed and
// reported. `dialog` is declared last and so is destroyed first, before the state and the lists
// its hooks use.
class PlotterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
    OpenDialog();
  }
  void OpenDialog() {
    ExportDialog::Hooks hooks;
    hooks.ChooseFile = [this](QWidget*, const QString& suggested, ExportFormat) {
      suggestions << suggested;
      return chosen;
    };
    hooks.ReportError = [this](QWidget*, const QString& message) { errors << message; };
    // On a second call the new dialog is constructed before the assignment destroys the old one.
    // Whatever the new one remembers must therefore have been stored earlier, not by the old
    // dialog's destruction.
    dialog = std::make_unique<ExportDialog>(state, true, QSize(1280, 1024), nullptr, hooks);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  void ChooseFormat(ExportFormat format) {
    QComboBox* box = dialog->FormatBox();
    box->setFocus();
    // The format must be in the box: findData() gives -1 for an unknown one, an index the arrow
    // keys cannot reach. The loops then step one entry at a time, so the dialog passes through the
    // formats in between.
    const int want = box->findData(static_cast<int>(format));
    while (box->currentIndex() < want) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > want) QTest::keyClick(box, Qt::Key_Up);
  }
  /** Waits until the report shown says `text`; the dialog works it out a moment after a change. */
  bool ReportSays(const QString& text) {
    // qWaitFor() keeps the event loop running, so the dialog can finish its report; it returns as
    // soon as the text appears and gives up after 20 seconds.
    return QTest::qWaitFor([&] { return dialog->PlotReportLabel()->text().contains(text); }, 20000);
  }
  /** The report of the plot the controls ask for, worked out here. */
  QString ExpectedReport() {
    QString error;
    // Plans from the dialog's present settings, so comparing with the label checks that the label
    // keeps up with the controls. A plan that fails gives its error text instead.
    const auto job = PlanPlot(state, dialog->Settings(), &error);
    return job ? PlotReportText(job->Report).trimmed() : error;
  }

  ElementState state = TwoPenPattern();
  QTemporaryDir dir;
  QString chosen;
  QStringList suggestions, errors;
  std::unique_ptr<ExportDialog> dialog;
};

TEST_F(PlotterDialogTest, TheReportShowsBeforeWritingAndFollowsTheSettings) {
  ChooseFormat(ExportFormat::Hpgl);
  ASSERT_TRUE(ReportSays(QStringLiteral("all pens: "))) << dialog->PlotReportLabel()->text().toStdString();
  EXPECT_EQ(dialog->PlotReportLabel()->text(), ExpectedReport());
  // The pens carry the design's two colours in hexadecimal: c8 is 200, so pen 1 is a red of 200
  // and pen 2 a blue of 200.
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("PenList"))->text().contains(QStringLiteral("1 #c80000, 2 #0000c8")));
  // Only the options of the chosen format can be set.
  EXPECT_TRUE(dialog->RotateBox()->isEnabled());
  // Pen width can be set for the plotter SVG format, as the end of this test shows, and the pen-up
  // command is used with G-code.
  EXPECT_FALSE(dialog->PenWidthBox()->isEnabled());
  EXPECT_FALSE(dialog->PenUpEdit()->isEnabled());

  // Slower travel: a longer time, the report worked out afresh.
  const QString before = dialog->PlotReportLabel()->text();
  TypeInto(dialog->TravelSpeedBox(), QStringLiteral("5"));
  EXPECT_EQ(dialog->Settings().Plotter.Speeds.TravelMmPerSecond, 5.0);
  const QString slower = ExpectedReport();
  // Guards the wait below: were the two reports equal, the wait would succeed at once on the old
  // text and prove nothing.
  ASSERT_NE(slower, before);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->PlotReportLabel()->text() == slower; }, 20000))
      << dialog->PlotReportLabel()->text().toStdString();

  // The pen order typed: pen 2 first; a pen named twice is said so.
  TypeInto(dialog->PenOrderEdit(), QStringLiteral("2,1"));
  // The report starts with the pen drawn first, so its opening words show the order taken from
  // "2,1".
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->PlotReportLabel()->text().startsWith(QStringLiteral("pen 2 #0000c8: ")); },
                              20000))
      << dialog->PlotReportLabel()->text().toStdString();
  EXPECT_EQ(dialog->PlotReportLabel()->text(), ExpectedReport());
  TypeInto(dialog->PenOrderEdit(), QStringLiteral("1,1"));
  ASSERT_TRUE(ReportSays(QStringLiteral("named twice")));
  // Exporting it is refused before a file is asked for.
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  // Must hold before `errors[0]` is read. The empty `suggestions` below shows that the file hook
  // was never called.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("named twice"))) << errors[0].toStdString();
  EXPECT_TRUE(suggestions.isEmpty());

  ChooseFormat(ExportFormat::PlotterSvg);
  EXPECT_TRUE(dialog->PenWidthBox()->isEnabled());
  EXPECT_FALSE(dialog->RotateBox()->isEnabled());
}

TEST_F(PlotterDialogTest, GcodeIsWrittenAndItsSettingsAreRemembered) {
  ChooseFormat(ExportFormat::Gcode);
  TypeInto(dialog->PenUpEdit(), QStringLiteral("M3 S0"));
  TypeInto(dialog->PenDownEdit(), QStringLiteral("M3 S90"));
  TypeInto(dialog->DrawSpeedBox(), QStringLiteral("40"));
  TypeInto(dialog->PlotMarginBox(), QStringLiteral("15"));
  // On the box itself: the check box's row is wider than its box and text.
  QTest::mouseClick(dialog->MirrorBox(), Qt::LeftButton, {}, QPoint(8, dialog->MirrorBox()->height() / 2));
  ASSERT_TRUE(dialog->MirrorBox()->isChecked());
  dialog->OriginBox()->setFocus();
  // One step down from the default, lower left, gives upper left.
  QTest::keyClick(dialog->OriginBox(), Qt::Key_Down);
  EXPECT_EQ(dialog->Settings().Plotter.Origin, GcodeOrigin::UpperLeft);
  // Set before the click, because the file hook returns `chosen` during the export.
  chosen = dir.filePath(QStringLiteral("plot.gcode"));
  QTest::mouseClick(dialog->ExportButton(), Qt::LeftButton);
  ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char(' ')).toStdString();
  ASSERT_EQ(dialog->WrittenFile(), chosen);
  ASSERT_EQ(suggestions.size(), 1);
  EXPECT_TRUE(suggestions[0].endsWith(QStringLiteral(".gcode")));
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // G21 selects millimetres and G90 absolute positions; the typed pen-up command must follow them
  // directly, ahead of the drawing.
  EXPECT_TRUE(text.contains(QStringLiteral("G21 G90\nM3 S0\n")));
  // G-code feed is given per minute: 40 mm/s * 60 = 2400 mm/min, hence F2400 after the pen goes
  // down.
  EXPECT_TRUE(text.contains(QStringLiteral("\nM3 S90\nG1 F2400 X")));
  EXPECT_TRUE(text.contains(QStringLiteral("upper-left corner, mirrored")));

  // A fresh dialog can know these values only from the stored settings.
  OpenDialog();
  EXPECT_EQ(dialog->FormatBox()->currentData().toInt(), static_cast<int>(ExportFormat::Gcode));
  EXPECT_EQ(dialog->PenUpEdit()->text(), QStringLiteral("M3 S0"));
  EXPECT_EQ(dialog->PenDownEdit()->text(), QStringLiteral("M3 S90"));
  EXPECT_EQ(dialog->DrawSpeedBox()->value(), 40.0);
  EXPECT_EQ(dialog->PlotMarginBox()->value(), 15.0);
  EXPECT_TRUE(dialog->MirrorBox()->isChecked());
  EXPECT_EQ(dialog->Settings().Plotter.Origin, GcodeOrigin::UpperLeft);
  // The single margin box sets all four sides.
  EXPECT_EQ(dialog->Settings().MarginsMm, QMarginsF(15, 15, 15, 15));
}

TEST_F(PlotterDialogTest, SheetPresetsAndACustomSheetSetThePlottersPage) {
  ChooseFormat(ExportFormat::PlotterSvg);
  EXPECT_EQ(PlotterSheetMm(dialog->Settings()), QSizeF(297.0, 210.0)) << "A4 on its side to start";
  EXPECT_FALSE(dialog->PlotWidthBox()->isEnabled());
  QComboBox* sheet = dialog->PlotPageBox();
  sheet->setFocus();
  QTest::keyClick(sheet, Qt::Key_Down);  // A3
  EXPECT_EQ(PlotterSheetMm(dialog->Settings()), QSizeF(420.0, 297.0));
  dialog->PlotOrientationBox()->setFocus();
  QTest::keyClick(dialog->PlotOrientationBox(), Qt::Key_Down);  // portrait
  EXPECT_EQ(PlotterSheetMm(dialog->Settings()), QSizeF(297.0, 420.0));
  sheet->setFocus();
  // End jumps to the last entry of the box. The portrait orientation chosen above still stands,
  // and 300 x 500 is upright too.
  QTest::keyClick(sheet, Qt::Key_End);  // Custom
  ASSERT_TRUE(dialog->PlotWidthBox()->isEnabled());
  TypeInto(dialog->PlotWidthBox(), QStringLiteral("300"));
  TypeInto(dialog->PlotHeightBox(), QStringLiteral("500"));
  EXPECT_EQ(PlotterSheetMm(dialog->Settings()), QSizeF(300.0, 500.0));
  // The report follows the sheet; a sheet the margins eat is said so before writing.
  TypeInto(dialog->PlotMarginBox(), QStringLiteral("200"));
  ASSERT_TRUE(ReportSays(QStringLiteral("margins"))) << dialog->PlotReportLabel()->text().toStdString();
}

TEST_F(PlotterDialogTest, DamagedRememberedValuesStartAtTheDefaults) {
  {
    // The block ends this QSettings object before the dialog opens, and its destructor writes the
    // values out.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel"));
    store.setValue(QStringLiteral("Export/Format"), static_cast<int>(ExportFormat::Gcode));
    store.setValue(QStringLiteral("Export/PenWidth"), QStringLiteral("wide"));
    // "nan" does convert to a floating-point number, so a check that the text is numeric would let
    // it through; the default must still win.
    store.setValue(QStringLiteral("Export/DrawSpeed"), QStringLiteral("nan"));
    store.setValue(QStringLiteral("Export/GcodeOrigin"), 7);
    store.setValue(QStringLiteral("Export/PenUp"), QStringLiteral("   "));
  }
  // Replaces the dialog from SetUp(), which was opened before the damaged values were stored.
  OpenDialog();
  EXPECT_EQ(dialog->PenWidthBox()->value(), 0.3);
  EXPECT_EQ(dialog->DrawSpeedBox()->value(), 25.0);
  EXPECT_EQ(dialog->Settings().Plotter.Origin, GcodeOrigin::LowerLeft);
  EXPECT_EQ(dialog->PenUpEdit()->text(), QStringLiteral("M5"));
}

}  // namespace
}  // namespace vantrel
