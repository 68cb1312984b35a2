/*
 * Gathers size, paper and content choices for a stitching template, shows what they lead to, and
 * saves or prints the result. A changed control restarts a short timer, and UpdateFacts then reads
 * the controls through Settings, gets the holes and stitches from Template and refreshes texts and
 * buttons. Template keeps its last build and makes a new one only when the options that shape it
 * differ. Saving asks for a name, brings the facts up to date, makes the whole file in memory and
 * only then writes it. Where a hook is set, it takes the place of the matching question or
 * message.
 */
#include "ui/stitching/template_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <new>

#include "io/safe_write.h"
#include "io/stitch_csv.h"
#include "render/template_size.h"
#include "ui/stitching/template_print.h"
#include "ui/window/question.h"

namespace vantrel {

// The controls get their starting values before their signals are connected, so filling them
// starts no refresh. An empty base name becomes "pattern", which keeps the suggested file name
// from starting with a hyphen.
TemplateDialog::TemplateDialog(const Design& design, const QString& baseName, QWidget* parent)
    : QDialog(parent), design_(design), baseName_(baseName.isEmpty() ? QStringLiteral("pattern") : baseName) {
  setObjectName(QStringLiteral("TemplateDialog"));
  setWindowTitle(tr("Stitching Template"));
  auto* layout = new QVBoxLayout(this);

  auto* size = new QGroupBox(tr("Finished piece"), this);
  auto* sizeForm = new QFormLayout(size);
  byWidth_ = new QRadioButton(tr("&Width:"), size);
  byWidth_->setChecked(true);
  width_ = new QDoubleSpinBox(size);
  width_->setObjectName(QStringLiteral("TemplateWidth"));
  width_->setDecimals(1);
  width_->setRange(10.0, 5000.0);
  width_->setValue(400.0);
  widthUnit_ = new QComboBox(size);
  widthUnit_->setObjectName(QStringLiteral("TemplateWidthUnit"));
  widthUnit_->addItems({tr("mm"), tr("inches")});
  auto* widthRow = new QHBoxLayout;
  widthRow->addWidget(width_, 1);
  widthRow->addWidget(widthUnit_);
  sizeForm->addRow(byWidth_, widthRow);
  bySpacing_ = new QRadioButton(tr("Hole &spacing:"), size);
  spacing_ = new QDoubleSpinBox(size);
  spacing_->setObjectName(QStringLiteral("TemplateSpacing"));
  // It shows the real smallest spacing, however small.
  spacing_->setDecimals(2);
  // While the width rules, UpdateFacts writes the measured spacing in here, so the range and
  // decimals must suit results as well as typed values.
  spacing_->setRange(0.01, 100.0);
  spacing_->setValue(4.0);
  spacing_->setSuffix(tr(" mm"));
  spacing_->setToolTip(tr("The smallest distance between two holes"));
  sizeForm->addRow(bySpacing_, spacing_);
  minSpacing_ = new QDoubleSpinBox(size);
  minSpacing_->setObjectName(QStringLiteral("TemplateMinSpacing"));
  minSpacing_->setDecimals(1);
  minSpacing_->setRange(0.1, 50.0);
  minSpacing_->setValue(kNeedleSpacingMm);
  minSpacing_->setSuffix(tr(" mm"));
  minSpacing_->setToolTip(tr("Holes closer than this are warned of: the smallest spacing your needle can pierce"));
  sizeForm->addRow(tr("&Needle's smallest spacing:"), minSpacing_);
  cell_ = new QComboBox(size);
  cell_->setObjectName(QStringLiteral("TemplateCell"));
  // The data holds the column in x and the row in y, both from 1, so 0, 0 is free to mean the
  // whole pattern.
  cell_->addItem(tr("The whole pattern"), QPoint(0, 0));
  // Cells are stored row by row: in a pattern 4 columns wide, row 2, column 3 is index 6. Cells
  // that are off, or that lie past the end of the list, are not offered.
  for (int r = 1; r <= design_.PatternRows; ++r)
    for (int c = 1; c <= design_.PatternCols; ++c)
      if (const auto k = static_cast<std::size_t>((r - 1) * design_.PatternCols + (c - 1));
          k < design_.Cells.size() && design_.Cells[k])
        cell_->addItem(tr("Row %1, column %2 alone").arg(r).arg(c), QPoint(c, r));
  sizeForm->addRow(tr("S&titch:"), cell_);
  layout->addWidget(size);

  auto* paperBox = new QGroupBox(tr("Paper"), this);
  auto* paperForm = new QFormLayout(paperBox);
  paper_ = new QComboBox(paperBox);
  paper_->setObjectName(QStringLiteral("TemplatePaper"));
  // The order must match the TemplatePaper values, because Settings casts the index straight to
  // that type.
  paper_->addItems({tr("A4"), tr("A3"), tr("Letter"), tr("Legal"), tr("Custom")});
  paperForm->addRow(tr("&Paper:"), paper_);
  customWidth_ = new QDoubleSpinBox(paperBox);
  customHeight_ = new QDoubleSpinBox(paperBox);
  // Locked until Custom is chosen; the paper box's handler below switches them.
  for (QDoubleSpinBox* box : {customWidth_, customHeight_}) {
    box->setRange(50.0, 2000.0);
    box->setDecimals(1);
    box->setSuffix(tr(" mm"));
    box->setEnabled(false);
  }
  customWidth_->setValue(210.0);
  customHeight_->setValue(297.0);
  auto* customRow = new QHBoxLayout;
  customRow->addWidget(customWidth_);
  customRow->addWidget(new QLabel(tr("x"), paperBox));
  customRow->addWidget(customHeight_);
  paperForm->addRow(tr("Custom size:"), customRow);
  orientation_ = new QComboBox(paperBox);
  orientation_->setObjectName(QStringLiteral("TemplateOrientation"));
  orientation_->addItems({tr("Portrait"), tr("Landscape")});
  paperForm->addRow(tr("&Orientation:"), orientation_);
  margin_ = new QDoubleSpinBox(paperBox);
  margin_->setObjectName(QStringLiteral("TemplateMargin"));
  margin_->setRange(0.0, 50.0);
  margin_->setDecimals(1);
  margin_->setValue(10.0);
  margin_->setSuffix(tr(" mm"));
  paperForm->addRow(tr("&Margins:"), margin_);
  layout->addWidget(paperBox);

  auto* include = new QGroupBox(tr("Include"), this);
  auto* includeLayout = new QVBoxLayout(include);
  sheets_ = new QCheckBox(tr("&Hole sheets at true size"), include);
  preview_ = new QCheckBox(tr("&Lines in their colours on the hole sheets"), include);
  instructions_ = new QCheckBox(tr("Stitching &instructions"), include);
  summary_ = new QCheckBox(tr("Su&mmary of holes, stitches and thread"), include);
  for (QCheckBox* box : {sheets_, preview_, instructions_, summary_}) {
    // Everything is ticked at the start except the coloured lines.
    box->setChecked(box != preview_);
    includeLayout->addWidget(box);
  }
  mirrored_ = new QCheckBox(tr("&Back of the card: hole sheets mirrored"), include);
  mirrored_->setObjectName(QStringLiteral("TemplateMirrored"));
  includeLayout->addWidget(mirrored_);
  connect(mirrored_, &QCheckBox::toggled, this, [this] { Changed(false); });
  layout->addWidget(include);

  facts_ = new QLabel(this);
  facts_->setObjectName(QStringLiteral("TemplateFacts"));
  // Keeps the line breaks that UpdateFacts joins its lines with, and shows any markup character as
  // it is.
  facts_->setTextFormat(Qt::PlainText);
  facts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(facts_);
  warning_ = new QLabel(this);
  warning_->setObjectName(QStringLiteral("TemplateSpacingWarning"));
  warning_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
  warning_->setWordWrap(true);
  warning_->hide();
  layout->addWidget(warning_);

  auto* buttons = new QDialogButtonBox(this);
  // Buttons with the action role do not close the dialog, so several formats can be saved one
  // after the other.
  savePdf_ = buttons->addButton(tr("Save P&DF..."), QDialogButtonBox::ActionRole);
  saveSvg_ = buttons->addButton(tr("Save S&VG..."), QDialogButtonBox::ActionRole);
  saveCsv_ = buttons->addButton(tr("Save &CSV..."), QDialogButtonBox::ActionRole);
  print_ = buttons->addButton(tr("P&rint"), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(savePdf_, &QPushButton::clicked, this, [this] { AskAndSave(QStringLiteral("pdf"), tr("PDF files (*.pdf)")); });
  connect(saveSvg_, &QPushButton::clicked, this, [this] { AskAndSave(QStringLiteral("svg"), tr("SVG files (*.svg)")); });
  connect(saveCsv_, &QPushButton::clicked, this, [this] { AskAndSave(QStringLiteral("csv"), tr("CSV files (*.csv)")); });
  connect(print_, &QPushButton::clicked, this, [this] {
    // Printing uses paper just as the PDF uses pages, so the question about many sheets comes
    // first here too.
    if (!PagesAccepted()) return;
    try {
      PrintTemplate(Template(), Settings(), this, hooks_.Print);
    } catch (const std::bad_alloc&) {
      Fail(tr("The template could not be printed: there is not enough memory."));
    }
  });

  // Typing in a box rebuilds once the typing pauses.
  refresh_ = new QTimer(this);
  // Each change starts the 150 ms again, so typing 400 quickly leads to one build and not to
  // three.
  refresh_->setSingleShot(true);
  refresh_->setInterval(150);
  connect(refresh_, &QTimer::timeout, this, [this] { UpdateFacts(); });
  auto changed = [this] { Changed(true); };
  // The two radio buttons exclude each other, so this one toggles whichever is clicked, and one
  // connection covers both.
  connect(byWidth_, &QRadioButton::toggled, this, changed);
  connect(width_, &QDoubleSpinBox::valueChanged, this, changed);
  connect(spacing_, &QDoubleSpinBox::valueChanged, this, changed);
  connect(minSpacing_, &QDoubleSpinBox::valueChanged, this, [this] { Changed(false); });
  connect(cell_, &QComboBox::currentIndexChanged, this, changed);
  connect(widthUnit_, &QComboBox::currentIndexChanged, this, [this](int unit) {
    // The piece keeps its size; only the number's unit changes.
    const QSignalBlocker block(width_);
    // The box still holds the number in the unit just left, so it is read as millimetres when the
    // new unit is inches, and the other way round. It is read before the range changes, since the
    // new range may cut it.
    const double mm = unit == 1 ? width_->value() : width_->value() * kMmPerInch;
    // The range comes before the value: 400 mm become 15.75 inches, but going back, 400 would be
    // cut to 200 under the range for inches.
    width_->setRange(unit == 1 ? 0.5 : 10.0, unit == 1 ? 200.0 : 5000.0);
    width_->setDecimals(unit == 1 ? 2 : 1);
    width_->setValue(unit == 1 ? mm / kMmPerInch : mm);
    // The box was kept silent during the change, so the refresh is asked for here, once.
    Changed(true);
  });
  connect(paper_, &QComboBox::currentIndexChanged, this, [this](int index) {
    const bool custom = index == static_cast<int>(TemplatePaper::Custom);
    customWidth_->setEnabled(custom);
    customHeight_->setEnabled(custom);
    Changed(false);
  });
  for (QDoubleSpinBox* box : {customWidth_, customHeight_, margin_})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { Changed(false); });
  connect(orientation_, &QComboBox::currentIndexChanged, this, [this] { Changed(false); });
  for (QCheckBox* box : {sheets_, preview_, instructions_, summary_})
    connect(box, &QCheckBox::toggled, this, [this] { Changed(false); });
  {
    // The piece starts as large as the numbers need, within the page bound.
    const TemplateSize start = DefaultTemplateSize(design_, Settings());
    const QSignalBlocker block(width_);
    width_->setValue(start.WidthMm);
    legibility_ = LegibilityNote(start);
  }
  // Called directly, so that the dialog opens with its facts and buttons set and does not wait for
  // the timer.
  UpdateFacts();
}

// A snapshot of the controls with all lengths in millimetres. Either the spacing or the width is
// filled in, never both; the other keeps its default, which tells the builder which one rules.
TemplateSettings TemplateDialog::Settings() const {
  TemplateSettings s;
  if (bySpacing_->isChecked()) {
    s.Stitching.SpacingMm = spacing_->value();
  } else {
    s.Stitching.WidthMm = widthUnit_->currentIndex() == 1 ? width_->value() * kMmPerInch : width_->value();
  }
  s.Stitching.MinSpacingMm = minSpacing_->value();
  // The column is in x and the row in y, as the entries were filled.
  const QPoint cell = cell_->currentData().toPoint();
  s.Stitching.CellRow = cell.y();
  s.Stitching.CellCol = cell.x();
  s.Paper = static_cast<TemplatePaper>(paper_->currentIndex());
  s.CustomSizeMm = QSizeF(customWidth_->value(), customHeight_->value());
  s.Orientation = orientation_->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
  s.MarginMm = margin_->value();
  s.HoleSheets = sheets_->isChecked();
  s.ColourPreview = preview_->isChecked();
  s.Instructions = instructions_->isChecked();
  s.Summary = summary_->isChecked();
  s.MirroredSheets = mirrored_->isChecked();
  return s;
}

// Gives a reference to the dialog's own template. A later call with other settings replaces what
// it refers to, so code that lets events through in between needs a copy.
const StitchTemplate& TemplateDialog::Template() {
  const StitchOptions wanted = Settings().Stitching;
  // Comparing the doubles exactly is enough: an untouched control gives the same value each time.
  // The spacing written back by UpdateFacts causes no build, since Settings leaves it out while
  // the width rules.
  if (!haveTemplate_ || wanted.WidthMm != built_.WidthMm || wanted.CellRow != built_.CellRow || wanted.CellCol != built_.CellCol || wanted.SpacingMm != built_.SpacingMm) {
    template_ = BuildStitchTemplate(design_, wanted);
    built_ = wanted;
    haveTemplate_ = true;
  }
  // The needle's spacing only judges the holes; it needs no new build.
  template_.Options.MinSpacingMm = wanted.MinSpacingMm;
  return template_;
}

// Any change only restarts the timer; whether a new build is needed is decided in Template, by
// comparing the options.
void TemplateDialog::Changed(bool) { refresh_->start(); }

void TemplateDialog::UpdateFacts() {
  const StitchTemplate& t = Template();
  const TemplateSettings s = Settings();
  QStringList lines;
  // A side above 0 means that the size was refused, so this is asked before the test for no
  // stitches, which would give the wrong reason.
  if (t.RefusedSideMm > 0.0) {
    lines << tr("This size makes the piece %1 mm on its longer side; the largest is %2 mm.")
                 .arg(t.RefusedSideMm, 0, 'f', 0)
                 .arg(kLargestPieceMm, 0, 'f', 0);
  } else if (t.Stitches.empty()) {
    lines << tr("The design has no filled areas: there is nothing to stitch.");
  } else {
    lines << tr("Piece: %1 x %2").arg(LengthText(t.WidthMm), LengthText(t.HeightMm));
    lines << tr("Holes: %1    Smallest hole spacing: %2 mm")
                 .arg(CountText(static_cast<long long>(t.Holes.size())))
                 .arg(t.SmallestSpacingMm, 0, 'f', 1);
    lines << tr("Stitches: %1 in %2 threads").arg(CountText(t.Total.Stitches), CountText(t.Total.Families));
    // Thread runs parallel to Colors: the same index gives the colour and its length of thread.
    for (std::size_t c = 0; c < t.Colors.size(); ++c)
      lines << tr("Colour %1 %2: %3")
                   .arg(c + 1)
                   .arg(NamedColourText(t.Colors[c]), QString::fromStdString(FormatThread(t.Thread[c].TotalMm)));
    lines << tr("Thread in all: %1").arg(QString::fromStdString(FormatThread(t.Total.TotalMm)));
    if (!legibility_.isEmpty()) lines << legibility_;
  }
  // While the width rules, the spacing box shows the result; while the spacing rules, it holds the
  // user's wish and is left alone. Its signal is blocked, or each refresh would start the next.
  if (byWidth_->isChecked() && !t.Holes.empty()) {
    const QSignalBlocker block(spacing_);
    spacing_->setValue(t.SmallestSpacingMm);
  }
  const SheetLayout sheets = SheetsFor(t, s);
  const int pages = TemplatePageCount(t, s);
  // No tiles means that the paper less its margins has no usable area. The page count is then left
  // out, and PDF and print are switched off below.
  if (sheets.Tiles.empty())
    lines << tr("The margins leave no room on the paper.");
  else
    lines << tr("Pages: %1 (hole sheets: %2 x %3)").arg(pages).arg(sheets.Rows).arg(sheets.Cols);
  facts_->setText(lines.join(QLatin1Char('\n')));
  // An empty text means there is nothing to warn of, and the label then gives up its place in the
  // layout.
  warning_->setText(QString::fromStdString(vantrel::SpacingWarning(t)));
  warning_->setVisible(!warning_->text().isEmpty());
  const bool any = !t.Stitches.empty();
  // PDF and print need pages with room on them. SVG and CSV do not depend on the paper, so
  // stitches alone are enough for those.
  const bool pagesOk = any && pages > 0 && !sheets.Tiles.empty();
  savePdf_->setEnabled(pagesOk);
  print_->setEnabled(pagesOk);
  saveSvg_->setEnabled(any);
  saveCsv_->setEnabled(any);
}

// True means go on. The question is put only when the hole sheets and their keys together exceed
// the bound; without hole sheets there is nothing to ask.
bool TemplateDialog::PagesAccepted() {
  const TemplateSettings s = Settings();
  if (!s.HoleSheets) return true;
  const SheetLayout sheets = SheetsFor(Template(), s);
  // The keys of the numbers that found no room beside their holes are paper too.
  const int keyPages = KeyPageCount(Template(), s);
  if (SheetPageCount(sheets) + keyPages <= kSheetPageBound) return true;
  const QString question =
      keyPages == 0 ? tr("The hole sheets take %1 pages (%2 x %3) and a page key. Make them all?")
                          .arg(CountText(static_cast<long long>(sheets.Tiles.size())))
                          .arg(sheets.Rows)
                          .arg(sheets.Cols)
                    : tr("The hole sheets take %1 pages (%2 x %3), their keys %4 more, and a page key. Make them all?")
                          .arg(CountText(static_cast<long long>(sheets.Tiles.size())))
                          .arg(sheets.Rows)
                          .arg(sheets.Cols)
                          .arg(CountText(keyPages));
  if (hooks_.AskToGoOn) return hooks_.AskToGoOn(this, question);
  // Closing the box without an answer counts as no.
  return QMessageBox::question(this, tr("Stitching Template"), question) == QMessageBox::Yes;
}

QByteArray TemplateDialog::MakePdf() {
  // The progress lets events through, among them a deferred delete of this dialog: the
  // drawing reads a copy of its own, the progress is owned by the dialog, and nothing
  // of the dialog is touched once it is gone.
  const QPointer<TemplateDialog> self(this);
  // A copy, because the events let through while drawing could change a control and have the
  // dialog's template rebuilt.
  const StitchTemplate t = Template();
  const TemplateSettings s = Settings();
  const int pages = TemplatePageCount(t, s);
  // A short document is made before a progress window would show.
  QPointer<QProgressDialog> progress;
  if (pages > 10) {
    // The empty label leaves out the cancel button: the drawing cannot be stopped halfway. The
    // dialog as parent makes the progress window go with it.
    progress = new QProgressDialog(tr("Making the template..."), QString(), 0, pages, this);
    progress->setObjectName(QStringLiteral("TemplateProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setValue(0);
  }
  QString error;
  const QByteArray bytes = TemplatePdf(t, s, &error, [&](int done, int) {
    // The pointer is null for a short document, and turns null by itself if the window is deleted
    // with the dialog.
    if (progress) progress->setValue(done);
  });
  // This must come before anything else: without the dialog, even Fail would use freed memory. The
  // caller gets the same empty result as after a failure.
  if (!self) return {};
  delete progress;
  // The failure is reported here, so SaveTo only has to return false on empty bytes.
  if (bytes.isEmpty()) Fail(tr("The template could not be made: %1").arg(error));
  return bytes;
}

void TemplateDialog::Fail(const QString& message) {
  if (hooks_.ShowError)
    hooks_.ShowError(this, message);
  else
    WarnUnder(this, tr("Stitching Template"), message);
}

void TemplateDialog::AskAndSave(const QString& suffix, const QString& filter) {
  const QString suggested = baseName_ + QStringLiteral("-template.") + suffix;
  const QString caption = tr("Save Stitching Template");
  const QString path = hooks_.AskSaveName ? hooks_.AskSaveName(this, caption, suggested, filter)
                                          : AskSaveFileUnder(this, caption, suggested, filter);
  // An empty answer also when the dialog was deleted while asking; nothing here is touched then.
  // Closed while asking, it may be waiting for its deferred delete: it saves nothing.
  if (path.isEmpty() || !isVisible()) return;
  // A name without a suffix gets that of the button; one typed with a suffix keeps it, and SaveTo
  // goes by that. A name ending in .svg typed under Save PDF gives an SVG.
  SaveTo(QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path);
}

// Chooses the format by the suffix, in any case of letters; whatever is neither svg nor csv is
// written as a PDF. False means that nothing was saved, whether by the user's choice or after an
// error.
bool TemplateDialog::SaveTo(const QString& path) {
  // A change made less than 150 ms ago may still be waiting. The refresh is done now, so the facts
  // on show match the file being saved.
  refresh_->stop();
  UpdateFacts();
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QString fullPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  QString error;
  QByteArray bytes;
  try {
    if (suffix == QLatin1String("svg")) {
      // The mirrored choice applies to the drawing; the CSV below is made from the template as
      // built.
      bytes = TemplateSvg(mirrored_->isChecked() ? MirroredForBack(Template()) : Template());
    } else if (suffix == QLatin1String("csv")) {
      bytes = StitchCsv(Template());
    } else {
      if (!PagesAccepted()) return false;
      bytes = MakePdf();
      // The dialog may be gone at this point, so the return touches none of its members.
      if (bytes.isEmpty()) return false;
    }
  } catch (const std::bad_alloc&) {
    // Nothing is written before the whole file is made: the old file stays as it was.
    Fail(tr("\"%1\" could not be written: there is not enough memory.").arg(fullPath));
    return false;
  }
  // Reached only with the complete contents in memory; an error while writing is shown with the
  // writer's own text.
  if (const Result written = SafeWrite::WriteAll(path, bytes); !written) {
    Fail(written.Error);
    return false;
  }
  return true;
}

}  // namespace vantrel
