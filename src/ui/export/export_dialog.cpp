/*
 * Asks how and where to export a pattern, then runs the export on a worker while a progress dialog
 * shows. Each format group has a page in a stack, and Settings() gathers all the pages into one
 * ExportSettings, which the plot report and accept() both use. Presets and number boxes write to
 * each other, with `updating_` or signal blockers to stop the echo. The plot report is worked out
 * in the background and only the newest answer is shown. The dialog may be deleted while a nested
 * event loop runs, so a guarded pointer is tested after each one.
 */
#include "ui/export/export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <cmath>
#include <limits>

#include "model/line_surface.h"
#include "model/pattern/tiling.h"
#include "model/plot/path_order.h"
#include "render/plotter/plot_report_text.h"
#include "render/plotter/plotter_export.h"
#include "render/plotter/plotter_svg_writer.h"
#include "ui/window/question.h"

namespace vantrel {
namespace {

constexpr double kMmPerInch = 25.4;
// A number, not a QSize, so ApplyPngPreset leaves the boxes alone for this entry.
constexpr int kPngCustom = -1;
// The keys under which choices are stored. RestorePlotter and RememberPlotter have to use the same
// ones, and a renamed key loses what was remembered.
const QString kFolderKey = QStringLiteral("Export/Folder");
const QString kFormatKey = QStringLiteral("Export/Format");
const QString kPlotPageKey = QStringLiteral("Export/PlotterPage");
const QString kPlotOrientationKey = QStringLiteral("Export/PlotterOrientation");
const QString kPlotMarginKey = QStringLiteral("Export/PlotterMargin");
const QString kPlotWidthKey = QStringLiteral("Export/PlotterWidth");
const QString kPlotHeightKey = QStringLiteral("Export/PlotterHeight");
const QString kPenWidthKey = QStringLiteral("Export/PenWidth");
const QString kDrawSpeedKey = QStringLiteral("Export/DrawSpeed");
const QString kTravelSpeedKey = QStringLiteral("Export/TravelSpeed");
const QString kLiftTimeKey = QStringLiteral("Export/LiftTime");
const QString kKeepDuplicatesKey = QStringLiteral("Export/KeepDuplicates");
const QString kRotateKey = QStringLiteral("Export/RotateHpgl");
const QString kPenUpKey = QStringLiteral("Export/PenUp");
const QString kPenDownKey = QStringLiteral("Export/PenDown");
const QString kOriginKey = QStringLiteral("Export/GcodeOrigin");
const QString kMirrorKey = QStringLiteral("Export/GcodeMirror");
const QString kOneFilePerPenKey = QStringLiteral("Export/OneFilePerPen");

// The folder and format are kept in the program's one settings file, with the rest.
QSettings Remembered() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel"));
}

/** Records how far the lines reach, for the pattern's own proportions. */
class BoundsSurface : public LineSurface {
 public:
  // The area is square in twips and in device units, so both axes have one scale and the ratio of
  // the bounds is that of the pattern.
  double WidthTwips() const override { return 14400.0; }
  double HeightTwips() const override { return 14400.0; }
  double DeviceWidth() const override { return 1000.0; }
  double DeviceHeight() const override { return 1000.0; }
  // The bounds start inverted, so this holds until the first line is drawn.
  bool Empty() const { return maxX_ < minX_; }
  // The small floor avoids a division by zero for a pattern of no height; PatternAspect then turns
  // the huge ratio down.
  double Aspect() const { return (maxX_ - minX_) / std::max(1e-9, maxY_ - minY_); }

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color) override {
    minX_ = std::min({minX_, x1, x2});
    maxX_ = std::max({maxX_, x1, x2});
    minY_ = std::min({minY_, y1, y2});
    maxY_ = std::max({maxY_, y1, y2});
  }

 private:
  // lowest() and not min(), which for a double is the smallest positive number and would hide
  // bounds below zero.
  double minX_ = std::numeric_limits<double>::max(), maxX_ = std::numeric_limits<double>::lowest();
  double minY_ = std::numeric_limits<double>::max(), maxY_ = std::numeric_limits<double>::lowest();
};

QString FileFilterOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Svg:
      return ExportDialog::tr("SVG drawings (*.svg)");
    case ExportFormat::Pdf:
      return ExportDialog::tr("PDF files (*.pdf)");
    case ExportFormat::PlotterSvg:
      return ExportDialog::tr("Plotter SVG drawings (*.svg)");
    case ExportFormat::Hpgl:
      return ExportDialog::tr("HPGL plotter files (*.hpgl *.plt)");
    case ExportFormat::Gcode:
      return ExportDialog::tr("G-code files (*.gcode *.nc)");
    case ExportFormat::Png:
      // Leaves the switch for the return below, which also serves a value outside the enum.
      break;
  }
  return ExportDialog::tr("PNG pictures (*.png)");
}

QString ChooseWithFileDialog(QWidget* parent, const QString& suggested, ExportFormat format) {
  return AskSaveFileUnder(parent, ExportDialog::tr("Export Pattern"), suggested, FileFilterOf(format),
                          SuffixOf(format));
}

// Makes a box that rounds to tenths of a millimetre. Callers that need another minimum or finer
// steps set them afterwards.
QDoubleSpinBox* MillimetreBox(QWidget* parent, const char* name, double max) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setDecimals(1);
  box->setRange(0.0, max);
  box->setSuffix(ExportDialog::tr(" mm"));
  return box;
}

}  // namespace

// Width divided by height of the pattern as its lines really reach, measured by drawing it without
// stretch onto a BoundsSurface.
double ExportDialog::PatternAspect(const ElementState& state) {
  BoundsSurface bounds;
  bounds.SetScaleModeTwips();
  DrawPattern(state, bounds, false, ColorMode::Recorded);
  // Written as a negated range, so a ratio that is not a number fails too. The fallback is columns
  // by rows, each at least 1: 3 columns and 2 rows give 1.5.
  if (bounds.Empty() || !(bounds.Aspect() > 0.01 && bounds.Aspect() < 100.0))
    return std::max<double>(1, state.PatternCols) / std::max<double>(1, state.PatternRows);
  return bounds.Aspect();
}

