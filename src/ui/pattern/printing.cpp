/*
 * Prints one page on the default printer and, when that fails, offers to save the same page as a
 * PDF file. The per-family entry points wrap the pattern in a PrintJob of callbacks and pass it to
 * PrintOnDefaultPrinter, which uses the hooks' printer if there is one and the spooler otherwise.
 * Both routes return an empty optional on success or a PrintFailure, which OfferPdf turns into a
 * message and a loop of questions. Spooler calls block, so they run on a worker while a local
 * event loop keeps the window painting. Hooks can replace the printer and the dialogs.
 */
#include "ui/pattern/printing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>

#include "model/editor/element_types.h"
#include "io/safe_write.h"
#include "model/workers/worker_pool.h"
#include "render/print_page.h"
#include "ui/pattern/print_spooler.h"
#include "ui/window/question.h"

namespace vantrel {
namespace {

// The hourglass for the whole application, restored on every way out.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { Restore(); }
  // A copy would restore the cursor a second time: Qt keeps override cursors on a stack, and every
  // set needs exactly one restore.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  // May be called before the destructor; on_ makes the second call do nothing, so a cursor that an
  // outer scope set is not popped by mistake.
  void Restore() {
    if (on_) QApplication::restoreOverrideCursor();
    on_ = false;
  }

