/*
 * Turns one pattern state into one drawn page. SavePatternPdf opens the file, WritePdfPage sets up
 * a PDF writer on it, RenderPatternPage wraps that device in a painter and a surface, and
 * DrawPrintPage draws through the surface alone. Success or failure travels back the same way: the
 * file is committed after the document has ended well and cancelled otherwise.
 */
#include "render/print_page.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "io/safe_write.h"
#include "model/pattern/tiling.h"
#include "render/painter_surface.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::PrintPage", text); }

}  // namespace

void DrawPrintPage(const ElementState& state, Surface& page, bool stretch) {
  // Any ColorPrint value other than kFalse counts as on.
  DrawPrintPage(state, page, stretch, state.ColorPrint != kFalse ? ColorMode::Recorded : ColorMode::Black);
}

void DrawPrintPage(const ElementState& state, Surface& page, bool stretch, ColorMode mode) {
  // Set first, because the box below takes its size from ScaleWidth and ScaleHeight, which follow
  // the scale in force.
  page.SetScaleModeTwips();
  // White paper needs no box, and a black print leaves the paper bare.
  if (mode == ColorMode::Recorded && state.BackColor != kWhite)
    page.FilledBox(0.0f, 0.0f, page.ScaleWidth(), page.ScaleHeight(), state.BackColor);
  DrawPattern(state, page, stretch, mode);
}

bool RenderPatternPage(const ElementState& state, bool stretch, QPagedPaintDevice& device,
                       std::optional<PageArea> area) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // A printer's painter starts at its printable area's top-left corner and gives that area.
  double width = device.width();
  double height = device.height();
  double dpiX = device.logicalDpiX();
  double dpiY = device.logicalDpiY();
  if (area) {
    width = area->Width;
    height = area->Height;
    dpiX = area->DpiX;
    dpiY = area->DpiY;
  }
  DocumentSurface page(painter, width, height, dpiX, dpiY);
  DrawPrintPage(state, page, stretch);
  return page.EndDoc();
}

bool WritePdfPage(const ElementState& state, bool stretch, QIODevice& out, const QPageLayout& layout,
                  const QString& title) {
  QPdfWriter writer(&out);
  // Layout and resolution go in before the painter begins, since RenderPatternPage takes page size
  // and dpi from the device. At 1200 dpi a margin of 10 points, 72 to the inch, is about 167 dots.
  writer.setPageLayout(layout);
  writer.setResolution(1200);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("Vantrel"));
  return RenderPatternPage(state, stretch, writer);
}

Result SavePatternPdf(const ElementState& state, bool stretch, const QString& fileName) {
  SafeWrite file(fileName);
  if (Result opened = file.Open(); !opened) return opened;
  // A4 upright with the margins a PDF printer of the toolkit gives by default.
  const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Point);
  if (!WritePdfPage(state, stretch, file, a4, QFileInfo(fileName).completeBaseName())) {
    // Read before Cancel, so that it is the fault the writing left. If there is none, the drawing
    // itself failed and gets its own message.
    const Result fault = file.Fault();
    file.Cancel();
    return fault.Ok() ? Result::Failed(Result::Fault::CannotWrite, file.Named(Tr("the page could not be drawn")))
                      : fault;
  }
  return file.Commit();
}

}  // namespace vantrel
