/*
 * Wraps a stitching template in a print job and hands it to the default-printer routine. The job
 * carries three callbacks: painting on a printer, writing PDF bytes to a device and saving a PDF
 * to a file. They hold the template and settings by reference, so they are valid only while
 * PrintTemplate runs.
 */
#include "ui/stitching/template_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPrinter>

#include "io/safe_write.h"
#include "io/stitch_csv.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::TemplatePrint", text); }

}  // namespace

PrintOutcome PrintTemplate(const StitchTemplate& t, const TemplateSettings& settings, QWidget* parent,
                           const PrintHooks& hooks) {
  // The queue shows the job as a template, whichever way it reaches the spooler.
  PrintHooks named = hooks;
  named.JobTitle = hooks.JobTitle + Tr(" stitching template");
  PrintJob job;
  job.Render = [&](QPrinter& printer) {
    printer.setDocName(named.JobTitle);
    // Puts the origin at the paper's corner instead of the printable area's, so the printer's own
    // margins do not shift the drawing.
    printer.setFullPage(true);
    QString error;
    return RenderTemplate(t, settings, printer, &error);
  };
  // The pages keep their own paper at true scale, whatever the printer's default page.
  job.WritePdf = [&](QIODevice& out, const QPageLayout&, const QString&) {
    QString error;
    const QByteArray pdf = TemplatePdf(t, settings, &error);
    // An empty document means rendering failed; a short write counts as failure too.
    return !pdf.isEmpty() && out.write(pdf) == pdf.size();
  };
  job.SavePdf = [&](const QString& file) {
    QString error;
    const QByteArray pdf = TemplatePdf(t, settings, &error);
    if (pdf.isEmpty())
      return Result::Failed(Result::Fault::CannotWrite,
                            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), error));
    return SafeWrite::WriteAll(file, pdf);
  };
  job.SuggestedPdfName = QStringLiteral("stitching-template.pdf");
  job.SaveDialogTitle = Tr("Save Stitching Template as PDF");
  return PrintOnDefaultPrinter(job, parent, named);
}

}  // namespace vantrel