 private:
  bool on_ = true;
};

// Runs blocking work on a thread of its own while the window goes on painting and
// answering the window manager. Input waits until the work is done, so that no
// command can start in the middle of this one.
template <typename Work>
auto RunWhileResponsive(Work work) -> decltype(work()) {
  // Filled on the worker thread and read here only after Wait(). The optional spares the result
  // type a default constructor. The work may capture the caller's locals by reference, because
  // this function does not return before the work is done.
  std::optional<decltype(work())> result;
  QEventLoop loop;
  WorkerPool workers;
  // The end is posted to the loop, which takes it once it runs.
  const WorkerPool::Job job = workers.Start(
      [&] { result = work(); },
      [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
  // The quit is queued, not called directly, since a quit() before exec() would have no effect and
  // the loop would then run on. Held-back input is not lost: Qt delivers it later, when events are
  // processed without this flag.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  job.Wait();  // the work ends in bounded time of its own
  return std::move(*result);
}

// The kind of problem is left unnamed because the box is the same for all of them; the message
// carries the difference. Whatever is not a click on the save button, a false Ask() included,
// counts as Cancel.
PrintChoice AskWithMessageBox(QWidget* parent, PrintProblem, const QString& message) {
  Question<QMessageBox> question(new QMessageBox(QMessageBox::Warning,
                                                 QCoreApplication::translate("Printing", "Print"),
                                                 message, QMessageBox::NoButton, parent));
  QPushButton* save = question.Box->addButton(
      QCoreApplication::translate("Printing", "Save as PDF..."), QMessageBox::AcceptRole);
  question.Box->addButton(QMessageBox::Cancel);
  question.Box->setDefaultButton(save);
  if (!question.Ask()) return PrintChoice::Cancel;
  return question.Box->clickedButton() == save ? PrintChoice::SaveAsPdf : PrintChoice::Cancel;
}

// Returns an empty string when the dialog is declined or gives no file, which AskPdfName takes as
// the end of the offer.
QString AskWithSaveDialog(QWidget* parent, const QString& title, const QString& suggested) {
  Question<QFileDialog> question(
      NewFileDialog(parent, title, suggested, QCoreApplication::translate("Printing", "PDF files (*.pdf)")));
  QFileDialog& dialog = *question.Box;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog adds the suffix itself, so that its overwrite question names the final file.
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (!question.Ask() || question.Box->result() != QDialog::Accepted) return {};
  const QStringList files = question.Box->selectedFiles();
  return files.isEmpty() ? QString() : files.front();
}

bool AskWithReplaceBox(QWidget* parent, const QString& title, const QString& fileName) {
  Question<QMessageBox> question(new QMessageBox(
      QMessageBox::Question, title,
      QCoreApplication::translate("Printing", "%1 already exists.\nDo you want to replace it?")
          .arg(QDir::toNativeSeparators(fileName)),
      QMessageBox::Yes | QMessageBox::No, parent));
  // Enter and Escape both keep the existing file; replacing it takes a deliberate Yes.
  question.Box->setDefaultButton(QMessageBox::No);
  if (!question.Ask()) return false;
  return question.Box->standardButton(question.Box->clickedButton()) == QMessageBox::Yes;
}

// Only a name without any suffix gains one: "tiles" becomes "tiles.pdf", while "tiles.v2" already
// has the suffix "v2" and stays as it is.
QString WithPdfSuffix(const QString& fileName) {
  return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".pdf") : fileName;
}


// What kept the page from the printer, with the printer's name and the spooler's words.
struct PrintFailure {
  PrintProblem Problem;
  // The printer's name, or the PDF file's path once saving has failed (PdfError).
  QString Name;
  // Depends on Problem: the spooler's words, the path of the page file for PageDiskFull, or the
  // writer's error text for PageNotWritten and PdfError.
  QString Detail;
};

// Draws straight on the printer from the hook, on the calling thread and without the spooler. An
// empty result means success.
std::optional<PrintFailure> PrintOnGivenPrinter(const PrintJob& job, const PrintHooks& hooks) {
  std::unique_ptr<QPrinter> printer = hooks.OpenPrinter();
  if (!printer) return PrintFailure{PrintProblem::NoPrinter, {}, {}};
  printer->setDocName(hooks.JobTitle);
  // The state is checked even when Render reports success, as the printer can be in error although
  // the drawing went through.
  if (!job.Render(*printer) || printer->printerState() == QPrinter::Error)
    return PrintFailure{PrintProblem::PrinterError, printer->printerName(), {}};
  return std::nullopt;
}

// The default printer through the spooler: find it and its page, draw the page as a
// PDF in a private folder, hand it over, and see that the spooler took the job.
std::optional<PrintFailure> SpoolToDefaultPrinter(const PrintJob& job, const PrintHooks& hooks) {
  // The three waits on the spooler are limited one by one: 3000 ms for this look-up, 30000 ms for
  // the hand-over and 5000 ms for following the job, so 38000 ms together at most, apart from
  // writing the page.
  const DefaultPrinter printer =
      RunWhileResponsive([] { return LookUpDefaultPrinter(kPrinterLookupTimeoutMs); });
  switch (printer.Status) {
    case SpoolerStatus::Ready: break;
    case SpoolerStatus::NoPrinter: return PrintFailure{PrintProblem::NoPrinter, {}, {}};
    case SpoolerStatus::NoDefault: return PrintFailure{PrintProblem::NoDefaultPrinter, {}, {}};
    // Among the failed look-ups, this one alone passes a name on, and its message needs it.
    case SpoolerStatus::DefaultMissing:
      return PrintFailure{PrintProblem::PrinterNotFound, printer.Name, {}};
    case SpoolerStatus::NotAnswering:
      return PrintFailure{PrintProblem::ServerNotAnswering, {}, {}};
  }
  // A stopped queue takes the job and keeps it: better said now than found out later.
  if (printer.Stopped) return PrintFailure{PrintProblem::PrinterStopped, printer.Name, printer.StateMessage};
  // The folder and the page in it are deleted when this function returns, so the file stays in
  // place through the hand-over and the following of the job.
  QTemporaryDir folder;
  if (!folder.isValid())
    return PrintFailure{PrintProblem::PageNotWritten, printer.Name,
                        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(QDir::tempPath()), folder.errorString())};
  const QString file = folder.filePath(QStringLiteral("page.pdf"));
  {
    // A page cut short by a full disk would print as a broken job: it goes only once all of it is written.
    SafeWrite out(file);
    Result written = out.Open();
    // A failed WritePdf with no fault on the file means that the drawing went wrong, so it is
    // reported as a printer error and nothing is committed. With a fault on the file, control goes
    // on to Commit(), and its result picks the message.
    if (written && !job.WritePdf(out, printer.Page, hooks.JobTitle) && out.Fault().Ok())
      return PrintFailure{PrintProblem::PrinterError, printer.Name, {}};
    if (written) written = out.Commit();
    // Tested before the general failure because the user can act on it: the detail is the file's
    // path, which shows the disk that needs room.
    if (written.Kind == Result::Fault::DiskFull)
      return PrintFailure{PrintProblem::PageDiskFull, printer.Name, QDir::toNativeSeparators(file)};
    if (!written) return PrintFailure{PrintProblem::PageNotWritten, printer.Name, written.Error};
  }
  // The writer's scope has closed by now, so the spooler is given a file that is committed and no
  // longer held open here.
  const SubmittedJob submitted = RunWhileResponsive([&] {
    return SubmitPdfJob(printer.Name, file, hooks.JobTitle, kPrintJobTimeoutMs);
  });
  // A nonzero number means that the spooler took the job. From here on, a failure is about the job
  // in the queue, no longer about the hand-over.
  if (submitted.JobId != 0) {
    const FollowedJob followed =
        RunWhileResponsive([&] { return FollowJob(printer.Name, submitted.JobId, kFollowJobMs); });
    switch (followed.End) {
      case FollowedJob::Outcome::PrinterStopped:
        return PrintFailure{PrintProblem::JobHeld, printer.Name, followed.Detail};
      case FollowedJob::Outcome::Ended:
        return PrintFailure{PrintProblem::JobEnded, printer.Name, followed.Detail};
      // Waiting and Unknown count as success too: the job is with the spooler and nothing says
      // that it failed. A job still queued after 5000 ms therefore ends as PrintOutcome::Printed.
      case FollowedJob::Outcome::Printed:
      case FollowedJob::Outcome::Waiting:
      case FollowedJob::Outcome::Unknown:
        break;
    }
    return std::nullopt;
  }
  // A silent server has its own message; otherwise the spooler's reason for refusing goes along as
  // the detail.
  if (submitted.TimedOut) return PrintFailure{PrintProblem::ServerNotAnswering, printer.Name, {}};
  return PrintFailure{PrintProblem::PrinterError, printer.Name, submitted.Error};
}

// The file name for the PDF, asked until the user gives one that may be written
// (empty: cancelled). A name that gains its suffix here and names an existing file
// is written only when the user agrees.
QString AskPdfName(const QPointer<QWidget>& parent, const PrintHooks& hooks, const QString& title,
                   const QString& suggested) {
  // Tells a window that has gone during a question from a call that had no parent to begin with;
  // only the first ends the asking.
  const bool owned = !parent.isNull();
  QString start = suggested;
  for (;;) {
    const QString chosen = hooks.AskFileName ? hooks.AskFileName(parent, start)
                                             : AskWithSaveDialog(parent, title, start);
    if (chosen.isEmpty() || (owned && parent.isNull())) return {};
    const QString fileName = WithPdfSuffix(chosen);
    // An unchanged name goes back at once, as the file dialog has already asked about overwriting
    // it. If "tiles" became "tiles.pdf" and that file exists, the user has not been asked about it
    // yet.
    if (fileName == chosen || !QFileInfo::exists(fileName)) return fileName;
    const bool replace = hooks.ConfirmReplace ? hooks.ConfirmReplace(parent, fileName)
                                              : AskWithReplaceBox(parent, title, fileName);
    if (replace) return fileName;
    // After a No, the next question starts from the full name, so the user sees which file was in
    // the way.
    start = fileName;
  }
}

// Tells the user, and offers the same page as a PDF file until it is written or declined.
PrintOutcome OfferPdf(const PrintJob& job, QWidget* parent, const PrintHooks& hooks,
                      PrintFailure failure) {
  // Each question runs an event loop; a window that goes meanwhile ends the offer.
  const QPointer<QWidget> owner(parent);
  // Has to be asked after every question, before the answer is used; with a null parent it stays
  // false and the offer goes on.
  const auto ownerGone = [&] { return parent != nullptr && owner.isNull(); };
  QString fileName = QDir::home().filePath(job.SuggestedPdfName);
  for (;;) {
    const QString message = PrintProblemMessage(failure.Problem, failure.Name, failure.Detail);
    const PrintChoice choice = hooks.AskWhatToDo
                                   ? hooks.AskWhatToDo(owner, failure.Problem, message)
                                   : AskWithMessageBox(owner, failure.Problem, message);
    if (choice != PrintChoice::SaveAsPdf || ownerGone()) return PrintOutcome::Cancelled;
    const QString title = job.SaveDialogTitle.isEmpty()
                              ? QCoreApplication::translate("Printing", "Save Pattern as PDF")
                              : job.SaveDialogTitle;
    const QString chosen = AskPdfName(owner, hooks, title, fileName);
    if (chosen.isEmpty() || ownerGone()) return PrintOutcome::Cancelled;
    // Kept for the next round, so that after a failed save the dialog opens with the user's own
    // name and folder instead of the first suggestion.
    fileName = chosen;
    Result written;
    {
      // The inner scope gives the normal cursor back before the next round shows its message box.
      WaitCursor wait;
      written = job.SavePdf(fileName);
    }
    if (written) return PrintOutcome::SavedAsPdf;
    // The next message is about the file, not the printer. For example, PrinterStopped, a save to
    // a full disk and a save elsewhere show two messages and end as SavedAsPdf.
    failure = {PrintProblem::PdfError, QDir::toNativeSeparators(fileName), written.Error};
  }
}

// The callbacks hold `state` and `stretch` by reference, which works because printing and the
// whole offer finish before this returns. The caller's state must stay alive until then, through
// all the dialogs.
PrintOutcome PrintPage(const ElementState& state, bool stretch, QWidget* parent, const PrintHooks& hooks,
                       bool yieldAfterCursor) {
  PrintJob job;
  job.Render = [&](QPrinter& printer) { return RenderPatternPage(state, stretch, printer); };
  job.WritePdf = [&](QIODevice& out, const QPageLayout& page, const QString& title) {
    return WritePdfPage(state, stretch, out, page, title);
  };
  job.SavePdf = [&](const QString& fileName) { return SavePatternPdf(state, stretch, fileName); };
  // SaveDialogTitle is left empty, so OfferPdf uses the pattern's title.
  job.SuggestedPdfName = QStringLiteral("Vantrel pattern.pdf");
  return PrintOnDefaultPrinter(job, parent, hooks, yieldAfterCursor);
}

}  // namespace