// The order counts: BuildControls makes and connects the widgets, then the values go in, and the
// format comes last, so that its handler finds a complete dialog. The format box and the page
// stack both start at SVG, so a remembered SVG needs no signal to show the right page.
ExportDialog::ExportDialog(const ElementState& state, bool stretch, QSize screenPixels, QWidget* parent,
                           Hooks hooks)
    : QDialog(parent), state_(state), hooks_(std::move(hooks)), aspect_(PatternAspect(state)) {
  setObjectName(QStringLiteral("ExportDialog"));
  setWindowTitle(tr("Export Pattern"));
  BuildControls(screenPixels);
  color_->setChecked(state.ColorPrint != kFalse);
  black_->setChecked(state.ColorPrint == kFalse);
  stretch_->setChecked(stretch);
  RestorePlotter();
  // An unknown number in the settings is not found and gives -1, for which the next line takes
  // PNG.
  const int remembered = format_->findData(Remembered().value(kFormatKey, static_cast<int>(ExportFormat::Png)).toInt());
  format_->setCurrentIndex(remembered >= 0 ? remembered : format_->findData(static_cast<int>(ExportFormat::Png)));
}

// Builds the pages in the order SVG, PDF, PNG, plotter; the format handler picks them by the
// indexes 0 to 3, so a new page has to keep these places. Signals are connected after the widgets
// exist, and the starting values are applied at the end.
void ExportDialog::BuildControls(QSize screenPixels) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  format_ = new QComboBox(this);
  format_->setObjectName(QStringLiteral("FormatBox"));
  format_->addItem(tr("SVG drawing"), static_cast<int>(ExportFormat::Svg));
  format_->addItem(tr("PDF page"), static_cast<int>(ExportFormat::Pdf));
  format_->addItem(tr("PNG picture"), static_cast<int>(ExportFormat::Png));
  format_->addItem(tr("Plotter SVG"), static_cast<int>(ExportFormat::PlotterSvg));
  format_->addItem(tr("HPGL plotter file"), static_cast<int>(ExportFormat::Hpgl));
  format_->addItem(tr("G-code"), static_cast<int>(ExportFormat::Gcode));
  top->addRow(tr("&Format:"), format_);
  layout->addLayout(top);

  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);

  // --- SVG: a drawing in millimetres or inches ---------------------------------------
  auto* svgPage = new QWidget(pages_);
  auto* svgForm = new QFormLayout(svgPage);
  svgForm->setContentsMargins(0, 0, 0, 0);
  svgPreset_ = new QComboBox(svgPage);
  svgPreset_->setObjectName(QStringLiteral("SvgPresetBox"));
  const struct {
    const char* Name;
    double W, H;
  } sheets[] = {{QT_TR_NOOP("A4 portrait"), 210.0, 297.0},       {QT_TR_NOOP("A4 landscape"), 297.0, 210.0},
                {QT_TR_NOOP("A3 portrait"), 297.0, 420.0},       {QT_TR_NOOP("A3 landscape"), 420.0, 297.0},
                {QT_TR_NOOP("Letter portrait"), 215.9, 279.4},   {QT_TR_NOOP("Letter landscape"), 279.4, 215.9}};
  // The type of an entry's data tells ApplySvgPreset what it is: a QSizeF for a sheet in
  // millimetres, a string for the pattern's proportions, nothing for Custom.
  for (const auto& s : sheets) svgPreset_->addItem(tr(s.Name), QSizeF(s.W, s.H));
  svgPreset_->addItem(tr("The pattern's own proportions"), QStringLiteral("pattern"));
  // Has to stay the last entry, as SvgSizeEdited picks it by position.
  svgPreset_->addItem(tr("Custom"));
  svgForm->addRow(tr("&Size:"), svgPreset_);
  svgUnit_ = new QComboBox(svgPage);
  svgUnit_->setObjectName(QStringLiteral("SvgUnitBox"));
  // The data is the number of millimetres in one unit: a box value times it gives millimetres, and
  // millimetres divided by it give the box value.
  svgUnit_->addItem(tr("millimetres"), 1.0);
  svgUnit_->addItem(tr("inches"), kMmPerInch);
  svgForm->addRow(tr("&Units:"), svgUnit_);
  svgWidth_ = new QDoubleSpinBox(svgPage);
  svgWidth_->setObjectName(QStringLiteral("SvgWidthBox"));
  svgHeight_ = new QDoubleSpinBox(svgPage);
  svgHeight_->setObjectName(QStringLiteral("SvgHeightBox"));
  for (QDoubleSpinBox* box : {svgWidth_, svgHeight_}) {
    box->setDecimals(2);
    box->setRange(kMinSheetMm, kMaxSheetMm);
  }
  svgForm->addRow(tr("&Width:"), svgWidth_);
  svgForm->addRow(tr("&Height:"), svgHeight_);
  svgMargin_ = MillimetreBox(svgPage, "SvgMarginBox", 1000.0);
  svgForm->addRow(tr("&Margin:"), svgMargin_);
  pages_->addWidget(svgPage);

  // --- PDF: a page with margins ---------------------------------------------------------
  auto* pdfPage = new QWidget(pages_);
  auto* pdfForm = new QFormLayout(pdfPage);
  pdfForm->setContentsMargins(0, 0, 0, 0);
  pdfPage_ = new QComboBox(pdfPage);
  pdfPage_->setObjectName(QStringLiteral("PdfPageBox"));
  pdfPage_->addItem(tr("A4"), static_cast<int>(QPageSize::A4));
  pdfPage_->addItem(tr("A3"), static_cast<int>(QPageSize::A3));
  pdfPage_->addItem(tr("Letter"), static_cast<int>(QPageSize::Letter));
  pdfPage_->addItem(tr("Legal"), static_cast<int>(QPageSize::Legal));
  // Page ids are not negative, so a negative number marks the custom page wherever the id is read.
  pdfPage_->addItem(tr("Custom"), -1);
  pdfForm->addRow(tr("&Page:"), pdfPage_);
  pdfOrientation_ = new QComboBox(pdfPage);
  pdfOrientation_->setObjectName(QStringLiteral("PdfOrientationBox"));
  pdfOrientation_->addItem(tr("Portrait"), static_cast<int>(QPageLayout::Portrait));
  pdfOrientation_->addItem(tr("Landscape"), static_cast<int>(QPageLayout::Landscape));
  pdfForm->addRow(tr("&Orientation:"), pdfOrientation_);
  pdfWidth_ = MillimetreBox(pdfPage, "PdfWidthBox", kMaxSheetMm);
  pdfHeight_ = MillimetreBox(pdfPage, "PdfHeightBox", kMaxSheetMm);
  pdfWidth_->setMinimum(kMinSheetMm);
  pdfHeight_->setMinimum(kMinSheetMm);
  pdfForm->addRow(tr("&Width:"), pdfWidth_);
  pdfForm->addRow(tr("&Height:"), pdfHeight_);
  auto* marginGrid = new QGridLayout;
  // Left, top, right, bottom is the order in which Settings() passes the margins to QMarginsF.
  const char* sideNames[] = {"MarginLeftBox", "MarginTopBox", "MarginRightBox", "MarginBottomBox"};
  const QString sideLabels[] = {tr("Left"), tr("Top"), tr("Right"), tr("Bottom")};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = MillimetreBox(pdfPage, sideNames[i], 1000.0);
    margins_[i]->setValue(10.0);
    // Two margins to a row, each a label and a box: i = 3 lands in row 1 with its label in column
    // 2 and its box in column 3.
    marginGrid->addWidget(new QLabel(sideLabels[i], pdfPage), i / 2, (i % 2) * 2);
    marginGrid->addWidget(margins_[i], i / 2, (i % 2) * 2 + 1);
  }
  pdfForm->addRow(tr("Margins:"), marginGrid);
  pages_->addWidget(pdfPage);

  // --- PNG: a picture in pixels ------------------------------------------------------------
  auto* pngPage = new QWidget(pages_);
  auto* pngForm = new QFormLayout(pngPage);
  pngForm->setContentsMargins(0, 0, 0, 0);
  pngPreset_ = new QComboBox(pngPage);
  pngPreset_->setObjectName(QStringLiteral("PngPresetBox"));
  // A missing or empty screen size falls back to 1920 x 1080, so the first entry holds a usable
  // size.
  const QSize screen = screenPixels.isValid() && !screenPixels.isEmpty() ? screenPixels : QSize(1920, 1080);
  pngPreset_->addItem(tr("This screen (%1 x %2)").arg(screen.width()).arg(screen.height()), screen);
  pngPreset_->addItem(tr("1920 x 1080"), QSize(1920, 1080));
  pngPreset_->addItem(tr("3840 x 2160"), QSize(3840, 2160));
  pngPreset_->addItem(tr("7680 x 4320"), QSize(7680, 4320));
  pngPreset_->addItem(tr("Custom"), kPngCustom);
  pngForm->addRow(tr("&Size:"), pngPreset_);
  pngWidth_ = new QSpinBox(pngPage);
  pngWidth_->setObjectName(QStringLiteral("PngWidthBox"));
  pngHeight_ = new QSpinBox(pngPage);
  pngHeight_->setObjectName(QStringLiteral("PngHeightBox"));
  for (QSpinBox* box : {pngWidth_, pngHeight_}) {
    box->setRange(kMinPngSide, kMaxPngSide);
    box->setSuffix(tr(" pixels"));
  }
  pngForm->addRow(tr("&Width:"), pngWidth_);
  pngForm->addRow(tr("&Height:"), pngHeight_);
  pages_->addWidget(pngPage);
  // This call also makes the report timer and the plotter widgets that the format handler below
  // uses.
  pages_->addWidget(BuildPlotterPage(pages_));

  // --- colour, stretch and the buttons --------------------------------------------------------
  auto* lines = new QGroupBox(tr("Lines"), this);
  auto* linesLayout = new QHBoxLayout(lines);
  color_ = new QRadioButton(tr("In &colour"), lines);
  color_->setObjectName(QStringLiteral("ColorLines"));
  black_ = new QRadioButton(tr("&Black on white"), lines);
  black_->setObjectName(QStringLiteral("BlackLines"));
  linesLayout->addWidget(color_);
  linesLayout->addWidget(black_);
  layout->addWidget(lines);
  stretch_ = new QCheckBox(tr("Strech to Fit?"), this);
  stretch_->setObjectName(QStringLiteral("ExportStretch"));
  layout->addWidget(stretch_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  exportButton_ = buttons->addButton(tr("&Export..."), QDialogButtonBox::AcceptRole);
  exportButton_->setObjectName(QStringLiteral("ExportButton"));
  exportButton_->setDefault(true);
  // Leads to the overridden accept(), which runs the export and closes the dialog only when a file
  // was written.
  connect(buttons, &QDialogButtonBox::accepted, this, &ExportDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ExportDialog::reject);
  layout->addWidget(buttons);

  connect(format_, &QComboBox::currentIndexChanged, this, [this](int index) {
    const auto format = static_cast<ExportFormat>(format_->itemData(index).toInt());
    // Picks the page by its place in the stack; the plotter formats share the last one. Controls
    // that only some plotter formats use are switched on or off below, but keep their values.
    pages_->setCurrentIndex(IsPlotterFormat(format)            ? 3
                            : format == ExportFormat::Svg ? 0
                            : format == ExportFormat::Pdf ? 1
                                                          : 2);
    rotate_->setEnabled(format == ExportFormat::Hpgl);
    penWidth_->setEnabled(format == ExportFormat::PlotterSvg);
    for (QWidget* w : std::initializer_list<QWidget*>{penUp_, penDown_, origin_, mirror_, oneFilePerPen_})
      w->setEnabled(format == ExportFormat::Gcode);
    // A change between two plotter formats also asks for a new report, as Settings() then gives
    // another format.
    if (IsPlotterFormat(format)) reportTimer_->start();
  });
  connect(pngPreset_, &QComboBox::currentIndexChanged, this, &ExportDialog::ApplyPngPreset);
  // A size typed by hand moves the preset box to the entry of that size, or to Custom. The search
  // does not stop at the first match, so on a 1920 x 1080 screen the plain 1920 x 1080 entry wins
  // over "This screen".
  for (QSpinBox* box : {pngWidth_, pngHeight_})
    connect(box, &QSpinBox::valueChanged, this, [this] {
      if (updating_) return;
      const int custom = pngPreset_->findData(kPngCustom);
      const QSize chosen(pngWidth_->value(), pngHeight_->value());
      int match = custom;
      for (int i = 0; i < pngPreset_->count(); ++i)
        if (pngPreset_->itemData(i).toSize() == chosen) match = i;
      updating_ = true;
      pngPreset_->setCurrentIndex(match);
      updating_ = false;
    });
  connect(svgPreset_, &QComboBox::currentIndexChanged, this, &ExportDialog::ApplySvgPreset);
  connect(svgUnit_, &QComboBox::currentIndexChanged, this, [this] {
    // The same sheet, shown in the other unit.
    const double w = svgWidth_->property("mm").toDouble(), h = svgHeight_->property("mm").toDouble();
    const double unit = svgUnit_->currentData().toDouble();
    updating_ = true;
    // A new range can clamp the value and emit valueChanged; with `updating_` set, SvgSizeEdited
    // ignores it and the stored millimetres stay. They are kept apart from the boxes because those
    // round to two decimals: 297 mm show as 11.69 in, which would read back as 296.93 mm.
    for (QDoubleSpinBox* box : {svgWidth_, svgHeight_}) box->setRange(kMinSheetMm / unit, kMaxSheetMm / unit);
    svgWidth_->setSuffix(unit == 1.0 ? tr(" mm") : tr(" in"));
    svgHeight_->setSuffix(svgWidth_->suffix());
    svgWidth_->setValue(w / unit);
    svgHeight_->setValue(h / unit);
    svgWidth_->setProperty("mm", w);
    svgHeight_->setProperty("mm", h);
    updating_ = false;
  });
  for (QDoubleSpinBox* box : {svgWidth_, svgHeight_})
    connect(box, &QDoubleSpinBox::valueChanged, this, &ExportDialog::SvgSizeEdited);
  connect(pdfPage_, &QComboBox::currentIndexChanged, this, &ExportDialog::ApplyPdfPage);
  connect(pdfOrientation_, &QComboBox::currentIndexChanged, this, &ExportDialog::ApplyPdfPage);
  for (QDoubleSpinBox* box : {pdfWidth_, pdfHeight_})
    connect(box, &QDoubleSpinBox::valueChanged, this, &ExportDialog::FollowPdfSize);

  // The unit box starts at millimetres without a signal, so its handler has not set the suffixes
  // yet.
  svgWidth_->setSuffix(tr(" mm"));
  svgHeight_->setSuffix(tr(" mm"));
  svgPreset_->setCurrentIndex(1);  // A4 landscape
  ApplySvgPreset();
  // The page and PNG boxes still stand on their first entry and have sent no signal, so their
  // sizes are filled in by hand here.
  ApplyPdfPage();
  ApplyPngPreset();
}

