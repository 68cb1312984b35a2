#include "pattern/printing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <optional>

#include "editor/element_types.h"
#include "painter_surface.h"
#include "pattern/tiling.h"

namespace vantrel {
namespace {

// The hourglass for the whole application, restored on every way out.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Restore(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Restore() {
    if (on_) QApplication::restoreOverrideCursor();
    on_ = false;
  }

 private:
  bool on_ = true;
};

std::unique_ptr<QPrinter> OpenDefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  // Without a printer Qt would fall back to a PDF printer with no file name.
  if (info.isNull()) return nullptr;
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

PrintChoice AskWithMessageBox(QWidget* parent, PrintProblem, const QString& message) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Print"), message, QMessageBox::NoButton,
                  parent);
  QPushButton* save = box.addButton(QStringLiteral("Save as PDF..."), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(save);
  box.exec();
  return box.clickedButton() == save ? PrintChoice::SaveAsPdf : PrintChoice::Cancel;
}

QString AskWithSaveDialog(QWidget* parent, const QString& suggested) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Pattern as PDF"), suggested,
                                      QStringLiteral("PDF files (*.pdf)"));
}

QString WithPdfSuffix(const QString& fileName) {
  return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".pdf") : fileName;
}

// Prints on the default printer; the problem when the page did not get there.
std::optional<PrintProblem> PrintOnDefaultPrinter(ElementState& state, bool stretch,
                                                  const PrintHooks& hooks, QString& printerName) {
  std::unique_ptr<QPrinter> printer =
      hooks.OpenPrinter ? hooks.OpenPrinter() : OpenDefaultPrinter();
  if (!printer) return PrintProblem::NoPrinter;
  printerName = printer->printerName();
  printer->setDocName(hooks.JobTitle);
  if (!RenderPatternPage(state, stretch, *printer) || printer->printerState() == QPrinter::Error)
    return PrintProblem::PrinterError;
  return std::nullopt;
}

// Tells the user, and offers the same page as a PDF file until it is written or declined.
PrintOutcome OfferPdf(ElementState& state, bool stretch, QWidget* parent, const PrintHooks& hooks,
                      PrintProblem problem, const QString& printerName) {
  QString fileName = QDir::home().filePath(QStringLiteral("Vantrel pattern.pdf"));
  QString name = printerName;
  for (;;) {
    const QString message = PrintProblemMessage(problem, name);
    const PrintChoice choice = hooks.AskWhatToDo ? hooks.AskWhatToDo(parent, problem, message)
                                                 : AskWithMessageBox(parent, problem, message);
    if (choice != PrintChoice::SaveAsPdf) return PrintOutcome::Cancelled;
    const QString chosen = hooks.AskFileName ? hooks.AskFileName(parent, fileName)
                                             : AskWithSaveDialog(parent, fileName);
    if (chosen.isEmpty()) return PrintOutcome::Cancelled;
    fileName = WithPdfSuffix(chosen);
    bool written = false;
    {
      WaitCursor wait;
      written = SavePatternPdf(state, stretch, fileName);
    }
    if (written) return PrintOutcome::SavedAsPdf;
    problem = PrintProblem::PdfError;
    name = QDir::toNativeSeparators(fileName);
  }
}

PrintOutcome PrintPage(ElementState& state, bool stretch, QWidget* parent, const PrintHooks& hooks,
                       bool yieldAfterCursor) {
  QString printerName;
  std::optional<PrintProblem> problem;
  {
    WaitCursor wait;
    if (yieldAfterCursor) QCoreApplication::processEvents();
    problem = PrintOnDefaultPrinter(state, stretch, hooks, printerName);
  }
  if (!problem) return PrintOutcome::Printed;
  return OfferPdf(state, stretch, parent, hooks, *problem, printerName);
}

}  // namespace

void DrawPrintPage(ElementState& state, Surface& page, bool stretch) {
  const bool color = state.ColorPrint != kFalse;
  page.SetScaleModeTwips();
  // White paper needs no box, and a black print leaves the paper bare.
  if (color && state.BackColor != kWhite)
    page.FilledBox(0.0f, 0.0f, page.ScaleWidth(), page.ScaleHeight(), state.BackColor);
  DrawPattern(state, page, stretch, color ? ColorMode::Recorded : ColorMode::Black);
}

bool RenderPatternPage(ElementState& state, bool stretch, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // The painter's origin is the printable area's top-left corner.
  double width = device.width();
  double height = device.height();
  double dpiX = device.logicalDpiX();
  double dpiY = device.logicalDpiY();
  if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
    const QRectF area = printer->pageRect(QPrinter::DevicePixel);
    width = area.width();
    height = area.height();
    dpiX = dpiY = printer->resolution();
  }
  DocumentSurface page(painter, width, height, dpiX, dpiY);
  DrawPrintPage(state, page, stretch);
  return page.EndDoc();
}

bool SavePatternPdf(ElementState& state, bool stretch, const QString& fileName) {
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(fileName);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageOrientation(QPageLayout::Portrait);
  pdf.setDocName(QFileInfo(fileName).completeBaseName());
  return RenderPatternPage(state, stretch, pdf) && pdf.printerState() != QPrinter::Error;
}

QString PrintProblemMessage(PrintProblem problem, const QString& name) {
  switch (problem) {
    case PrintProblem::NoPrinter:
      return QStringLiteral(
          "No printer is set up. Set up a printer in the system's printer settings, or save "
          "the pattern as a PDF file.");
    case PrintProblem::PrinterError: {
      const QString printer = name.isEmpty() ? QStringLiteral("The printer")
                                             : QStringLiteral("The printer \"%1\"").arg(name);
      return printer + QStringLiteral(
                           " reported an error, and the pattern was not printed. Check the "
                           "printer in the system's printer settings, or save the pattern as a "
                           "PDF file.");
    }
    case PrintProblem::PdfError:
      break;
  }
  return QStringLiteral(
             "The PDF file \"%1\" could not be written. Save it under another name or in "
             "another folder.")
      .arg(name);
}

PrintOutcome PrintSquareTiling(ElementState& state, bool stretch, QWidget* parent,
                               const PrintHooks& hooks) {
  // The square grid gives the event loop its one turn right after the hourglass.
  return PrintPage(state, stretch, parent, hooks, true);
}

PrintOutcome PrintHexTiling(ElementState& state, bool stretch, QWidget* parent,
                            const PrintHooks& hooks) {
  return PrintPage(state, stretch, parent, hooks, false);
}

PrintOutcome PrintPentagon(ElementState& state, bool stretch, QWidget* parent,
                           const PrintHooks& hooks) {
  return PrintPage(state, stretch, parent, hooks, false);
}

PrintOutcome PrintPattern(ElementState& state, bool stretch, QWidget* parent,
                          const PrintHooks& hooks) {
  switch (FamilyOf(state.ElementType)) {
    case TilingFamily::HexGrid:
      return PrintHexTiling(state, stretch, parent, hooks);
    case TilingFamily::OneElement:
      return PrintPentagon(state, stretch, parent, hooks);
    case TilingFamily::SquareGrid:
      break;
  }
  return PrintSquareTiling(state, stretch, parent, hooks);
}

}  // namespace vantrel
