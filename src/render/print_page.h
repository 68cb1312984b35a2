#pragma once
// The printed page's drawing: the pattern on one page of a printer or a PDF, drawn
// as vector lines by the same tiling code as the display.

#include <QString>
#include <optional>

#include "io/result.h"
#include "model/editor/element_state.h"
#include "model/surface.h"

class QIODevice;
class QPageLayout;
class QPagedPaintDevice;

namespace vantrel {

/** The part of a page the painter may draw on, in device pixels, and its resolution. */
struct PageArea {
  double Width = 0.0;
  double Height = 0.0;
  double DpiX = 0.0;
  double DpiY = 0.0;
};

/**
 * Draws the printed page on a surface whose size is read in twips: the background
 * box when BackColor is not white and ColorPrint is on, then the fills of every
 * placed cell, in their own colours or in black.
 */
void DrawPrintPage(const ElementState& state, Surface& page, bool stretch);
/** The same page in the colours `mode` gives, whatever ColorPrint says. */
void DrawPrintPage(const ElementState& state, Surface& page, bool stretch, ColorMode mode);

/**
 * Draws the page on a paged device and ends the document; false on failure. The
 * page fills `area` when given (a printer's printable area), else the whole device.
 */
bool RenderPatternPage(const ElementState& state, bool stretch, QPagedPaintDevice& device,
                       std::optional<PageArea> area = std::nullopt);

/** The page as a PDF on `out`: layout, a resolution of 1200 dpi and the title as given. */
bool WritePdfPage(const ElementState& state, bool stretch, QIODevice& out, const QPageLayout& layout,
                  const QString& title);

/**
 * Writes the page as a one-page A4 PDF file; false when the file cannot be written.
 * The page goes to a temporary file that replaces the file only when complete.
 */
Result SavePatternPdf(const ElementState& state, bool stretch, const QString& fileName);

}  // namespace vantrel