void ExportDialog::ApplyPngPreset() {
  if (updating_) return;
  const QVariant data = pngPreset_->currentData();
  if (data.typeId() != QMetaType::QSize) return;
  // Without the flag the first setValue would reach the box's handler with the new width and the
  // old height, and the preset would jump to another entry.
  updating_ = true;
  pngWidth_->setValue(data.toSize().width());
  pngHeight_->setValue(data.toSize().height());
  updating_ = false;
}

void ExportDialog::ApplySvgPreset() {
  if (updating_) return;
  const QVariant data = svgPreset_->currentData();
  QSizeF mm;
  if (data.typeId() == QMetaType::QSizeF) {
    mm = data.toSizeF();
  } else if (data.toString() == QStringLiteral("pattern")) {
    // The width stays; the height follows the pattern.
    const double w = svgWidth_->property("mm").isValid() ? svgWidth_->property("mm").toDouble() : 297.0;
    // At a width of 297 mm and an aspect of 1.5 the height becomes 198 mm. The clamp keeps a very
    // long or very flat pattern within the sheet limits.
    mm = QSizeF(w, std::clamp(w / aspect_, kMinSheetMm, kMaxSheetMm));
  } else {
    return;
  }
  const double unit = svgUnit_->currentData().toDouble();
  updating_ = true;
  svgWidth_->setValue(mm.width() / unit);
  svgHeight_->setValue(mm.height() / unit);
  // The exact millimetres are stored after the boxes are set, as these hold only the rounded
  // figure. Settings() and the change of unit read the property.
  svgWidth_->setProperty("mm", mm.width());
  svgHeight_->setProperty("mm", mm.height());
  updating_ = false;
}

