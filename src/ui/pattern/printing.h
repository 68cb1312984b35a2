#pragma once
// Printing the pattern: one page on the system's default printer with its current
// settings (its own paper, orientation and printable area), drawn as vector lines
// by the same tiling code as the display and handed to the spooler, which must
// accept the job. When there is no printer, the server does not answer or the
// printer fails or refuses the job, the user is told what happened and may save
// the same page as a PDF file instead.

#include <QString>
#include <functional>
#include <memory>

#include "model/editor/element_state.h"
#include "model/surface.h"
#include "render/print_page.h"

class QIODevice;
class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace vantrel {

/** What kept the page from reaching its destination. */
enum class PrintProblem {
  NoPrinter,         // no printer is set up
  PrinterError,      // the printer failed or refused the job
  PdfError,          // the PDF file could not be written
  NoDefaultPrinter,  // printers exist, but none is the default
  PrinterNotFound,   // the default printer does not exist
  ServerNotAnswering,
  PrinterStopped,    // the queue is stopped, so the page was not sent
  JobHeld,           // the page was sent, and waits on a printer that has stopped
  JobEnded,          // the printer stopped, cancelled or aborted the job
  PageDiskFull,      // no room for the page the spooler takes; the detail is its file
  PageNotWritten,    // the page the spooler takes could not be written; the detail says why
};
/** The user's answer to a print problem. */
enum class PrintChoice { SaveAsPdf, Cancel };
/** How a print command ended. */
enum class PrintOutcome { Printed, SavedAsPdf, Cancelled };

/**
 * The points where printing meets the system and the user. An empty hook takes
 * the real thing: the default printer, a message box, the save dialog.
 */
struct PrintHooks {
  /**
   * A printer ready for one document, or null for "no printer", in place of the
   * default printer; empty: the default printer, through the spooler.
   */
  std::function<std::unique_ptr<QPrinter>()> OpenPrinter;
  /** Tells the user what happened (`message`) and asks what to do. */
  std::function<PrintChoice(QWidget* parent, PrintProblem problem, const QString& message)>
      AskWhatToDo;
  /** Asks for the PDF file's name, starting from `suggested`; empty means cancel. */
  std::function<QString(QWidget* parent, const QString& suggested)> AskFileName;
  /**
   * Asks whether an existing file may be replaced; asked when the name gained its
   * ".pdf" after the file dialog, which could not ask about that name itself.
   */
  std::function<bool(QWidget* parent, const QString& fileName)> ConfirmReplace;
  /** The job's title in the printer queue. */
  QString JobTitle = QStringLiteral("Vantrel");
};

/**
 * A document to print: how it draws on a printer that the hooks give, how it is
 * written as the PDF that goes to the spooler (`page` is the default printer's own
 * page), and how it is saved as a PDF file when the user takes that offer.
 */
struct PrintJob {
  std::function<bool(QPrinter& printer)> Render;
  std::function<bool(QIODevice& out, const QPageLayout& page, const QString& title)> WritePdf;
  /** Saves the PDF file; a failure's message names the file and says why. */
  std::function<Result(const QString& fileName)> SavePdf;
  /** The PDF file's name in the home folder that the offer suggests. */
  QString SuggestedPdfName;
  /** The title of the offer's save dialog; empty: the pattern's. */
  QString SaveDialogTitle;
};

/**
 * Prints the job on the default printer through the spooler (or on the hooks'
 * printer), with the wait cursor; on any failure the user is told and offered the
 * PDF file. `yieldAfterCursor` lets the cursor show before the work starts.
 */
PrintOutcome PrintOnDefaultPrinter(const PrintJob& job, QWidget* parent, const PrintHooks& hooks,
                                   bool yieldAfterCursor = false);

/** Draws the page on the printer's printable area and ends the document; false on failure. */
bool RenderPatternPage(const ElementState& state, bool stretch, QPrinter& printer);

/** How long the look-up of the default printer may take before the server counts as silent. */
inline constexpr int kPrinterLookupTimeoutMs = 3000;
/** How long handing the page to the spooler may take. */
inline constexpr int kPrintJobTimeoutMs = 30000;
/** How long a job handed over is followed, to tell the user should the printer stop or abort it. */
inline constexpr int kFollowJobMs = 5000;

/**
 * The text that tells the user what happened and what to do; `name` is the printer
 * or the file, `detail` the spooler's own words, if any.
 */
QString PrintProblemMessage(PrintProblem problem, const QString& name, const QString& detail = {});

/** The three print routines, one per tiling family. */
PrintOutcome PrintSquareTiling(const ElementState& state, bool stretch, QWidget* parent,
                               const PrintHooks& hooks = {});
PrintOutcome PrintHexTiling(const ElementState& state, bool stretch, QWidget* parent,
                            const PrintHooks& hooks = {});
PrintOutcome PrintPentagon(const ElementState& state, bool stretch, QWidget* parent,
                           const PrintHooks& hooks = {});

/** File > "&Print": the routine of the element type's family. */
PrintOutcome PrintPattern(const ElementState& state, bool stretch, QWidget* parent,
                          const PrintHooks& hooks = {});

}  // namespace vantrel