PrintOutcome PrintOnDefaultPrinter(const PrintJob& job, QWidget* parent, const PrintHooks& hooks,
                                   bool yieldAfterCursor) {
  std::optional<PrintFailure> failure;
  {
    // The scope ends before OfferPdf runs, so its questions appear without the hourglass.
    WaitCursor wait;
    if (yieldAfterCursor) QCoreApplication::processEvents();
    failure = hooks.OpenPrinter ? PrintOnGivenPrinter(job, hooks) : SpoolToDefaultPrinter(job, hooks);
  }
  if (!failure) return PrintOutcome::Printed;
  return OfferPdf(job, parent, hooks, *failure);
}




bool RenderPatternPage(const ElementState& state, bool stretch, QPrinter& printer) {
  // The painter's origin is the printable area's top-left corner.
  const QRectF area = printer.pageRect(QPrinter::DevicePixel);
  // Size and resolution are in the same device pixels: a printable area of 8 by 10 inches at 600
  // dpi gives 4800, 6000, 600, 600. The area's offset on the paper is left out, since the painter
  // already starts there.
  const PageArea page{area.width(), area.height(), static_cast<double>(printer.resolution()),
                      static_cast<double>(printer.resolution())};
  return RenderPatternPage(state, stretch, printer, page);
}