// Runs for a size typed by the user; changes made by the code are stopped by `updating_`. It
// stores the new millimetres and turns the preset to Custom.
void ExportDialog::SvgSizeEdited() {
  if (updating_) return;
  const double unit = svgUnit_->currentData().toDouble();
  svgWidth_->setProperty("mm", svgWidth_->value() * unit);
  svgHeight_->setProperty("mm", svgHeight_->value() * unit);
  updating_ = true;
  svgPreset_->setCurrentIndex(svgPreset_->count() - 1);  // Custom
  updating_ = false;
}

bool ExportDialog::PdfLandscape() const {
  return pdfOrientation_->currentData().toInt() == static_cast<int>(QPageLayout::Landscape);
}

// Width and Height show the page as it lies: a landscape page is wider than high.
void ExportDialog::ApplyPdfPage() {
  const int id = pdfPage_->currentData().toInt();
  const bool custom = id < 0;
  pdfWidth_->setEnabled(custom);
  pdfHeight_->setEnabled(custom);
  if (custom) {
    const double w = pdfWidth_->value(), h = pdfHeight_->value();
    // The orientation was changed against a custom size, so the sides swap: 100 x 150 becomes 150
    // x 100 for landscape. A square page suits both and stays.
    if (w != h && (w > h) != PdfLandscape()) {
      // Keeps FollowPdfSize from running while only one of the two sides is swapped.
      const QSignalBlocker blockWidth(pdfWidth_), blockHeight(pdfHeight_);
      pdfWidth_->setValue(h);
      pdfHeight_->setValue(w);
    }
    return;
  }
  // The standard pages come upright, so landscape needs the swap: A4 shows as 297 x 210. The
  // boxes' signals reach FollowPdfSize, which ignores standard pages.
  QSizeF mm = QPageSize(static_cast<QPageSize::PageSizeId>(id)).size(QPageSize::Millimeter);
  if (PdfLandscape()) mm.transpose();
  pdfWidth_->setValue(mm.width());
  pdfHeight_->setValue(mm.height());
}

