#pragma once
// Printing the pattern: one page on the system's default printer with its current
// settings, drawn as vector lines by the same tiling code as the display. When
// there is no printer or the printer fails, the user is told and may save the
// same page as a PDF file instead.

#include <QString>
#include <functional>
#include <memory>

#include "editor/element_state.h"
#include "surface.h"

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace vantrel {

/** What kept the page from reaching its destination. */
enum class PrintProblem { NoPrinter, PrinterError, PdfError };
/** The user's answer to a print problem. */
enum class PrintChoice { SaveAsPdf, Cancel };
/** How a print command ended. */
enum class PrintOutcome { Printed, SavedAsPdf, Cancelled };

/**
 * The points where printing meets the system and the user. An empty hook takes
 * the real thing: the default printer, a message box, the save dialog.
 */
struct PrintHooks {
  /** The default printer ready for one document, or null when there is none. */
  std::function<std::unique_ptr<QPrinter>()> OpenPrinter;
  /** Tells the user what happened (`message`) and asks what to do. */
  std::function<PrintChoice(QWidget* parent, PrintProblem problem, const QString& message)>
      AskWhatToDo;
  /** Asks for the PDF file's name, starting from `suggested`; empty means cancel. */
  std::function<QString(QWidget* parent, const QString& suggested)> AskFileName;
  /** The job's title in the printer queue. */
  QString JobTitle = QStringLiteral("Vantrel");
};

/**
 * Draws the printed page on a surface whose size is read in twips: the background
 * box when BackColor is not white and ColorPrint is on, then the fills of every
 * placed cell, in their own colours or in black.
 */
void DrawPrintPage(ElementState& state, Surface& page, bool stretch);

/** Draws the page on a paged device (printer or PDF) and ends the document; false on failure. */
bool RenderPatternPage(ElementState& state, bool stretch, QPagedPaintDevice& device);

/** Writes the page as a one-page A4 PDF file; false when the file cannot be written. */
bool SavePatternPdf(ElementState& state, bool stretch, const QString& fileName);

/** The text that tells the user what happened and what to do. */
QString PrintProblemMessage(PrintProblem problem, const QString& name);

/** The three print routines, one per tiling family. */
PrintOutcome PrintSquareTiling(ElementState& state, bool stretch, QWidget* parent,
                               const PrintHooks& hooks = {});
PrintOutcome PrintHexTiling(ElementState& state, bool stretch, QWidget* parent,
                            const PrintHooks& hooks = {});
PrintOutcome PrintPentagon(ElementState& state, bool stretch, QWidget* parent,
                           const PrintHooks& hooks = {});

/** File > "&Print": the routine of the element type's family. */
PrintOutcome PrintPattern(ElementState& state, bool stretch, QWidget* parent,
                          const PrintHooks& hooks = {});

}  // namespace vantrel
