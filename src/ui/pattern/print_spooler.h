#pragma once
// The print spooler, asked directly: which printer is the default one and what
// page it prints on by default, and the handing over of a finished PDF page as
// a job, confirmed by the spooler. Every call waits at most the time it is
// given, so that a print server that has stopped answering cannot hold the
// program; the calls block, and belong on a thread other than the window's.

#include <QPageLayout>
#include <QString>

namespace vantrel {

/** What the look-up of the default printer found. */
enum class SpoolerStatus {
  Ready,           // Name and Page are the default printer's
  NoPrinter,       // no print server runs, or it has no printer at all
  NoDefault,       // printers exist, but none is the default
  DefaultMissing,  // the default printer (Name) is not among the printers
  NotAnswering,    // the print server did not answer in time
};

/** The default printer: its name and its own default page (size, orientation, printable area). */
struct DefaultPrinter {
  SpoolerStatus Status = SpoolerStatus::NoPrinter;
  QString Name;
  QPageLayout Page;
  /** The queue is stopped: a job handed to it waits there until it is started again. */
  bool Stopped = false;
  /** The spooler's words on the printer's state, if any. */
  QString StateMessage;
};

/** Asks the print server for the default printer and its default page, waiting at most `timeoutMs`. */
DefaultPrinter LookUpDefaultPrinter(int timeoutMs);

/** How the hand-over of a job ended. */
struct SubmittedJob {
  int JobId = 0;          // the spooler's number for the job; 0 when it was not accepted
  bool TimedOut = false;  // the server stopped answering
  QString Error;          // the spooler's reason when it refused the job
};

/** Hands a PDF file to the printer as one job, waiting at most `timeoutMs`. */
SubmittedJob SubmitPdfJob(const QString& printer, const QString& pdfFile, const QString& title,
                          int timeoutMs);

/** Where a job handed over stood when it was last looked at. */
struct FollowedJob {
  enum class Outcome {
    Printed,         // completed
    Waiting,         // still queued or printing on a working printer when the time was up
    PrinterStopped,  // waiting on a printer that has stopped
    Ended,           // stopped, cancelled or aborted before it was printed
    Unknown,         // the server no longer answered about it
  };
  Outcome End = Outcome::Unknown;
  /** The spooler's words on the job or the printer, if any. */
  QString Detail;
};

/**
 * Looks at job `jobId` on `printer` every few tenths of a second for at most `followMs`,
 * until it is printed or has ended otherwise; blocks, and belongs on a worker thread.
 */
FollowedJob FollowJob(const QString& printer, int jobId, int followMs);

}  // namespace vantrel