// A custom page typed wider than high lies in landscape, and the orientation says so.
void ExportDialog::FollowPdfSize() {
  if (pdfPage_->currentData().toInt() >= 0) return;
  const double w = pdfWidth_->value(), h = pdfHeight_->value();
  if (w == h) return;
  // Otherwise the new orientation would call back into ApplyPdfPage while the size is being typed.
  const QSignalBlocker block(pdfOrientation_);
  pdfOrientation_->setCurrentIndex(pdfOrientation_->findData(
      static_cast<int>(w > h ? QPageLayout::Landscape : QPageLayout::Portrait)));
}

// Reads the widgets of all the pages, whichever format is chosen; a plotter format then replaces
// page, orientation and margins. Nothing is judged here: callers pass the result to
// CheckExportSettings and the pen order to CheckPenOrder.
ExportSettings ExportDialog::Settings() const {
  ExportSettings s;
  s.Format = static_cast<ExportFormat>(format_->currentData().toInt());
  s.PixelWidth = pngWidth_->value();
  s.PixelHeight = pngHeight_->value();
  // Taken from the stored millimetres, since the boxes may show inches.
  s.DrawingMm = QSizeF(svgWidth_->property("mm").toDouble(), svgHeight_->property("mm").toDouble());
  const int id = pdfPage_->currentData().toInt();
  // A custom page is kept upright; the orientation turns it.
  const double shortSide = std::min(pdfWidth_->value(), pdfHeight_->value());
  const double longSide = std::max(pdfWidth_->value(), pdfHeight_->value());
  // 300 x 200 typed as a custom page becomes a page of 200 x 300 with the orientation Landscape.
  // ExactMatch keeps the typed size instead of moving it to a standard page close by.
  s.Page = id < 0 ? QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                  : QPageSize(static_cast<QPageSize::PageSizeId>(id));
  s.Orientation = static_cast<QPageLayout::Orientation>(pdfOrientation_->currentData().toInt());
  s.MarginsMm = QMarginsF(margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value());
  s.SvgMarginsMm = QMarginsF(svgMargin_->value(), svgMargin_->value(), svgMargin_->value(), svgMargin_->value());
  s.Black = black_->isChecked();
  s.Stretch = stretch_->isChecked();
  if (IsPlotterFormat(s.Format)) {
    // A plotter's sheet takes the place of the PDF's page.
    const int plotId = plotPage_->currentData().toInt();
    s.Page = plotId < 0 ? QPageSize(QSizeF(plotWidth_->value(), plotHeight_->value()), QPageSize::Millimeter, QString(),
                                    QPageSize::ExactMatch)
                        : QPageSize(static_cast<QPageSize::PageSizeId>(plotId));
    s.Orientation = static_cast<QPageLayout::Orientation>(plotOrientation_->currentData().toInt());
    const double m = plotMargin_->value();
    s.MarginsMm = QMarginsF(m, m, m, m);
  }
  PlotterSettings& p = s.Plotter;
  p.PenWidthMm = penWidth_->value();
  p.PenOrder.clear();
  // "3, 1,2" gives 3, 1, 2, and "1,,2" gives 1, 2, as empty parts are skipped. "1,x" gives 1, 0,
  // which keeps the wrong entry in the list for the check to find. An empty text gives an empty
  // order, and the pens then follow the colours as they first appear.
  for (const QString& part : penOrder_->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int pen = part.trimmed().toInt(&ok);
    p.PenOrder.push_back(ok ? pen : 0);  // not a number: refused as no such pen
  }
  p.Speeds.DrawMmPerSecond = drawSpeed_->value();
  p.Speeds.TravelMmPerSecond = travelSpeed_->value();
  p.Speeds.LiftSeconds = liftTime_->value();
  p.KeepDuplicates = keepDuplicates_->isChecked();
  p.Rotate = rotate_->isChecked();
  p.PenUp = penUp_->text();
  p.PenDown = penDown_->text();
  p.Origin = static_cast<GcodeOrigin>(origin_->currentData().toInt());
  p.Mirror = mirror_->isChecked();
  p.OneFilePerPen = oneFilePerPen_->isChecked();
  return s;
}

