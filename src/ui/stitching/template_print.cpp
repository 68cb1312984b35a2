#include "stitching/template_print.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "io/stitch_csv.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::TemplatePrint", text); }

std::unique_ptr<QPrinter> DefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  printer->setFullPage(true);
  return printer;
}

PrintChoice AskUser(QWidget* parent, PrintProblem, const QString& message) {
  QMessageBox box(QMessageBox::Warning, Tr("Print Stitching Template"), message, QMessageBox::NoButton, parent);
  QPushButton* save = box.addButton(Tr("Save as PDF..."), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.exec();
  return box.clickedButton() == save ? PrintChoice::SaveAsPdf : PrintChoice::Cancel;
}

QString AskPdfName(QWidget* parent, const QString& suggested) {
  return QFileDialog::getSaveFileName(parent, Tr("Save Stitching Template as PDF"), suggested,
                                      Tr("PDF files (*.pdf)"));
}

}  // namespace

PrintOutcome PrintTemplate(const StitchTemplate& t, const TemplateSettings& settings, QWidget* parent,
                           const PrintHooks& hooks) {
  const auto open = hooks.OpenPrinter ? hooks.OpenPrinter : DefaultPrinter;
  const auto ask = hooks.AskWhatToDo ? hooks.AskWhatToDo : AskUser;
  const auto fileName = hooks.AskFileName ? hooks.AskFileName : AskPdfName;

  PrintProblem problem = PrintProblem::NoPrinter;
  QString name;
  if (std::unique_ptr<QPrinter> printer = open()) {
    name = printer->printerName();
    printer->setDocName(hooks.JobTitle + Tr(" stitching template"));
    printer->setFullPage(true);
    QString error;
    if (RenderTemplate(t, settings, *printer, &error) && printer->printerState() != QPrinter::Error)
      return PrintOutcome::Printed;
    problem = PrintProblem::PrinterError;
  }
  // The user decides: save the same pages as a PDF, or give up; a failed file asks again.
  QString suggested = QStringLiteral("stitching-template.pdf");
  for (;;) {
    if (ask(parent, problem, PrintProblemMessage(problem, name)) != PrintChoice::SaveAsPdf)
      return PrintOutcome::Cancelled;
    const QString file = fileName(parent, suggested);
    if (file.isEmpty()) return PrintOutcome::Cancelled;
    QString error;
    const QByteArray pdf = TemplatePdf(t, settings, &error);
    if (!pdf.isEmpty() && WriteTemplateFile(file, pdf, &error)) return PrintOutcome::SavedAsPdf;
    problem = PrintProblem::PdfError;
    name = file;
    suggested = file;
  }
}

}  // namespace vantrel