namespace {

// Brings its own leading space, because the messages put its place right after a full stop: empty
// words leave no double space, and "Paper jam" gives " (The spooler says: Paper jam)".
QString SpoolerSays(const QString& detail) {
  if (detail.isEmpty()) return {};
  return QLatin1Char(' ') + QCoreApplication::translate("Printing", "(The spooler says: %1)").arg(detail);
}

}  // namespace

// What `detail` holds depends on the problem, and several messages ignore it. The switch has no
// default; PdfError leaves it for the text at the end.
QString PrintProblemMessage(PrintProblem problem, const QString& name, const QString& detail) {
  const auto tr = [](const char* text) { return QCoreApplication::translate("Printing", text); };
  const QString saveOrSetUp =
      tr("Check the printer in the system's printer settings, or save the pattern as a PDF file.");
  switch (problem) {
    case PrintProblem::NoPrinter:
      return tr("No printer is set up. Set up a printer in the system's printer settings, or save "
                "the pattern as a PDF file.");
    case PrintProblem::NoDefaultPrinter:
      return tr("No printer is chosen as the default printer. Choose one in the system's printer "
                "settings, or save the pattern as a PDF file.");
    case PrintProblem::PrinterNotFound:
      return tr("The default printer \"%1\" was not found. Choose another default printer in the "
                "system's printer settings, or save the pattern as a PDF file.")
          .arg(name);
    case PrintProblem::ServerNotAnswering:
      return tr("The print server does not answer, and the pattern was not printed. Check that "
                "the printing service is running, or save the pattern as a PDF file.");
    case PrintProblem::PrinterError: {
      // A printer may come without a name, and empty quotation marks would look broken.
      const QString printer =
          name.isEmpty() ? tr("The printer") : tr("The printer \"%1\"").arg(name);
      // The full stop is added only where the spooler's words lack one, since another sentence
      // follows. The arguments go in with one arg() call, so a "%2" inside a printer's name or the
      // spooler's words is not taken for a place to fill.
      if (!detail.isEmpty())
        return tr("%1 reported an error, and the pattern was not printed: %2 %3")
            .arg(printer, detail.endsWith(QLatin1Char('.')) ? detail : detail + QLatin1Char('.'),
                 saveOrSetUp);
      return tr("%1 reported an error, and the pattern was not printed. %2").arg(printer, saveOrSetUp);
    }
    case PrintProblem::PrinterStopped:
      return tr("The printer \"%1\" is stopped, so the pattern was not sent: a job would wait in its queue "
                "until the printer is started again.%2 Start the printer in the system's printer settings, "
                "or save the pattern as a PDF file.")
          .arg(name, SpoolerSays(detail));
    case PrintProblem::JobHeld:
      return tr("The printer \"%1\" has stopped, and the pattern waits in its queue until the printer is "
                "started again.%2 Start the printer in the system's printer settings, or save the pattern "
                "as a PDF file.")
          .arg(name, SpoolerSays(detail));
    case PrintProblem::JobEnded:
      return tr("The printer \"%1\" ended the job before it was printed, and the pattern was not "
                "printed.%2 %3")
          .arg(name, SpoolerSays(detail), saveOrSetUp);
    // Here the detail is the path of the page file, which goes into the sentence as it is.
    case PrintProblem::PageDiskFull:
      return tr("The page for the printer \"%1\" could not be written to %2: the disk is full, and the pattern "
                "was not printed. Make room on that disk, or save the pattern as a PDF file.")
          .arg(name, detail);
    case PrintProblem::PageNotWritten:
      return tr("The page for the printer \"%1\" could not be written, and the pattern was not printed: %2 "
                "Save the pattern as a PDF file instead.")
          .arg(name, detail.endsWith(QLatin1Char('.')) ? detail : detail + QLatin1Char('.'));
    case PrintProblem::PdfError:
      break;
  }
  // In this case `name` is the file's path, not a printer.
  const QString pdfError = tr("The PDF file \"%1\" could not be written. Save it under another name or in another "
                              "folder.")
                               .arg(name);
  // Why it failed, when the writer could tell (a full disk, a missing folder).
  return detail.isEmpty() ? pdfError : QStringLiteral("%1\n\n%2").arg(pdfError, detail);
}

PrintOutcome PrintSquareTiling(const ElementState& state, bool stretch, QWidget* parent,
                               const PrintHooks& hooks) {
  // The square grid gives the event loop its one turn right after the hourglass.
  return PrintPage(state, stretch, parent, hooks, true);
}

// Asks for no extra turn of the event loop; on the spooler route RunWhileResponsive runs one
// anyway during the look-up.
PrintOutcome PrintHexTiling(const ElementState& state, bool stretch, QWidget* parent,
                            const PrintHooks& hooks) {
  return PrintPage(state, stretch, parent, hooks, false);
}

PrintOutcome PrintPentagon(const ElementState& state, bool stretch, QWidget* parent,
                           const PrintHooks& hooks) {
  return PrintPage(state, stretch, parent, hooks, false);
}

// The square grid breaks out to the last return, which thus also serves a family value that no
// case names.
PrintOutcome PrintPattern(const ElementState& state, bool stretch, QWidget* parent,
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