// Builds the page that the three plotter formats share, and the timer that delays its report. The
// starting values go in before the timer is connected, so building the page asks for no report.
QWidget* ExportDialog::BuildPlotterPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("PlotterPage"));
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  plotPage_ = new QComboBox(page);
  plotPage_->setObjectName(QStringLiteral("PlotPageBox"));
  plotPage_->addItem(tr("A4"), static_cast<int>(QPageSize::A4));
  plotPage_->addItem(tr("A3"), static_cast<int>(QPageSize::A3));
  plotPage_->addItem(tr("Letter"), static_cast<int>(QPageSize::Letter));
  plotPage_->addItem(tr("Legal"), static_cast<int>(QPageSize::Legal));
  plotPage_->addItem(tr("Custom"), -1);
  form->addRow(tr("S&heet:"), plotPage_);
  plotWidth_ = MillimetreBox(page, "PlotWidthBox", kMaxSheetMm);
  plotHeight_ = MillimetreBox(page, "PlotHeightBox", kMaxSheetMm);
  plotWidth_->setMinimum(kMinSheetMm);
  plotHeight_->setMinimum(kMinSheetMm);
  plotWidth_->setValue(297.0);
  plotHeight_->setValue(210.0);
  auto* sheetSize = new QHBoxLayout;
  sheetSize->addWidget(plotWidth_);
  sheetSize->addWidget(new QLabel(tr("x"), page));
  sheetSize->addWidget(plotHeight_);
  form->addRow(tr("Custom si&ze:"), sheetSize);
  const auto customEnabled = [this] {
    const bool custom = plotPage_->currentData().toInt() < 0;
    plotWidth_->setEnabled(custom);
    plotHeight_->setEnabled(custom);
  };
  connect(plotPage_, &QComboBox::currentIndexChanged, this, customEnabled);
  // The sheet box starts at A4 without a signal, so the size boxes have to be greyed by hand once.
  customEnabled();
  plotOrientation_ = new QComboBox(page);
  plotOrientation_->setObjectName(QStringLiteral("PlotOrientationBox"));
  plotOrientation_->addItem(tr("Landscape"), static_cast<int>(QPageLayout::Landscape));
  plotOrientation_->addItem(tr("Portrait"), static_cast<int>(QPageLayout::Portrait));
  form->addRow(tr("&Orientation:"), plotOrientation_);
  plotMargin_ = MillimetreBox(page, "PlotMarginBox", 1000.0);
  plotMargin_->setValue(10.0);
  form->addRow(tr("&Margin:"), plotMargin_);
  penWidth_ = MillimetreBox(page, "PenWidthBox", kMaxPenWidthMm);
  // The decimals come before the minimum and the value, because the box rounds both to the
  // decimals it has: with one decimal, 0.35 could not be held.
  penWidth_->setDecimals(2);
  penWidth_->setMinimum(kMinPenWidthMm);
  penWidth_->setSingleStep(0.05);
  penWidth_->setValue(kDefaultPenWidthMm);
  form->addRow(tr("Pen &width:"), penWidth_);
  penOrder_ = new QLineEdit(page);
  penOrder_->setObjectName(QStringLiteral("PenOrderEdit"));
  penOrder_->setPlaceholderText(tr("1, 2, 3, ... as the colours first appear"));
  form->addRow(tr("&Pen order:"), penOrder_);
  pens_ = new QLabel(page);
  pens_->setObjectName(QStringLiteral("PenList"));
  pens_->setWordWrap(true);
  form->addRow(QString(), pens_);
  const auto speedBox = [page](const char* name, double value, const QString& suffix, double max) {
    auto* box = new QDoubleSpinBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(2);
    // The first letter of the object name decides the lower bound: the lift time may be 0, a speed
    // may not go below kMinPlotSpeed. A new box whose name begins with L would get the bound 0 as
    // well.
    box->setRange(name[0] == 'L' ? 0.0 : kMinPlotSpeed, max);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
  };
  // A default-made object supplies the starting values, so these are defined in one place.
  const PlotSpeeds speeds;
  drawSpeed_ = speedBox("DrawSpeedBox", speeds.DrawMmPerSecond, tr(" mm/s"), kMaxPlotSpeed);
  travelSpeed_ = speedBox("TravelSpeedBox", speeds.TravelMmPerSecond, tr(" mm/s"), kMaxPlotSpeed);
  liftTime_ = speedBox("LiftTimeBox", speeds.LiftSeconds, tr(" s"), kMaxLiftSeconds);
  form->addRow(tr("&Drawing speed:"), drawSpeed_);
  form->addRow(tr("&Travel speed:"), travelSpeed_);
  form->addRow(tr("Pen &lift:"), liftTime_);
  keepDuplicates_ = new QCheckBox(tr("Draw shared edges twice"), page);
  keepDuplicates_->setObjectName(QStringLiteral("KeepDuplicatesBox"));
  form->addRow(QString(), keepDuplicates_);
  rotate_ = new QCheckBox(tr("HPGL: turn a quarter for a plotter fed upright"), page);
  rotate_->setObjectName(QStringLiteral("RotateBox"));
  form->addRow(QString(), rotate_);
  const PlotterSettings defaults;
  penUp_ = new QLineEdit(defaults.PenUp, page);
  penUp_->setObjectName(QStringLiteral("PenUpEdit"));
  penDown_ = new QLineEdit(defaults.PenDown, page);
  penDown_->setObjectName(QStringLiteral("PenDownEdit"));
  form->addRow(tr("G-code pen &up:"), penUp_);
  form->addRow(tr("G-code pen dow&n:"), penDown_);
  origin_ = new QComboBox(page);
  origin_->setObjectName(QStringLiteral("OriginBox"));
  origin_->addItem(tr("Lower-left corner"), static_cast<int>(GcodeOrigin::LowerLeft));
  origin_->addItem(tr("Upper-left corner"), static_cast<int>(GcodeOrigin::UpperLeft));
  form->addRow(tr("G-code o&rigin:"), origin_);
  mirror_ = new QCheckBox(tr("Mirror left to right"), page);
  mirror_->setObjectName(QStringLiteral("MirrorBox"));
  form->addRow(QString(), mirror_);
  oneFilePerPen_ = new QCheckBox(tr("One file per pen"), page);
  oneFilePerPen_->setObjectName(QStringLiteral("OneFilePerPenBox"));
  form->addRow(QString(), oneFilePerPen_);
  plotReport_ = new QLabel(page);
  plotReport_->setObjectName(QStringLiteral("PlotReport"));
  plotReport_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(tr("Plot:"), plotReport_);

  // Changes are gathered for a moment: ordering a large pattern takes a while.
  reportTimer_ = new QTimer(this);
  reportTimer_->setSingleShot(true);
  reportTimer_->setInterval(250);
  connect(reportTimer_, &QTimer::timeout, this, &ExportDialog::UpdatePlotReport);
  // Each start() sets the 250 ms running anew, so while someone types, the report waits until a
  // quarter of a second after the last change.
  const auto later = [this] { reportTimer_->start(); };
  for (QComboBox* box : {plotPage_, plotOrientation_}) connect(box, &QComboBox::currentIndexChanged, this, later);
  for (QDoubleSpinBox* box : {plotMargin_, plotWidth_, plotHeight_, drawSpeed_, travelSpeed_, liftTime_})
    connect(box, &QDoubleSpinBox::valueChanged, this, later);
  connect(penOrder_, &QLineEdit::textChanged, this, later);
  connect(keepDuplicates_, &QCheckBox::toggled, this, later);
  return page;
}

// Plans the plot on a worker and shows the pens with either the report or the first reason against
// it. For other formats it does nothing.
void ExportDialog::UpdatePlotReport() {
  // This run answers a waiting request too, so the timer need not fire again.
  reportTimer_->stop();
  const ExportSettings s = Settings();
  if (!IsPlotterFormat(s.Format)) return;
  plotReport_->setText(tr("Working out the plot..."));
  // Ordering a large pattern takes a moment: it runs on the dialog's worker, and
  // the newest answer is shown when it comes.
  const int asked = ++reportsAsked_;
  // Both callbacks share this pair, so it lives until the last of them is gone. The worker fills
  // it: first the list of pens, second the report or the error.
  auto answer = std::make_shared<std::pair<QString, QString>>();
  workers_.Start(
      [answer, s, state = state_] {
        // The captured settings are const in this lambda, so the pen order is changed in a copy.
        // The element state is a copy too, taken when the work was started.
        ExportSettings own = s;
        const std::vector<int> order = own.Plotter.PenOrder;
        // The first plan runs without the asked order, because the number of pens has to be known
        // before that order can be checked. It also lets the pens be listed when the order is
        // wrong.
        own.Plotter.PenOrder.clear();
        QString error;
        std::optional<PlotJob> job = PlanPlot(state, own, &error);
        QStringList pens;
        if (job) {
          // The pens as the colours first appear, whatever the order asked for.
          std::vector<const PlotPen*> byNumber(job->PenCount, nullptr);
          // Pens are numbered from 1, so pen 1 goes to slot 0. The plan lists them in drawing
          // order; a plan of 2, 1 is shown as 1, 2.
          for (const PlotPen& pen : job->Plan.Pens) byNumber[static_cast<std::size_t>(pen.Number - 1)] = &pen;
          for (const PlotPen* pen : byNumber)
            if (pen) pens << PenLabel(pen->Number, pen->Colour);
          if (const auto problem = CheckPenOrder(order, job->PenCount)) {
            error = QString::fromStdString(*problem);
            // Dropping the plan makes the error appear instead of a report for an order nobody
            // asked for.
            job.reset();
          } else if (!order.empty()) {
            own.Plotter.PenOrder = order;
            // Planned a second time, as the pen order changes the plot that the report describes.
            job = PlanPlot(state, own, &error);
          }
        }
        // A problem in the settings replaces a planning error and also hides a plan that
        // succeeded.
        if (const auto problem = CheckExportSettings(own)) error = *problem;
        answer->first = pens.isEmpty() ? tr("none") : pens.join(QStringLiteral(", "));
        answer->second = job && error.isEmpty() ? PlotReportText(job->Report).trimmed() : error;
      },
      [this, answer, asked] {
        // This callback is not tied to the dialog's thread, and widgets may be touched only there,
        // so the labels are set by a queued call.
        QMetaObject::invokeMethod(
            this,
            [this, answer, asked] {
              // The counter is raised and read on the dialog's thread, so it needs no lock. With
              // requests 4 and 5 started, answer 4 finds 5 here and is dropped.
              if (asked != reportsAsked_) return;  // a newer one is on its way
              pens_->setText(tr("Pens: %1").arg(answer->first));
              plotReport_->setText(answer->second);
            },
            Qt::QueuedConnection);
      });
}

// Puts back what RememberPlotter stored, each value on its own, so one bad entry does not cost the
// others. The pen order is not among them and starts empty.
void ExportDialog::RestorePlotter() {
  const QSettings r = Remembered();
  const auto pick = [](QComboBox* box, const QVariant& v) {
    const int i = box->findData(v.toInt());
    // A missing value reads as 0, which can be an entry's own number, as for Portrait; isValid()
    // tells the two apart.
    if (v.isValid() && i >= 0) box->setCurrentIndex(i);
  };
  pick(plotPage_, r.value(kPlotPageKey));
  pick(plotOrientation_, r.value(kPlotOrientationKey));
  pick(origin_, r.value(kOriginKey));
  // A damaged value leaves the box as it was: setValue keeps a number within its range.
  const auto number = [&r](QDoubleSpinBox* box, const QString& key) {
    bool ok = false;
    const double v = r.value(key).toDouble(&ok);
    // The texts "nan" and "inf" convert without an error, hence the second test.
    if (ok && std::isfinite(v)) box->setValue(v);
  };
  number(plotMargin_, kPlotMarginKey);
  number(plotWidth_, kPlotWidthKey);
  number(plotHeight_, kPlotHeightKey);
  number(penWidth_, kPenWidthKey);
  number(drawSpeed_, kDrawSpeedKey);
  number(travelSpeed_, kTravelSpeedKey);
  number(liftTime_, kLiftTimeKey);
  keepDuplicates_->setChecked(r.value(kKeepDuplicatesKey, false).toBool());
  rotate_->setChecked(r.value(kRotateKey, false).toBool());
  mirror_->setChecked(r.value(kMirrorKey, false).toBool());
  oneFilePerPen_->setChecked(r.value(kOneFilePerPenKey, false).toBool());
  const QString up = r.value(kPenUpKey).toString().trimmed(), down = r.value(kPenDownKey).toString().trimmed();
  // An empty command or one with a line break is passed over, and the default from PlotterSettings
  // stays in the field.
  if (!up.isEmpty() && !up.contains(QLatin1Char('\n'))) penUp_->setText(up);
  if (!down.isEmpty() && !down.contains(QLatin1Char('\n'))) penDown_->setText(down);
}

// Called once a file has been chosen, so a cancelled file dialog leaves the old choices in place.
// The custom size is stored even while a standard sheet is chosen, and so comes back with the next
// Custom.
void ExportDialog::RememberPlotter() const {
  QSettings r = Remembered();
  r.setValue(kPlotPageKey, plotPage_->currentData());
  r.setValue(kPlotOrientationKey, plotOrientation_->currentData());
  r.setValue(kPlotMarginKey, plotMargin_->value());
  r.setValue(kPlotWidthKey, plotWidth_->value());
  r.setValue(kPlotHeightKey, plotHeight_->value());
  r.setValue(kPenWidthKey, penWidth_->value());
  r.setValue(kDrawSpeedKey, drawSpeed_->value());
  r.setValue(kTravelSpeedKey, travelSpeed_->value());
  r.setValue(kLiftTimeKey, liftTime_->value());
  r.setValue(kKeepDuplicatesKey, keepDuplicates_->isChecked());
  r.setValue(kRotateKey, rotate_->isChecked());
  r.setValue(kPenUpKey, penUp_->text());
  r.setValue(kPenDownKey, penDown_->text());
  r.setValue(kOriginKey, origin_->currentData());
  r.setValue(kMirrorKey, mirror_->isChecked());
  r.setValue(kOneFilePerPenKey, oneFilePerPen_->isChecked());
}

// Cancel, Escape and the window's close button all come through here, so one test holds them off
// during an export.
void ExportDialog::reject() {
  // Closing now would delete the dialog under the running export.
  if (busy_) return;
  QDialog::reject();
}

// Checks the settings, asks for a file, remembers the choices and exports. A refused setting, a
// failure or a cancel leaves the dialog open with its values, so that the user can change them and
// try again.
void ExportDialog::accept() {
  // A closed dialog may be waiting for its deferred delete: it exports nothing.
  if (busy_ || !isVisible()) return;
  // Read once, so the checks, the suggested name and the export all work with the same values.
  const ExportSettings settings = Settings();
  const auto report = [this](const QString& message) {
    if (hooks_.ReportError)
      hooks_.ReportError(this, message);
    else
      WarnUnder(this, tr("Export Pattern"), message);
  };
  if (const auto problem = CheckExportSettings(settings)) {
    report(*problem);
    return;
  }
  if (IsPlotterFormat(settings.Format)) {
    // The pattern is recorded here to learn how many pens it needs: the number of layers is the
    // number the order is checked against.
    if (const auto problem = CheckPenOrder(settings.Plotter.PenOrder, RecordPlotLines(state_, settings).Layers.size())) {
      report(QString::fromStdString(*problem));
      return;
    }
  }
  QSettings remembered = Remembered();
  // The folder is the last one used, then the Pictures folder, then the home folder; one that no
  // longer exists is passed over.
  QString folder = remembered.value(kFolderKey).toString();
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  const QString suggested = QDir(folder).filePath(tr("Vantrel pattern") + QLatin1Char('.') + SuffixOf(settings.Format));
  // The dialog may be closed, and deleted, while the file is asked for.
  const QPointer<ExportDialog> self(this);
  const QString file = hooks_.ChooseFile ? hooks_.ChooseFile(this, suggested, settings.Format)
                                         : ChooseWithFileDialog(this, suggested, settings.Format);
  // The pointer is tested first, as isVisible() on a deleted dialog would touch freed memory. An
  // empty name means that the user cancelled, and a hidden dialog was closed in the meantime.
  if (!self || file.isEmpty() || !isVisible()) return;
  // Stored before the export, so the folder and format are remembered even if writing fails.
  remembered.setValue(kFolderKey, QFileInfo(file).absolutePath());
  remembered.setValue(kFormatKey, static_cast<int>(settings.Format));
  if (IsPlotterFormat(settings.Format)) RememberPlotter();

  const ExportResult result = RunWithProgress(settings, file);
  // The dialog can also be deleted during the export; `result` is a local value, but `written_`
  // and report() need the dialog.
  if (!self) return;
  switch (result.Outcome) {
    case ExportResult::Status::Written:
      // Set before the dialog closes, so that a listener to accepted already finds the path.
      written_ = file;
      // The base class's accept(), since the own one would start another export.
      QDialog::accept();
      return;
    case ExportResult::Status::Failed:
      report(result.Error);
      return;
    case ExportResult::Status::Cancelled:
      return;
  }
}

// Exports on a worker and waits in a local event loop, so the window keeps painting and Cancel can
// be pressed. The worker uses this function's locals by reference, so no path may return before
// job.Wait().
ExportResult ExportDialog::RunWithProgress(const ExportSettings& settings, const QString& fileName) {
  ExportProgress progress;
  progress.Checkpoint = hooks_.Checkpoint;
  // The export tells its progress and its end through the promise; the watcher
  // hands both to this thread as signals.
  QPromise<void> promise;
  // Progress counts in thousandths, the same scale as the progress dialog's range, so values pass
  // through unchanged.
  promise.setProgressRange(0, 1000);
  progress.Advanced = [&promise](int permille) { promise.setProgressValue(permille); };
  QFutureWatcher<void> watcher;
  watcher.setFuture(promise.future());
  ExportResult result;
  // Holds off accept() and reject() while the loop below handles events. Disabling the dialog does
  // not reach the progress dialog, which is a window of its own, so its Cancel button still works.
  busy_ = true;
  setEnabled(false);
  // On the heap and owned by this dialog: should it be deleted while the loop below runs,
  // it takes the progress along, and nothing of it is touched after.
  const QPointer<ExportDialog> self(this);
  const QPointer<QProgressDialog> dialog(new QProgressDialog(
      tr("Exporting the pattern to %1...").arg(QFileInfo(fileName).fileName()), tr("Cancel"), 0, 1000, this));
  dialog->setObjectName(QStringLiteral("ExportProgress"));
  dialog->setWindowTitle(tr("Export Pattern"));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setMinimumDuration(300);
  // By default the dialog would reset and hide on reaching 1000, though the export may not have
  // returned yet.
  dialog->setAutoReset(false);
  dialog->setAutoClose(false);
  // Cancel only raises a flag for the export to see; the loop runs on until the worker has ended,
  // and the outcome arrives in `result`.
  connect(dialog, &QProgressDialog::canceled, dialog, [&progress] { progress.Cancel = true; });
  connect(&watcher, &QFutureWatcherBase::progressValueChanged, dialog, &QProgressDialog::setValue);
  QEventLoop loop;
  // Connected before the job starts, so that a very short export cannot end unnoticed and leave
  // the loop running.
  connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  // The state is copied for the worker, everything else is a reference. The second callback
  // finishes the promise, and it is this that ends the loop, after `result` has been written.
  const WorkerPool::Job job = workers_.Start(
      [&, state = state_] {
        promise.start();
        result = ExportPattern(state, settings, fileName, &progress);
      },
      [&promise] { promise.finish(); });
  loop.exec();
  // The end of the loop says only that the promise is finished; the worker may still be inside the
  // callback that uses it. Waiting keeps the promise and the other locals alive until it is done.
  job.Wait();
  // Deleting this dialog took the progress dialog, its child, along, and the members below no
  // longer exist.
  if (!self) return result;
  delete dialog;
  setEnabled(true);
  // Has to be cleared before the return, or a dialog left open after a failure could be neither
  // closed nor used again.
  busy_ = false;
  return result;
}

}  // namespace vantrel
