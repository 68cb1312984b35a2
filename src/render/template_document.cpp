#include "render/template_document.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "model/stitching/colour_word.h"
#include "model/stitching/label_placement.h"
#include "model/stitching/sheet_key.h"
#include "render/painter_surface.h"
#include "render/svg_document.h"
#include "render/svg_surface.h"
#include "io/colour_text.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::TemplateDocument", text); }

constexpr int kPdfResolution = 1200;
// Line heights of the instruction pages, in mm.
constexpr double kTitleHeightMm = 10.0;
constexpr double kHeadingHeightMm = 7.0;
constexpr double kLineHeightMm = 4.2;
constexpr double kCountColumnMm = 14.0;
constexpr double kMonoCharWidthMm = 1.7;  // 8 pt monospace, with room to spare
// The hole marks, in mm.
constexpr double kHoleRingMm = 0.9;
constexpr double kHoleDotMm = 0.25;
// A hole whose number is in the key: a square whose corners stay inside the ring.
constexpr double kKeyMarkHalfSideMm = 0.68;
constexpr double kStartRingMm = 1.8;
// The hole numbers' type: plain, every tenth in bold, and the smallest share of
// that size a crowded number may shrink to and stay legible.
constexpr double kNumberPoints = 4.5;
constexpr double kStrongNumberPoints = 5.5;
constexpr double kSmallestNumberScale = 0.7;
constexpr double kStartRingStepMm = 0.5;
constexpr std::size_t kMostStartRings = 3;
constexpr double kScaleBarMm = 50.0;
constexpr double kScaleBarHeightMm = 1.5;

QSizeF PaperOf(TemplatePaper paper, const QSizeF& custom) {
  switch (paper) {
    case TemplatePaper::A4: return {210.0, 297.0};
    case TemplatePaper::A3: return {297.0, 420.0};
    case TemplatePaper::Letter: return {215.9, 279.4};
    case TemplatePaper::Legal: return {215.9, 355.6};
    case TemplatePaper::Custom: break;
  }
  return {std::clamp(custom.width(), 50.0, 2000.0), std::clamp(custom.height(), 50.0, 2000.0)};
}

int StitchesPerLine(const StitchTemplate& t, const TemplateSettings& settings) {
  const int digits = static_cast<int>(QString::number(std::max<std::size_t>(t.Holes.size(), 1)).size());
  const double window = PaperSizeMm(settings).width() - 2.0 * settings.MarginMm - kCountColumnMm;
  const int n = static_cast<int>(window / ((2 * digits + 5) * kMonoCharWidthMm));
  return std::clamp(n, 1, 10);
}

double HeightOf(InstructionLine::Kind kind) {
  switch (kind) {
    case InstructionLine::Kind::Title: return kTitleHeightMm;
    case InstructionLine::Kind::Heading: return kHeadingHeightMm;
    default: return kLineHeightMm;
  }
}

/** Instruction lines cut into pages of the window's height. */
std::vector<std::vector<InstructionLine>> Paginate(std::vector<InstructionLine> lines,
                                                   const TemplateSettings& settings) {
  const double window = PaperSizeMm(settings).height() - 2.0 * settings.MarginMm - kSheetHeaderMm -
                        kSheetFooterMm;
  std::vector<std::vector<InstructionLine>> pages;
  double used = 0.0;
  for (InstructionLine& line : lines) {
    const double h = HeightOf(line.LineKind);
    // A heading never ends a page.
    const bool heading = line.LineKind != InstructionLine::Kind::Stitches &&
                         line.LineKind != InstructionLine::Kind::Text;
    if (pages.empty() || used + h + (heading ? kLineHeightMm : 0.0) > window) {
      pages.emplace_back();
      used = 0.0;
    }
    pages.back().push_back(std::move(line));
    used += h;
  }
  return pages;
}

/** Millimetres on the paper to device units. */
struct PageScale {
  double PerMm;
  /** Steps per device unit that positions snap to: a grid of 1/1200 in or finer on any device. */
  double Grid = 1.0;
  QPointF At(double x, double y) const { return {x * PerMm, y * PerMm}; }
  double Of(double mm) const { return mm * PerMm; }
  QRectF Rect(double x, double y, double w, double h) const { return {x * PerMm, y * PerMm, w * PerMm, h * PerMm}; }
  /**
   * A device position on the grid. At 1200 dpi that is a whole device unit, which
   * the PDF writes as a short integer instead of a number with seven decimals;
   * the largest pages hold millions of positions, so this halves what the PDF
   * writer has to compress. A unit is 0.021 mm: far below what a printer shows.
   */
  double Snap(double v) const { return std::round(v * Grid) / Grid; }
  QPointF Snap(QPointF q) const { return {Snap(q.x()), Snap(q.y())}; }
  /** A point of the paper in mm, on the grid. */
  QPointF Device(QPointF mm) const { return Snap(mm * PerMm); }
};

QFont SheetFont(double points, bool bold = false, bool mono = false) {
  QFont f(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("Liberation Sans"));
  if (mono) f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

QPen PenMm(const PageScale& s, const QColor& c, double widthMm, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(c, s.Of(widthMm), style, Qt::RoundCap, Qt::RoundJoin);
  return pen;
}

/**
 * Gathers runs of digits and simple punctuation in one font and colour into a
 * single glyph run, drawn by Flush. The glyphs and their advances are looked up
 * once, so the hundreds of thousands of hole and stitch numbers of a large
 * template skip text shaping, and a page's numbers go out as one text object
 * instead of one each (each costs its own colour, font and text matrix in the
 * PDF). Glyphs stand on the page's grid. Text with any other character is
 * drawn at once through QPainter::drawText.
 */
class NumberWriter {
 public:
  NumberWriter(const QFont& font, const QColor& colour, const PageScale& scale, QPaintDevice* device)
      : font_(font), colour_(colour), scale_(scale) {
    QFont sized = font;
    // The raw font in the device's pixels, so that the glyph run needs no scaling.
    sized.setPixelSize(qMax(1, qRound(font.pointSizeF() * device->logicalDpiY() / 72.0)));
    raw_ = QRawFont::fromFont(sized);
    if (!raw_.isValid()) return;
    const QString chars = QStringLiteral("0123456789 -,.");
    const QList<quint32> glyphs = raw_.glyphIndexesForString(chars);
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    if (glyphs.size() != chars.size() || advances.size() != chars.size()) return;
    for (qsizetype i = 0; i < chars.size(); ++i) {
      if (glyphs[i] == 0) return;
      // The advance on the grid too: a run of digits steps evenly, and the PDF's
      // steps repeat, which its compression takes in long matches.
      table_[chars[i].unicode()] = {glyphs[i], scale_.Snap(advances[i].x())};
    }
    valid_ = true;
  }

  /** Adds `text` with its baseline starting at `baseline` (device units). */
  void Add(QPainter& p, QPointF baseline, QStringView text) {
    const qsizetype mark = glyphs_.size();
    double x = baseline.x();
    const double y = scale_.Snap(baseline.y());
    for (const QChar ch : text) {
      const Glyph* g = valid_ && ch.unicode() < kTableSize ? &table_[ch.unicode()] : nullptr;
      if (g == nullptr || g->Index == 0) {
        glyphs_.resize(mark);
        positions_.resize(mark);
        p.setPen(colour_);
        p.setFont(font_);
        p.drawText(baseline, text.toString());
        return;
      }
      // A space is only an advance: the PDF gets no glyph for it.
      if (ch != QLatin1Char(' ')) {
        glyphs_.push_back(g->Index);
        positions_.push_back(QPointF(scale_.Snap(x), y));
      }
      x += g->Advance;
    }
  }

  /** Draws what was added since the last flush. */
  void Flush(QPainter& p) {
    if (glyphs_.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    p.setPen(colour_);
    p.drawGlyphRun(QPointF(0, 0), run);
    glyphs_.clear();
    positions_.clear();
  }

 private:
  static constexpr char16_t kTableSize = 128;
  struct Glyph {
    quint32 Index = 0;
    double Advance = 0.0;
  };
  QFont font_;
  QColor colour_;
  PageScale scale_;
  QRawFont raw_;
  Glyph table_[kTableSize];
  bool valid_ = false;
  QList<quint32> glyphs_;
  QList<QPointF> positions_;
};

/**
 * Shaped text gathered into glyph runs, one per font, drawn by Flush in one
 * colour: the instruction pages' thread lines and headings go out as a few text
 * objects per page, their glyphs on the page's grid.
 */
class TextWriter {
 public:
  TextWriter(const QColor& colour, const PageScale& scale, QPaintDevice* device)
      : colour_(colour), scale_(scale), device_(device) {}

  /** Adds `text` in `font` with its baseline starting at `baseline` (device units). */
  void Add(const QFont& font, QPointF baseline, const QString& text) {
    QTextLayout layout(text, font, device_);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e6);
    layout.endLayout();
    if (!line.isValid()) return;
    // The runs' positions are relative to the line's top left, the baseline at its ascent.
    const QPointF origin(baseline.x(), baseline.y() - line.ascent());
    for (const QGlyphRun& run : layout.glyphRuns()) {
      Batch& batch = BatchFor(run.rawFont());
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> positions = run.positions();
      const qsizetype n = std::min(glyphs.size(), positions.size());
      for (qsizetype i = 0; i < n; ++i) {
        batch.Glyphs.push_back(glyphs[i]);
        batch.Positions.push_back(scale_.Snap(origin + positions[i]));
      }
    }
  }

  /** Draws what was added since the last flush. */
  void Flush(QPainter& p) {
    p.setPen(colour_);
    for (Batch& batch : batches_) {
      if (batch.Glyphs.isEmpty()) continue;
      QGlyphRun run;
      run.setRawFont(batch.Font);
      run.setGlyphIndexes(batch.Glyphs);
      run.setPositions(batch.Positions);
      p.drawGlyphRun(QPointF(0, 0), run);
      batch.Glyphs.clear();
      batch.Positions.clear();
    }
  }

 private:
  struct Batch {
    QRawFont Font;
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
  };
  Batch& BatchFor(const QRawFont& font) {
    for (Batch& batch : batches_)
      if (batch.Font == font) return batch;
    batches_.push_back({font, {}, {}});
    return batches_.back();
  }
  QColor colour_;
  PageScale scale_;
  QPaintDevice* device_;
  std::vector<Batch> batches_;
};

void DrawHeaderAndFooter(QPainter& p, const PageScale& s, const SheetLayout& layout,
                         const QString& label, int page, int pages) {
  const double left = layout.MarginMm;
  const double right = layout.PaperWidthMm - layout.MarginMm;
  p.setPen(Qt::black);
  p.setFont(SheetFont(9.0, true));
  p.drawText(s.Rect(left, layout.MarginMm, right - left, kSheetHeaderMm - 2.0),
             Qt::AlignLeft | Qt::AlignVCenter, label);
  p.setFont(SheetFont(8.0));
  p.drawText(s.Rect(left, layout.MarginMm, right - left, kSheetHeaderMm - 2.0),
             Qt::AlignRight | Qt::AlignVCenter,
             Tr("Vantrel stitching template, page %1 of %2").arg(page).arg(pages));
  // The scale bar: 50 mm with a tick every 10 mm, to check that the printer kept 100 %.
  const double barTop = layout.PaperHeightMm - layout.MarginMm - kSheetFooterMm + 4.0;
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRect(s.Rect(left, barTop, kScaleBarMm, kScaleBarHeightMm));
  p.setPen(PenMm(s, Qt::black, 0.2));
  for (int k = 0; k <= 5; ++k)
    p.drawLine(s.At(left + 10.0 * k, barTop + kScaleBarHeightMm), s.At(left + 10.0 * k, barTop + 3.5));
  p.setFont(SheetFont(7.5));
  p.drawText(s.Rect(left + kScaleBarMm + 4.0, barTop - 2.0, right - left - kScaleBarMm - 4.0, 6.0),
             Qt::AlignLeft | Qt::AlignVCenter,
             Tr("50 mm (1.97 in): measure this bar; it must be 50 mm long, printed at 100 %"));
}

/** The spacing warning in red under the scale bar's caption. */
void DrawWarning(QPainter& p, const PageScale& s, const SheetLayout& layout, const QString& warning) {
  const double left = layout.MarginMm + kScaleBarMm + 4.0;
  const double top = layout.PaperHeightMm - layout.MarginMm - kSheetFooterMm + 7.0;
  p.setPen(QColor(176, 0, 0));
  p.setFont(SheetFont(7.0, true));
  p.drawText(s.Rect(left, top, layout.PaperWidthMm - layout.MarginMm - left, kSheetFooterMm - 7.0),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, warning);
}

void DrawCross(QPainter& p, const PageScale& s, QPointF c) {
  const double arm = 4.0;
  p.drawLine(s.At(c.x() - arm, c.y()), s.At(c.x() + arm, c.y()));
  p.drawLine(s.At(c.x(), c.y() - arm), s.At(c.x(), c.y() + arm));
  p.drawEllipse(s.At(c.x(), c.y()), s.Of(1.5), s.Of(1.5));
}

// "T3 T7 +2": the threads starts[i, j) that come up in one hole, three at most by number.
QString StartText(const std::vector<ThreadStart>& starts, std::size_t i, std::size_t j) {
  QStringList names;
  const std::size_t shown = std::min(j - i, kMostStartRings);
  for (std::size_t m = i; m < i + shown; ++m) names << QStringLiteral("T%1").arg(starts[m].Thread);
  if (j - i > shown) names << QStringLiteral("+%1").arg(j - i - shown);
  return names.join(QLatin1Char(' '));
}

// The hole numbers' places, the same on every page: measured in the sheet's fonts
// on the device, then placed clear of one another and of every ring.
struct SheetNumbers {
  std::vector<PlacedLabel> Labels;
  // Each hole's outer ring, its thread's start rings included.
  std::vector<double> RingRadiiMm;
  // The fonts' ascents at full size, in mm: a box's baseline lies this far below its top.
  double AscentMm = 0.0;
  double StrongAscentMm = 0.0;
  // The threads' start labels ("T3 T7 +2"), one for each hole where threads start, in hole order.
  std::vector<PlacedLabel> Starts;
  double StartAscentMm = 0.0;
  // The widest line of the heading of a key's part on a sheet, and of a sheet's part on a key page.
  double KeyHeadingWidthMm = 0.0;
  double KeyPageHeadingWidthMm = 0.0;
};

// The key's table: 5 pt monospace entries "number  x  y" in columns; on a sheet,
// under a heading of two short lines, on a key page under a longer one.
constexpr double kKeyPoints = 5.0;
constexpr double kKeyRowMm = 2.2;
constexpr double kKeyColumnGapMm = 2.5;
constexpr double kKeyHeadingMm = 9.0;
constexpr double kSheetKeyHeadingMm = 6.0;
constexpr double kSheetKeyTitlePoints = 6.5;
constexpr double kSheetKeyLinePoints = 5.0;

// A key page: what the columns mean along its top, then columns of entries, each
// sheet's part under a heading of two lines.
constexpr double kKeyPageTopMm = 6.0;
constexpr std::size_t kKeyPageHeadingRows = 3;
constexpr double kKeyPageHeadingPoints = 5.5;

QString SheetKeyTitle(bool first) { return first ? Tr("Key to this sheet") : Tr("Key, continued"); }
QString SheetKeyLine() { return Tr("hole, x, y in mm"); }

SheetNumbers PlaceSheetNumbers(const StitchTemplate& t, QPaintDevice* device) {
  SheetNumbers out;
  if (t.Holes.empty()) return out;
  const double mmPerUnit = 25.4 / device->logicalDpiX();
  const QFontMetricsF plain(SheetFont(kNumberPoints), device);
  const QFontMetricsF strong(SheetFont(kStrongNumberPoints, true), device);
  out.AscentMm = plain.ascent() * mmPerUnit;
  out.StrongAscentMm = strong.ascent() * mmPerUnit;
  const double heightMm = std::max(plain.ascent() + plain.descent(), strong.ascent() + strong.descent()) * mmPerUnit;
  // The text of a count: digits of one width in either font.
  const double digitMm = plain.horizontalAdvance(QStringLiteral("0")) * mmPerUnit;
  const double strongDigitMm = strong.horizontalAdvance(QStringLiteral("0")) * mmPerUnit;
  std::vector<double> widths(t.Holes.size());
  for (std::size_t k = 0; k < t.Holes.size(); ++k) {
    const auto digits = static_cast<double>(QString::number(k + 1).size());
    widths[k] = ((k + 1) % 10 == 0 ? strongDigitMm : digitMm) * digits;
  }
  LabelOptions options;
  // The rings as drawn: a plain one, and every tenth's heavier one.
  options.RingRadiusMm = kHoleRingMm + 0.15 + 0.02;
  options.GapMm = 0.1;
  options.RingRadiiMm.resize(t.Holes.size());
  // Where there is room, a number stands where it always has: right of its hole,
  // on a baseline 1 mm above it.
  options.FirstLeftMm = 1.1;
  options.FirstTopMm.resize(t.Holes.size());
  for (std::size_t k = 0; k < t.Holes.size(); ++k) {
    const bool strongHole = (k + 1) % 10 == 0;
    options.RingRadiiMm[k] = kHoleRingMm + (strongHole ? 0.15 : 0.06) + 0.02;
    options.FirstTopMm[k] = -1.0 - (strongHole ? out.StrongAscentMm : out.AscentMm);
  }
  const std::vector<ThreadStart> starts = ThreadStarts(t);
  for (std::size_t i = 0, ring = 0; i < starts.size(); ++i) {
    ring = i > 0 && starts[i - 1].Hole == starts[i].Hole ? ring + 1 : 0;
    const double r = kStartRingMm + kStartRingStepMm * static_cast<double>(std::min(ring, kMostStartRings - 1)) + 0.35;
    double& at = options.RingRadiiMm[static_cast<std::size_t>(starts[i].Hole)];
    at = std::max(at, r);
  }
  // The threads' numbers go first, left of their start rings where there is room,
  // else round them as a number would, clear of every ring.
  const QFontMetricsF startMetrics(SheetFont(kStrongNumberPoints, true), device);
  out.StartAscentMm = startMetrics.ascent() * mmPerUnit;
  for (std::size_t i = 0; i < starts.size();) {
    std::size_t j = i;
    while (j < starts.size() && starts[j].Hole == starts[i].Hole) ++j;
    const double outer = kStartRingMm + kStartRingStepMm * static_cast<double>(std::min(j - i, kMostStartRings) - 1) + 0.3;
    const double w = startMetrics.horizontalAdvance(StartText(starts, i, j)) * mmPerUnit;
    options.Marks.push_back({starts[i].Hole, w, (startMetrics.ascent() + startMetrics.descent()) * mmPerUnit,
                             -outer - w, -1.0 - out.StartAscentMm});
    i = j;
  }
  options.Scales = {1.0, 0.85, kSmallestNumberScale};
  LabelLayout placed = PlaceLabelsAndMarks(t.Holes, widths, heightMm, options);
  out.Labels = std::move(placed.Numbers);
  out.Starts = std::move(placed.Marks);
  out.RingRadiiMm = std::move(options.RingRadiiMm);
  const QFontMetricsF title(SheetFont(kSheetKeyTitlePoints, true), device);
  const QFontMetricsF line(SheetFont(kSheetKeyLinePoints), device);
  out.KeyHeadingWidthMm = std::max({title.horizontalAdvance(SheetKeyTitle(true)), title.horizontalAdvance(SheetKeyTitle(false)),
                                    line.horizontalAdvance(SheetKeyLine())}) *
                              mmPerUnit +
                          0.5;
  // Row and column figures of up to three digits, which every digit's equal width covers.
  const QFontMetricsF page(SheetFont(kKeyPageHeadingPoints, true), device);
  out.KeyPageHeadingWidthMm =
      std::max({page.horizontalAdvance(Tr("Hole sheet, continued:")), page.horizontalAdvance(Tr("Hole sheet, continued")),
                page.horizontalAdvance(Tr("row %1, column %2").arg(999).arg(999))}) *
      mmPerUnit;
  return out;
}

/**
 * The numbers placed as on a PDF page at the document's resolution, whatever the
 * device: the PDF, the printer and the page count then agree on every number.
 */
SheetNumbers PlaceSheetNumbers(const StitchTemplate& t) {
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  QPdfWriter reference(&sink);
  reference.setResolution(kPdfResolution);
  return PlaceSheetNumbers(t, &reference);
}


QString KeyPageHeading(const SheetLayout& layout, const SheetTile& tile, bool continued, bool firstLine) {
  if (!firstLine) return layout.Tiles.size() == 1 ? QString() : Tr("row %1, column %2").arg(tile.Row).arg(tile.Col);
  if (layout.Tiles.size() == 1) return continued ? Tr("Hole sheet, continued") : Tr("Hole sheet");
  return continued ? Tr("Hole sheet, continued:") : Tr("Hole sheet:");
}

/** Each sheet's key and where it goes: on the sheet as far as it holds it, the rest on the key pages after the sheets. */
struct SheetKeys {
  // The parts on a sheet.
  KeyTable Table;
  // Characters of an entry's number, x and y.
  int NumberChars = 1, XChars = 1, YChars = 1;
  std::vector<std::vector<KeyEntry>> Entries;
  std::vector<KeyPlan> Plans;
  // The key pages: columns of rows of this width.
  double PageColumnMm = 20.0;
  std::size_t PageRows = 1, PageColumns = 1;
  KeyPagesPlan Flow;
  int KeyPages() const { return Flow.Pages; }
  /** The key pages (from 0) that hold a part of sheet n's key, first and last; -1 for none. */
  std::pair<int, int> PagesOf(std::size_t n) const {
    std::pair<int, int> pages{-1, -1};
    for (const KeyPageRun& run : Flow.Runs)
      if (run.Sheet == n) {
        if (pages.first < 0) pages.first = run.Page;
        pages.second = run.Page;
      }
    return pages;
  }
};

SheetKeys KeysFor(const StitchTemplate& t, const TemplateSettings& settings, const SheetLayout& layout,
                  const SheetNumbers& numbers) {
  SheetKeys keys;
  keys.NumberChars = static_cast<int>(QString::number(std::max<std::size_t>(t.Holes.size(), 1)).size());
  keys.XChars = static_cast<int>(QString::number(layout.WindowWidthMm, 'f', 1).size());
  keys.YChars = static_cast<int>(QString::number(layout.WindowHeightMm, 'f', 1).size());
  // Monospace digits: an entry is as wide as its characters.
  const double charMm = kKeyPoints * 0.61 * kMmPerInch / 72.0;
  keys.Table.EntryWidthMm = (keys.NumberChars + keys.XChars + keys.YChars + 2) * charMm + kKeyColumnGapMm;
  keys.Table.EntryHeightMm = kKeyRowMm;
  keys.Table.HeadingMm = kSheetKeyHeadingMm;
  keys.Table.HeadingWidthMm = numbers.KeyHeadingWidthMm;
  SheetContent content;
  bool contentMade = false;
  std::vector<std::pair<std::size_t, std::size_t>> rest;
  for (const SheetTile& tile : layout.Tiles) {
    keys.Entries.push_back(SheetKeyEntries(t.Holes, numbers.Labels, layout, tile));
    const std::size_t n = keys.Entries.back().size();
    if (n > 0 && !contentMade) {
      // What every sheet draws, gathered once and only for a template that has keys.
      content.Holes = t.Holes;
      content.RingRadiiMm = numbers.RingRadiiMm;
      content.Labels = numbers.Labels;
      content.Labels.insert(content.Labels.end(), numbers.Starts.begin(), numbers.Starts.end());
      content.Lines = t.Guides;
      if (settings.ColourPreview)
        for (const Stitch& st : t.Stitches) content.Lines.emplace_back(st.From, st.To);
      contentMade = true;
    }
    keys.Plans.push_back(n > 0 ? PlanKey(n, SheetOccupancy(layout, tile, content), keys.Table) : KeyPlan{});
    rest.emplace_back(keys.Plans.back().OnSheetCount(), n);
  }
  // A column as wide as an entry, or as the widest heading where that is wider.
  keys.PageColumnMm = std::max(keys.Table.EntryWidthMm, numbers.KeyPageHeadingWidthMm + kKeyColumnGapMm);
  keys.PageColumns = static_cast<std::size_t>(std::max(1.0, std::floor(layout.WindowWidthMm / keys.PageColumnMm)));
  keys.PageRows = static_cast<std::size_t>(std::max(1.0, std::floor((layout.WindowHeightMm - kKeyPageTopMm) / kKeyRowMm)));
  keys.Flow = FlowKeyPages(rest, keys.PageRows, keys.PageColumns, kKeyPageHeadingRows);
  return keys;
}

void DrawHoleSheet(QPainter& p, const PageScale& s, const StitchTemplate& t,
                   const TemplateSettings& settings, const SheetLayout& layout, const SheetTile& tile,
                   const SheetNumbers& placedNumbers, const std::vector<KeyEntry>& key) {
  const double wx = layout.WindowLeftOnPaper();
  const double wy = layout.WindowTopOnPaper();
  const double ww = layout.WindowWidthMm;
  const double wh = layout.WindowHeightMm;
  // Piece coordinates to paper coordinates on this page.
  auto onPaper = [&](const MmPoint& q) { return QPointF(wx + q.X - tile.Left, wy + q.Y - tile.Top); };
  auto inWindow = [&](const MmPoint& q, double slack) {
    return q.X >= tile.Left - slack && q.X <= tile.Left + ww + slack && q.Y >= tile.Top - slack &&
           q.Y <= tile.Top + wh + slack;
  };
  p.save();
  p.setClipRect(s.Rect(wx, wy, ww, wh));
  auto segmentShown = [&](const MmPoint& a, const MmPoint& b) {
    return std::max(a.X, b.X) >= tile.Left && std::min(a.X, b.X) <= tile.Left + ww &&
           std::max(a.Y, b.Y) >= tile.Top && std::min(a.Y, b.Y) <= tile.Top + wh;
  };
  auto hole = [&](int k) -> const MmPoint& { return t.Holes[static_cast<std::size_t>(k)]; };

  // Faint guide lines along the edges the holes lie on.
  // The holes' device positions on this page, on the page's grid, so that the
  // guides, the preview lines and the marks meet exactly.
  auto at = [&](int k) { return s.Device(onPaper(hole(k))); };
  {
    QPainterPath guides;
    for (const auto& [a, b] : t.Guides) {
      if (!segmentShown(hole(a), hole(b))) continue;
      guides.moveTo(at(a));
      guides.lineTo(at(b));
    }
    p.setPen(PenMm(s, QColor(190, 190, 190), 0.15));
    p.setBrush(Qt::NoBrush);
    p.drawPath(guides);
  }

  if (settings.ColourPreview) {
    for (const StitchFamily& f : t.Families) {
      QPainterPath path;
      for (int i = 0; i < f.StitchCount; ++i) {
        const Stitch& st = t.Stitches[static_cast<std::size_t>(f.FirstStitch + i)];
        if (!segmentShown(hole(st.From), hole(st.To))) continue;
        path.moveTo(at(st.From));
        path.lineTo(at(st.To));
      }
      if (path.isEmpty()) continue;
      p.setPen(PenMm(s, ToQColor(f.LineColor), 0.12));
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    }
  }

  // Alignment marks where the neighbouring pages overlap this one: the same piece
  // position on both pages, so the marks lie on top of each other when aligned.
  if (layout.Cols > 1 || layout.Rows > 1) {
    p.setPen(PenMm(s, Qt::black, 0.2));
    p.setBrush(Qt::NoBrush);
    for (const SheetPoint& m : AlignmentMarks(layout, tile))
      if (inWindow({m.X, m.Y}, 0.0)) DrawCross(p, s, onPaper({m.X, m.Y}));
    // Where the neighbouring page's window begins: overlap it up to this line.
    p.setPen(PenMm(s, QColor(120, 120, 120), 0.15, Qt::DashLine));
    if (tile.Col > 1) p.drawLine(s.At(wx + layout.OverlapMm, wy), s.At(wx + layout.OverlapMm, wy + wh));
    if (tile.Col < layout.Cols)
      p.drawLine(s.At(wx + ww - layout.OverlapMm, wy), s.At(wx + ww - layout.OverlapMm, wy + wh));
    if (tile.Row > 1) p.drawLine(s.At(wx, wy + layout.OverlapMm), s.At(wx + ww, wy + layout.OverlapMm));
    if (tile.Row < layout.Rows)
      p.drawLine(s.At(wx, wy + wh - layout.OverlapMm), s.At(wx + ww, wy + wh - layout.OverlapMm));
  }

  // The holes: a ring with a dot to prick through, and the number beside it. The
  // marks of a page go out as a few paths and two runs of text, not one state
  // change per hole, which keeps even the largest pattern's pages quick to write.
  // Each mark is drawn as round caps on lines too short to see: a black disc, a
  // white one inside it (which leaves the ring) and the black dot; a tenth of
  // the bytes of curves, and the ring looks the same.
  // A hole whose number is in the key is a square, not a ring, inside the ring's
  // room (its corners too), so that the numbers placed round it stay clear.
  QPainterPath marks, strongMarks, keyMarks;
  std::vector<bool> keyed(t.Holes.size(), false);
  for (const KeyEntry& e : key) keyed[static_cast<std::size_t>(e.Hole)] = true;
  std::vector<std::size_t> shownNumbers;
  // One grid step: a line too short to see, but long enough to stay in the path.
  const QPointF step(1.0 / s.Grid, 0.0);
  // A number stands where it was placed; one whose box lies partly outside the
  // window goes in this page's key (the page that shows all of it has it beside
  // its hole), so that the page's text holds only the numbers it shows whole.
  for (std::size_t k = 0; k < t.Holes.size(); ++k) {
    if (!inWindow(t.Holes[k], 3.0)) continue;
    const QPointF c = at(static_cast<int>(k));
    const int n = static_cast<int>(k) + 1;
    QPainterPath& path = keyed[k] ? keyMarks : n % 10 == 0 ? strongMarks : marks;
    path.moveTo(c);
    path.lineTo(c + step);
    if (k < placedNumbers.Labels.size() && inWindow(t.Holes[k], 0.0) && !keyed[k] &&
        NumberOnPage(placedNumbers.Labels[k], layout, tile))
      shownNumbers.push_back(k);
  }
  auto discs = [&](const QPainterPath& path, const QColor& colour, double radiusMm) {
    p.setPen(QPen(colour, s.Of(2.0 * radiusMm), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
  };
  p.setBrush(Qt::NoBrush);
  discs(marks, Qt::black, kHoleRingMm + 0.06);
  discs(strongMarks, Qt::black, kHoleRingMm + 0.15);
  discs(marks, Qt::white, kHoleRingMm - 0.06);
  discs(strongMarks, Qt::white, kHoleRingMm - 0.15);
  discs(marks, Qt::black, kHoleDotMm);
  discs(strongMarks, Qt::black, kHoleDotMm);
  auto squares = [&](const QColor& colour, double halfSideMm) {
    p.setPen(QPen(colour, s.Of(2.0 * halfSideMm), Qt::SolidLine, Qt::SquareCap));
    p.drawPath(keyMarks);
  };
  squares(Qt::black, kKeyMarkHalfSideMm);
  squares(Qt::white, kKeyMarkHalfSideMm - 0.14);
  discs(keyMarks, Qt::black, kHoleDotMm);
  // The numbers: one text object for each font and size.
  const double scales[] = {1.0, 0.85, kSmallestNumberScale};
  std::vector<NumberWriter> writers;
  for (const double scale : scales) {
    writers.emplace_back(SheetFont(kNumberPoints * scale), Qt::black, s, p.device());
    writers.emplace_back(SheetFont(kStrongNumberPoints * scale, true), Qt::black, s, p.device());
  }
  QPainterPath leaders;
  char16_t digits[24];
  auto number = [&](std::size_t k) {
    char16_t* end = digits + std::size(digits);
    char16_t* first = end;
    for (std::size_t n = k + 1; n > 0; n /= 10) *--first = static_cast<char16_t>(u'0' + n % 10);
    return QStringView(first, end);
  };
  for (const std::size_t k : shownNumbers) {
    const PlacedLabel& l = placedNumbers.Labels[k];
    const bool strong = (k + 1) % 10 == 0;
    std::size_t size = 0;
    while (size + 1 < std::size(scales) && l.Scale < scales[size] - 1e-9) ++size;
    const double ascent = (strong ? placedNumbers.StrongAscentMm : placedNumbers.AscentMm) * l.Scale;
    writers[2 * size + (strong ? 1 : 0)].Add(p, s.Device(onPaper({l.Left, l.Top + ascent})), number(k));
    if (l.Place == LabelPlace::Leader) {
      leaders.moveTo(s.Device(onPaper(l.LeaderFrom)));
      leaders.lineTo(s.Device(onPaper(l.LeaderTo)));
    }
  }
  for (NumberWriter& w : writers) w.Flush(p);
  p.setPen(PenMm(s, Qt::black, 0.08));
  p.drawPath(leaders);

  // Where each thread first comes up: a ring in the thread's colour, one more
  // outside it for each further thread that starts there (three at most, so that
  // a hole where many threads start does not hide its neighbours), and "T3" left
  // of the hole where there is room (the hole's own number stands right of it),
  // else where it was placed; past three threads, "+9" stands for the rest, whose
  // starts the instructions give.
  const std::vector<ThreadStart> starts = ThreadStarts(t);
  QPainterPath startLeaders;
  for (std::size_t i = 0, group = 0; i < starts.size(); ++group) {
    std::size_t j = i;
    while (j < starts.size() && starts[j].Hole == starts[i].Hole) ++j;
    const int k = starts[i].Hole;
    if (inWindow(hole(k), 3.0)) {
      const QPointF c = at(k);
      p.setBrush(Qt::NoBrush);
      const std::size_t shown = std::min<std::size_t>(j - i, kMostStartRings);
      for (std::size_t m = i; m < i + shown; ++m) {
        const double r = kStartRingMm + kStartRingStepMm * static_cast<double>(m - i);
        const Color colour = t.Families[static_cast<std::size_t>(starts[m].Family)].LineColor;
        p.setPen(PenMm(s, ToQColor(colour), 0.3));
        p.drawEllipse(c, s.Of(r), s.Of(r));
        // A thin black edge keeps a pale thread's ring in sight on white card.
        p.setPen(PenMm(s, Qt::black, 0.06));
        p.drawEllipse(c, s.Of(r + 0.18), s.Of(r + 0.18));
      }
      const PlacedLabel label = group < placedNumbers.Starts.size() ? placedNumbers.Starts[group] : PlacedLabel{};
      if (label.Place != LabelPlace::Key) {
        p.setPen(Qt::black);
        p.setFont(SheetFont(kStrongNumberPoints * label.Scale, true));
        p.drawText(s.Device(onPaper({label.Left, label.Top + placedNumbers.StartAscentMm * label.Scale})),
                   StartText(starts, i, j));
        if (label.Place == LabelPlace::Leader) {
          startLeaders.moveTo(s.Device(onPaper(label.LeaderFrom)));
          startLeaders.lineTo(s.Device(onPaper(label.LeaderTo)));
        }
      }
    }
    i = j;
  }
  p.setPen(PenMm(s, Qt::black, 0.08));
  p.setBrush(Qt::NoBrush);
  p.drawPath(startLeaders);
  p.restore();
}

void DrawInstructionPage(QPainter& p, const PageScale& s, const StitchTemplate& t,
                         const SheetLayout& layout, const std::vector<InstructionLine>& lines) {
  double y = layout.WindowTopOnPaper();
  const double x = layout.WindowLeftOnPaper();
  const double w = layout.WindowWidthMm;
  const QFont title = SheetFont(14.0, true);
  const QFont heading = SheetFont(10.5, true);
  QFont thread = SheetFont(8.0);
  thread.setItalic(true);
  const QFont mono = SheetFont(8.0, false, true);
  const QFont text = SheetFont(8.5);
  // The counts in grey and the stitch lists in black: one text object each per page.
  NumberWriter counts(mono, QColor(110, 110, 110), s, p.device());
  NumberWriter stitches(mono, Qt::black, s, p.device());
  const QFontMetricsF monoMetrics(mono, p.device());
  TextWriter words(Qt::black, s, p.device());
  // Text stands at its baseline, centred in its line.
  auto write = [&](const QFont& font, double left, double height, const QString& line) {
    const QFontMetricsF m(font, p.device());
    words.Add(font, QPointF(s.Of(left), s.Of(y + height / 2.0) + (m.ascent() - m.descent()) / 2.0), line);
  };
  for (const InstructionLine& line : lines) {
    const double h = HeightOf(line.LineKind);
    switch (line.LineKind) {
      case InstructionLine::Kind::Title:
        write(title, x, h, line.Text);
        break;
      case InstructionLine::Kind::Heading: {
        // A heading that names a colour shows its swatch in front.
        double indent = 0.0;
        if (line.ColourIndex >= 0 && line.ColourIndex < static_cast<int>(t.Colors.size())) {
          p.setPen(PenMm(s, Qt::black, 0.15));
          p.setBrush(ToQColor(t.Colors[static_cast<std::size_t>(line.ColourIndex)]));
          p.drawRect(s.Rect(x, y + 1.5, 6.0, 4.0));
          p.setBrush(Qt::NoBrush);
          indent = 8.0;
        }
        write(heading, x + indent, h, line.Text);
        break;
      }
      case InstructionLine::Kind::Thread:
        write(thread, x, h, line.Text);
        break;
      case InstructionLine::Kind::Stitches: {
        const QStringView all(line.Text);
        const qsizetype tab = all.indexOf(QLatin1Char('\t'));
        const QStringView count = tab < 0 ? all : all.left(tab);
        const QStringView list = tab < 0 ? QStringView() : all.mid(tab + 1);
        // The count stands right-aligned in its column.
        const double countWidth = count.size() * kMonoCharWidthMm * 0.85;
        const double baseline = s.Of(y + h / 2.0) + (monoMetrics.ascent() - monoMetrics.descent()) / 2.0;
        counts.Add(p, QPointF(s.Of(x + kCountColumnMm - 2.0 - countWidth), baseline), count);
        stitches.Add(p, QPointF(s.Of(x + kCountColumnMm), baseline), list);
        break;
      }
      case InstructionLine::Kind::Text:
        write(text, x, h, line.Text);
        break;
    }
    y += h;
  }
  counts.Flush(p);
  stitches.Flush(p);
  words.Flush(p);
  (void)w;
}

/**
 * A small map of the piece and its hole sheets: each page's window as a box with
 * its page number, row and column over the piece's outline and guide lines. The
 * boxes are washed in a light tint, so the strips where pages overlap come out
 * darker and show where to tape.
 */
void DrawPageKey(QPainter& p, const PageScale& s, const StitchTemplate& t, const SheetLayout& layout,
                 const std::vector<int>& sheetPages) {
  const double left = layout.WindowLeftOnPaper();
  constexpr double kLegendMm = 12.0;
  const double top = layout.WindowTopOnPaper() + kLegendMm;
  const double room = layout.WindowWidthMm, roomHigh = layout.WindowHeightMm - kLegendMm;
  const SheetTile& first = layout.Tiles.front();
  const SheetTile& last = layout.Tiles.back();
  const double spanX = last.Left + layout.WindowWidthMm - first.Left;
  const double spanY = last.Top + layout.WindowHeightMm - first.Top;
  const double scale = std::min(room / spanX, roomHigh / spanY);
  // The map stands in the middle of the room it has.
  const double mapLeft = left + (room - spanX * scale) / 2.0;
  auto at = [&](double x, double y) { return QPointF(mapLeft + (x - first.Left) * scale, top + (y - first.Top) * scale); };
  p.setPen(Qt::black);
  p.setFont(SheetFont(8.5));
  p.drawText(s.Rect(left, layout.WindowTopOnPaper(), room, kLegendMm - 2.0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
             Tr("Where each hole sheet goes: lay the pages out as below, each overlapping its neighbours "
                "(the darker strips), and align the crosses."));
  const QPointF pieceTopLeft = at(0.0, 0.0), pieceBottomRight = at(t.WidthMm, t.HeightMm);
  const QRectF piece = s.Rect(pieceTopLeft.x(), pieceTopLeft.y(), pieceBottomRight.x() - pieceTopLeft.x(),
                              pieceBottomRight.y() - pieceTopLeft.y());
  {
    QPainterPath guides;
    for (const auto& [a, b] : t.Guides) {
      const MmPoint& from = t.Holes[static_cast<std::size_t>(a)];
      const MmPoint& to = t.Holes[static_cast<std::size_t>(b)];
      guides.moveTo(s.Device(at(from.X, from.Y)));
      guides.lineTo(s.Device(at(to.X, to.Y)));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(PenMm(s, QColor(150, 150, 150), 0.1));
    p.drawPath(guides);
    p.setPen(PenMm(s, Qt::black, 0.3));
    p.drawRect(piece);
  }
  std::vector<QRectF> boxes;
  for (const SheetTile& tile : layout.Tiles) {
    const QPointF a = at(tile.Left, tile.Top);
    boxes.push_back(s.Rect(a.x(), a.y(), layout.WindowWidthMm * scale, layout.WindowHeightMm * scale));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 110, 220, 45));
  for (const QRectF& box : boxes) p.drawRect(box);
  p.setBrush(Qt::NoBrush);
  p.setPen(PenMm(s, QColor(20, 60, 150), 0.25));
  for (const QRectF& box : boxes) p.drawRect(box);

  // One size of type for every box: the largest at which the widest label fits
  // clear of the overlaps, which take up to a third of a box.
  auto label = [&](std::size_t i) {
    return Tr("page %1\nrow %2, column %3").arg(sheetPages[i]).arg(layout.Tiles[i].Row).arg(layout.Tiles[i].Col);
  };
  const QSizeF inner(boxes.front().width() * 0.6, boxes.front().height() * 0.6);
  double points = 12.0;
  for (; points > 4.0; points -= 0.5) {
    const QFontMetricsF m(SheetFont(points), p.device());
    bool fits = true;
    for (std::size_t i = 0; i < boxes.size() && fits; ++i) {
      const QRectF need = m.boundingRect(QRectF(QPointF(), inner), Qt::AlignCenter, label(i));
      fits = need.width() <= inner.width() && need.height() <= inner.height();
    }
    if (fits) break;
  }
  // Each label on a clear ground, so that the piece's lines never run through it.
  p.setFont(SheetFont(points));
  const QFontMetricsF metrics(p.font(), p.device());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const QRectF text = metrics.boundingRect(boxes[i], Qt::AlignCenter, label(i));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(text.adjusted(-s.Of(0.8), -s.Of(0.4), s.Of(0.8), s.Of(0.4)));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawText(boxes[i], Qt::AlignCenter, label(i));
  }
}

/**
 * Rulers along the window's top and left edges, outside it: a tick every 10 mm,
 * a longer one with its figure every 50 mm, both starting at the window's
 * top-left corner, from which the key gives its positions.
 */
void DrawWindowRulers(QPainter& p, const PageScale& s, const SheetLayout& layout) {
  const double wx = layout.WindowLeftOnPaper(), wy = layout.WindowTopOnPaper();
  QPainterPath ticks;
  for (int mm = 0; mm <= static_cast<int>(layout.WindowWidthMm); mm += 10) {
    ticks.moveTo(s.At(wx + mm, wy));
    ticks.lineTo(s.At(wx + mm, wy - (mm % 50 == 0 ? 1.8 : 1.0)));
  }
  for (int mm = 0; mm <= static_cast<int>(layout.WindowHeightMm); mm += 10) {
    ticks.moveTo(s.At(wx, wy + mm));
    ticks.lineTo(s.At(wx - (mm % 50 == 0 ? 1.8 : 1.0), wy + mm));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(PenMm(s, QColor(90, 90, 90), 0.12));
  p.drawPath(ticks);
  p.setPen(QColor(90, 90, 90));
  p.setFont(SheetFont(5.0));
  const QFontMetricsF m(p.font(), p.device());
  for (int mm = 50; mm <= static_cast<int>(layout.WindowWidthMm); mm += 50)
    p.drawText(QPointF(s.Of(wx + mm + 0.4), s.Of(wy - 0.4)), QString::number(mm));
  for (int mm = 50; mm <= static_cast<int>(layout.WindowHeightMm); mm += 50) {
    const QString text = QString::number(mm);
    p.drawText(QPointF(s.Of(wx - 0.6) - m.horizontalAdvance(text), s.Of(wy + mm + 0.4) + m.ascent()), text);
  }
}

/** The line under the scale bar that says what a square hole means and where its number is. */
void DrawKeyNote(QPainter& p, const PageScale& s, const SheetLayout& layout, const QString& where, bool warning) {
  const double left = layout.MarginMm;
  const double top = layout.PaperHeightMm - layout.MarginMm - kSheetFooterMm + 9.0;
  p.setPen(PenMm(s, Qt::black, 0.14));
  p.setBrush(Qt::NoBrush);
  p.drawRect(s.Rect(left, top + 0.5, 1.6, 1.6));
  p.setPen(Qt::black);
  // Under the scale bar, or as far as the paper's margin where no warning stands beside it.
  const double room = warning ? kScaleBarMm + 2.0 : layout.PaperWidthMm - 2.0 * layout.MarginMm - 2.6;
  const QString text = Tr("Square: number in the key %1").arg(where);
  double points = 6.0;
  for (; points > 4.5; points -= 0.25)
    if (QFontMetricsF(SheetFont(points), p.device()).horizontalAdvance(text) <= s.Of(room)) break;
  p.setFont(SheetFont(points));
  p.drawText(s.Rect(left + 2.6, top, room, 2.6), Qt::AlignLeft | Qt::AlignVCenter, text);
}

/** Entries [first, last) of a key in columns of `rows`, from (x0, y0) on the paper, `columnMm` apart. */
void DrawKeyEntries(QPainter& p, const PageScale& s, const SheetKeys& keys, const std::vector<KeyEntry>& entries,
                    std::size_t first, std::size_t last, std::size_t rows, double x0, double y0, double columnMm) {
  const QFont mono = SheetFont(kKeyPoints, false, true);
  NumberWriter numbers(mono, Qt::black, s, p.device());
  NumberWriter places(mono, QColor(70, 70, 70), s, p.device());
  const QFontMetricsF m(mono, p.device());
  rows = std::max<std::size_t>(1, rows);
  const double charMm = kKeyPoints * 0.61 * kMmPerInch / 72.0;
  for (std::size_t i = first; i < last && i < entries.size(); ++i) {
    const std::size_t column = (i - first) / rows, row = (i - first) % rows;
    const double x = x0 + static_cast<double>(column) * columnMm;
    const double baseline = s.Of(y0 + static_cast<double>(row) * kKeyRowMm) + m.ascent();
    const KeyEntry& e = entries[i];
    numbers.Add(p, QPointF(s.Of(x), baseline), QString::number(e.Hole + 1).rightJustified(keys.NumberChars));
    places.Add(p, QPointF(s.Of(x + (keys.NumberChars + 1) * charMm), baseline),
               QStringLiteral("%1 %2")
                   .arg(QString::number(e.XMm, 'f', 1).rightJustified(keys.XChars),
                        QString::number(e.YMm, 'f', 1).rightJustified(keys.YChars)));
  }
  numbers.Flush(p);
  places.Flush(p);
}

/** A part of a sheet's key on the sheet, in its block (window mm): a heading of two short lines over its columns. */
void DrawSheetKey(QPainter& p, const PageScale& s, const SheetLayout& layout, const SheetKeys& keys,
                  const std::vector<KeyEntry>& entries, const KeyBlock& block) {
  const WindowRect& where = block.Where;
  const double x0 = layout.WindowLeftOnPaper() + where.Left;
  const double y0 = layout.WindowTopOnPaper() + where.Top;
  p.setPen(Qt::black);
  p.setFont(SheetFont(kSheetKeyTitlePoints, true));
  p.drawText(s.Rect(x0, y0, where.Width, 3.0), Qt::AlignLeft | Qt::AlignVCenter, SheetKeyTitle(block.First == 0));
  p.setFont(SheetFont(kSheetKeyLinePoints));
  p.drawText(s.Rect(x0, y0 + 3.0, where.Width, 2.5), Qt::AlignLeft | Qt::AlignVCenter, SheetKeyLine());
  DrawKeyEntries(p, s, keys, entries, block.First, block.Last, block.Rows, x0, y0 + keys.Table.HeadingMm,
                 keys.Table.EntryWidthMm);
}

/** What a key page's columns mean, along the top of its window. */
void DrawKeyPageTop(QPainter& p, const PageScale& s, const SheetLayout& layout) {
  p.setPen(Qt::black);
  p.setFont(SheetFont(6.0));
  p.drawText(s.Rect(layout.WindowLeftOnPaper(), layout.WindowTopOnPaper(), layout.WindowWidthMm, kKeyPageTopMm - 1.5),
             Qt::AlignLeft | Qt::AlignVCenter,
             Tr("Holes drawn as squares on each sheet, by number: x and y in mm from the sheet window's top-left "
                "corner, where the rulers start"));
}

/** One run of a sheet's key down a key page's column, under the sheet's heading where it starts there. */
void DrawKeyRun(QPainter& p, const PageScale& s, const SheetLayout& layout, const SheetKeys& keys, const KeyPageRun& run) {
  const double x0 = layout.WindowLeftOnPaper() + static_cast<double>(run.Column) * keys.PageColumnMm;
  double y0 = layout.WindowTopOnPaper() + kKeyPageTopMm + static_cast<double>(run.Row) * kKeyRowMm;
  if (run.Heading) {
    const SheetTile& tile = layout.Tiles[run.Sheet];
    p.setPen(Qt::black);
    p.setFont(SheetFont(kKeyPageHeadingPoints, true));
    const double line = kKeyRowMm * static_cast<double>(kKeyPageHeadingRows) / 2.5;
    p.drawText(s.Rect(x0, y0, keys.PageColumnMm, line), Qt::AlignLeft | Qt::AlignVCenter,
               KeyPageHeading(layout, tile, run.Continued, true));
    p.drawText(s.Rect(x0, y0 + line, keys.PageColumnMm, line), Qt::AlignLeft | Qt::AlignVCenter,
               KeyPageHeading(layout, tile, run.Continued, false));
    y0 += kKeyRowMm * static_cast<double>(kKeyPageHeadingRows);
  }
  DrawKeyEntries(p, s, keys, keys.Entries[run.Sheet], run.First, run.Last, run.Last - run.First, x0, y0,
                 keys.PageColumnMm);
}

QString SheetLabel(const SheetLayout& layout, const SheetTile& tile) {
  if (layout.Tiles.size() == 1) return Tr("Hole sheet");
  return Tr("Hole sheet: row %1, column %2 of %3 x %4")
      .arg(tile.Row)
      .arg(tile.Col)
      .arg(layout.Rows)
      .arg(layout.Cols);
}

}  // namespace

QSizeF PaperSizeMm(const TemplateSettings& settings) {
  const QSizeF upright = PaperOf(settings.Paper, settings.CustomSizeMm);
  return settings.Orientation == QPageLayout::Landscape ? upright.transposed() : upright;
}

SheetLayout SheetsFor(const StitchTemplate& t, const TemplateSettings& settings) {
  const QSizeF paper = PaperSizeMm(settings);
  return LayOutSheets(t.WidthMm, t.HeightMm, paper.width(), paper.height(), settings.MarginMm);
}

int SheetPageCount(const SheetLayout& layout) {
  const int sheets = static_cast<int>(layout.Tiles.size());
  return sheets + (sheets > 1 ? 1 : 0);
}

QString ColourName(Color c) { return HexColour(c).toUpper(); }

QString NamedColourText(Color c) {
  return QStringLiteral("%1 (%2)").arg(ColourName(c), QString::fromStdString(ColourWord(c)));
}

QString CountText(long long n) {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(n);
}

QString LengthText(double mm) {
  return Tr("%1 mm (%2 in)").arg(mm, 0, 'f', 1).arg(mm / kMmPerInch, 0, 'f', 2);
}

std::vector<InstructionLine> InstructionLines(const StitchTemplate& t, const TemplateSettings& settings) {
  using K = InstructionLine::Kind;
  std::vector<InstructionLine> lines;
  const double waste = 1.0 + std::max(t.Options.WastePercent, 0.0) / 100.0;
  if (settings.Summary) {
    lines.push_back({K::Title, Tr("Summary")});
    lines.push_back({K::Text, Tr("Finished piece: %1 x %2").arg(LengthText(t.WidthMm), LengthText(t.HeightMm))});
    lines.push_back({K::Text, Tr("Holes: %1; smallest hole spacing: %2")
                                  .arg(CountText(static_cast<long long>(t.Holes.size())),
                                       LengthText(t.SmallestSpacingMm))});
    if (const std::string warning = SpacingWarning(t); !warning.empty())
      lines.push_back({K::Text, QString::fromStdString(warning)});
    lines.push_back({K::Text, Tr("Stitches: %1 in %2 threads (one thread per filled area and cell)")
                                  .arg(CountText(t.Total.Stitches), CountText(t.Total.Families))});
    lines.push_back({K::Text, Tr("Thread: fronts, back hops, %1 mm tails at each end of every thread, and %2 % for waste")
                                  .arg(t.Options.TailMm, 0, 'f', 0)
                                  .arg(t.Options.WastePercent, 0, 'f', 0)});
    for (std::size_t c = 0; c < t.Colors.size(); ++c) {
      const ThreadUse& u = t.Thread[c];
      lines.push_back({K::Heading, Tr("Colour %1 %2: %3").arg(c + 1).arg(NamedColourText(t.Colors[c]),
                                                                     QString::fromStdString(FormatThread(u.TotalMm))),
                       static_cast<int>(c)});
      lines.push_back({K::Text, Tr("%1 threads, %2 stitches; front %3 m, back %4 m, tails %5 m")
                                    .arg(CountText(u.Families), CountText(u.Stitches))
                                    .arg(u.FrontMm / 1000.0, 0, 'f', 2)
                                    .arg(u.BackMm / 1000.0, 0, 'f', 2)
                                    .arg(u.TailMm / 1000.0, 0, 'f', 2)});
    }
    lines.push_back({K::Heading, Tr("Total: %1").arg(QString::fromStdString(FormatThread(t.Total.TotalMm)))});
  }
  if (!settings.Instructions) return lines;
  lines.push_back({K::Title, Tr("Stitching order")});
  lines.push_back({K::Text, Tr("Each pair is one stitch on the front: up through the first hole, down through the second.")});
  lines.push_back({K::Text, Tr("The thread then crosses the back to the next stitch's first hole, next door.")});
  const int perLine = StitchesPerLine(t, settings);
  std::size_t f = 0;
  while (f < t.Families.size()) {
    // One section per run of families in one colour.
    std::size_t end = f;
    while (end < t.Families.size() && t.Families[end].ColorIndex == t.Families[f].ColorIndex) ++end;
    const StitchFamily& first = t.Families[f];
    const StitchFamily& last = t.Families[end - 1];
    lines.push_back({K::Heading, Tr("Colour %1 %2: stitches %3 to %4")
                                     .arg(first.ColorIndex + 1)
                                     .arg(NamedColourText(first.LineColor), CountText(first.FirstStitch + 1),
                                          CountText(last.FirstStitch + last.StitchCount)),
                     first.ColorIndex});
    for (; f < end; ++f) {
      const StitchFamily& fam = t.Families[f];
      double thread = 2.0 * t.Options.TailMm;
      for (int i = 0; i < fam.StitchCount; ++i) {
        const Stitch& st = t.Stitches[static_cast<std::size_t>(fam.FirstStitch + i)];
        thread += st.FrontMm + st.BackMm;
      }
      const QString where = fam.Circle ? Tr("row %1, column %2, step %3") : Tr("row %1, column %2, area %3");
      const int upAt = fam.StitchCount > 0 ? t.Stitches[static_cast<std::size_t>(fam.FirstStitch)].From + 1 : 0;
      lines.push_back({K::Thread, Tr("Thread %1 (%2): %3 stitches, cut %4, up first at hole %5")
                                      .arg(CountText(static_cast<long long>(f) + 1))
                                      .arg(where.arg(fam.Row).arg(fam.Col).arg(fam.Area))
                                      .arg(CountText(fam.StitchCount))
                                      .arg(QString::fromStdString(FormatThread(thread * waste)))
                                      .arg(CountText(upAt))});
      for (int i = 0; i < fam.StitchCount; i += perLine) {
        QString text = QString::number(fam.FirstStitch + i + 1);
        text += QLatin1Char('\t');
        for (int j = i; j < std::min(i + perLine, fam.StitchCount); ++j) {
          const Stitch& st = t.Stitches[static_cast<std::size_t>(fam.FirstStitch + j)];
          if (j > i) text += QLatin1String(", ");
          text += QString::number(st.From + 1);
          text += QLatin1String(" - ");
          text += QString::number(st.To + 1);
        }
        lines.push_back({K::Stitches, text});
      }
    }
  }
  return lines;
}

int KeyPageCount(const StitchTemplate& t, const TemplateSettings& settings) {
  if (!settings.HoleSheets || t.Holes.empty()) return 0;
  const SheetLayout layout = SheetsFor(t, settings);
  if (layout.Tiles.empty()) return 0;
  const StitchTemplate back = settings.MirroredSheets ? MirroredForBack(t) : StitchTemplate{};
  const StitchTemplate& sheetHoles = settings.MirroredSheets ? back : t;
  return KeysFor(sheetHoles, settings, layout, PlaceSheetNumbers(sheetHoles)).KeyPages();
}

std::vector<int> HoleSheetPages(const StitchTemplate& t, const TemplateSettings& settings) {
  std::vector<int> pages;
  if (!settings.HoleSheets) return pages;
  // The sheets stay together for taping; their keys' pages follow the last.
  const SheetLayout layout = SheetsFor(t, settings);
  for (std::size_t n = 0; n < layout.Tiles.size(); ++n) pages.push_back(static_cast<int>(n) + 1);
  return pages;
}

int TemplatePageCount(const StitchTemplate& t, const TemplateSettings& settings) {
  int pages = 0;
  if (settings.HoleSheets) pages += SheetPageCount(SheetsFor(t, settings)) + KeyPageCount(t, settings);
  if (settings.Summary || settings.Instructions)
    pages += static_cast<int>(Paginate(InstructionLines(t, settings), settings).size());
  return pages;
}

bool RenderTemplate(const StitchTemplate& t, const TemplateSettings& settings, QPagedPaintDevice& device,
                    QString* error, const TemplateProgress& progress) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const SheetLayout layout = SheetsFor(t, settings);
  if (layout.WindowWidthMm < 20.0 || layout.WindowHeightMm < 20.0)
    return fail(Tr("The margins leave no room on the paper."));
  // The device takes the paper upright and turns it; its own margins are ours.
  const QSizeF upright = PaperOf(settings.Paper, settings.CustomSizeMm);
  QPageSize size(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  switch (settings.Paper) {
    case TemplatePaper::A4: size = QPageSize(QPageSize::A4); break;
    case TemplatePaper::A3: size = QPageSize(QPageSize::A3); break;
    case TemplatePaper::Letter: size = QPageSize(QPageSize::Letter); break;
    case TemplatePaper::Legal: size = QPageSize(QPageSize::Legal); break;
    case TemplatePaper::Custom: break;
  }
  // Full-page mode: the paper's own edge is the origin whatever margins a printer
  // claims, so that every mm on the page is a mm of the piece.
  QPageLayout paperLayout(size, settings.Orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  paperLayout.setMode(QPageLayout::FullPageMode);
  if (!device.setPageLayout(paperLayout)) return fail(Tr("The printer does not take this paper."));

  const auto instructionPages = settings.Summary || settings.Instructions
                                    ? Paginate(InstructionLines(t, settings), settings)
                                    : std::vector<std::vector<InstructionLine>>{};
  const int sheets = settings.HoleSheets ? static_cast<int>(layout.Tiles.size()) : 0;
  // Mirrored sheets lie face down on the back of the card: the holes swap sides, the numbers still read.
  const StitchTemplate back = settings.MirroredSheets && sheets > 0 ? MirroredForBack(t) : StitchTemplate{};
  const StitchTemplate& sheetHoles = settings.MirroredSheets ? back : t;
  const SheetNumbers numbers = sheets > 0 ? PlaceSheetNumbers(sheetHoles) : SheetNumbers{};
  const SheetKeys keys = sheets > 0 ? KeysFor(sheetHoles, settings, layout, numbers) : SheetKeys{};
  const bool key = settings.HoleSheets && SheetPageCount(layout) > sheets;
  const int pages = (settings.HoleSheets ? SheetPageCount(layout) : 0) + keys.KeyPages() +
                    static_cast<int>(instructionPages.size());
  if (pages == 0) return fail(Tr("Nothing is chosen to include."));

  // Out of memory, an active painter cannot be ended (that writes the page once
  // more) nor destroyed (its destructor ends it): it is given up, and the device,
  // whose destructor drops the unfinished document, goes with the caller.
  auto owner = std::make_unique<QPainter>();
  QPainter& p = *owner;
  try {
    if (!p.begin(&device)) return fail(Tr("The document could not be started."));
    p.setRenderHint(QPainter::Antialiasing, true);
    // The page's device units per mm: the paper's width over its width in mm.
    // Units per mm from the device's resolution: its width in whole units over the
    // paper's mm falls short by up to a unit, and the paper's size in whole points
    // is not its size in mm, which together drew everything at 0.9995 of true size.
    const PageScale s{device.logicalDpiX() / kMmPerInch,
                      std::max(1.0, std::round(kPdfResolution / static_cast<double>(device.logicalDpiX())))};
    // Every hole sheet carries the warning, since a maker may print the sheets alone.
    const QString warning = QString::fromStdString(SpacingWarning(t));
    int page = 0;
    auto nextPage = [&]() {
      if (page++ > 0) device.newPage();
    };
    std::vector<int> sheetPages;
    for (int i = 0; i < sheets; ++i) {
      nextPage();
      sheetPages.push_back(page);
      const auto n = static_cast<std::size_t>(i);
      const SheetTile& tile = layout.Tiles[n];
      const std::vector<KeyEntry>& sheetKey = keys.Entries[n];
      const KeyPlan& plan = keys.Plans[n];
      DrawHoleSheet(p, s, sheetHoles, settings, layout, tile, numbers, sheetKey);
      const QString label = SheetLabel(layout, tile);
      DrawHeaderAndFooter(p, s, layout,
                          settings.MirroredSheets ? Tr("%1, mirrored for the back of the card").arg(label) : label,
                          page, pages);
      if (!warning.isEmpty()) DrawWarning(p, s, layout, warning);
      if (!sheetKey.empty()) {
        DrawWindowRulers(p, s, layout);
        for (const KeyBlock& block : plan.OnSheet) DrawSheetKey(p, s, layout, keys, sheetKey, block);
        // The key pages come after the last sheet.
        const auto [firstKeyPage, lastKeyPage] = keys.PagesOf(n);
        const int from = sheets + 1 + firstKeyPage, to = sheets + 1 + lastKeyPage;
        const QString pagesText = from == to ? Tr("on page %1").arg(from) : Tr("on pages %1 to %2").arg(from).arg(to);
        DrawKeyNote(p, s, layout,
                    firstKeyPage < 0       ? Tr("on this page")
                    : plan.OnSheet.empty() ? pagesText
                                           : Tr("on this page and %1").arg(pagesText),
                    !warning.isEmpty());
      }
      if (progress) progress(page, pages);
    }
    for (std::size_t run = 0, k = 0; k < static_cast<std::size_t>(keys.KeyPages()); ++k) {
      nextPage();
      DrawKeyPageTop(p, s, layout);
      for (; run < keys.Flow.Runs.size() && keys.Flow.Runs[run].Page == static_cast<int>(k); ++run)
        DrawKeyRun(p, s, layout, keys, keys.Flow.Runs[run]);
      const QString title = layout.Tiles.size() == 1 ? Tr("Key to the hole sheet") : Tr("Key to the hole sheets");
      DrawHeaderAndFooter(p, s, layout, k == 0 ? title : Tr("%1 (continued)").arg(title), page, pages);
      if (progress) progress(page, pages);
    }
    if (key) {
      nextPage();
      DrawPageKey(p, s, sheetHoles, layout, sheetPages);
      DrawHeaderAndFooter(p, s, layout, Tr("Page key"), page, pages);
      if (progress) progress(page, pages);
    }
    for (const auto& lines : instructionPages) {
      nextPage();
      DrawInstructionPage(p, s, t, layout, lines);
      DrawHeaderAndFooter(p, s, layout, Tr("Stitching instructions"), page, pages);
      if (progress) progress(page, pages);
    }
    if (!p.end()) return fail(Tr("The document could not be finished."));
  } catch (const std::bad_alloc&) {
    if (p.isActive()) (void)owner.release();
    throw;
  }
  return true;
}

QByteArray TemplatePdf(const StitchTemplate& t, const TemplateSettings& settings, QString* error,
                       const TemplateProgress& progress) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kPdfResolution);
    pdf.setCreator(QStringLiteral("Vantrel"));
    pdf.setTitle(Tr("Stitching template"));
    if (!RenderTemplate(t, settings, pdf, error, progress)) return {};
  }
  return bytes;
}

QByteArray TemplateSvg(const StitchTemplate& t) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  const double b = kSheetBorderMm;
  // The numbers stand as on the PDF's sheets; those that find no room are listed
  // in a key, their holes marked with a square: on the card where nothing is drawn
  // (the PDF's free-room search, the whole card one window), the rest under it.
  const SheetNumbers numbers = PlaceSheetNumbers(t);
  std::vector<KeyEntry> keyed;
  for (std::size_t k = 0; k < t.Holes.size() && k < numbers.Labels.size(); ++k)
    if (numbers.Labels[k].Place == LabelPlace::Key) keyed.push_back({static_cast<int>(k), t.Holes[k].X, t.Holes[k].Y});
  const double charMm = kKeyPoints * 0.61 * kMmPerInch / 72.0;
  const int numberChars = static_cast<int>(QString::number(std::max<std::size_t>(t.Holes.size(), 1)).size());
  const int placeChars = static_cast<int>(QString::number(std::max(t.WidthMm, t.HeightMm), 'f', 1).size());
  const double entryMm = (numberChars + 2 * placeChars + 2) * charMm + kKeyColumnGapMm;
  const KeyTable cardTable{entryMm, kKeyRowMm, kSheetKeyHeadingMm, numbers.KeyHeadingWidthMm};
  KeyPlan onCard;
  if (!keyed.empty()) {
    SheetLayout card;
    card.WindowWidthMm = t.WidthMm + 2 * b;
    card.WindowHeightMm = t.HeightMm + 2 * b;
    card.Rows = card.Cols = 1;
    card.Tiles = {{1, 1, -b, -b}};
    SheetContent content;
    content.Holes = t.Holes;
    content.RingRadiiMm = numbers.RingRadiiMm;
    content.Labels = numbers.Labels;
    content.Labels.insert(content.Labels.end(), numbers.Starts.begin(), numbers.Starts.end());
    // The lines layer draws every stitch.
    for (const Stitch& st : t.Stitches) content.Lines.emplace_back(st.From, st.To);
    // A large card in coarser cells: a million at most.
    const double cell = std::max(kKeyGridCellMm, std::max(card.WindowWidthMm, card.WindowHeightMm) / 1000.0);
    onCard = PlanKey(keyed.size(), SheetOccupancy(card, card.Tiles[0], content, cell), cardTable);
  }
  const std::size_t under = keyed.size() - onCard.OnSheetCount();
  const auto keyColumns = static_cast<std::size_t>(std::max(1.0, std::floor((t.WidthMm + 2 * b - 2.0) / entryMm)));
  const std::size_t keyRows = (under + keyColumns - 1) / keyColumns;
  const double keyTop = t.HeightMm + b + 2.0;
  const double keyMm = under == 0 ? 0.0 : 2.0 + kKeyHeadingMm + static_cast<double>(keyRows) * kKeyRowMm + 2.0;
  const QString w = QString::number(t.WidthMm + 2 * b, 'f', 3);
  const QString h = QString::number(t.HeightMm + 2 * b + keyMm, 'f', 3);
  auto mm = [](double v) { return QString::number(v, 'f', 3); };
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("svg"));
  xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
  // Inkscape shows these groups as layers that can be hidden or locked one by one.
  const QString kInkscapeNamespace = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");
  auto layer = [&](const QString& label) { MarkInkscapeLayer(xml, label); };
  xml.writeNamespace(kInkscapeNamespace, QStringLiteral("inkscape"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
  xml.writeAttribute(QStringLiteral("width"), w + QStringLiteral("mm"));
  xml.writeAttribute(QStringLiteral("height"), h + QStringLiteral("mm"));
  xml.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("%1 %1 %2 %3").arg(mm(-b), w, h));
  xml.writeTextElement(QStringLiteral("title"), Tr("Vantrel hole sheet, %1 x %2 mm").arg(mm(t.WidthMm), mm(t.HeightMm)));
  if (const std::string warning = SpacingWarning(t); !warning.empty()) {
    // In the card's border above the holes, where it shows in any viewer.
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("warning"));
    xml.writeAttribute(QStringLiteral("x"), mm(-b + 1.0));
    xml.writeAttribute(QStringLiteral("y"), mm(-b + 3.0));
    xml.writeAttribute(QStringLiteral("font-family"), QStringLiteral("sans-serif"));
    xml.writeAttribute(QStringLiteral("font-size"), QStringLiteral("2"));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#B00000"));
    xml.writeCharacters(QString::fromStdString(warning));
    xml.writeEndElement();
  }

  // The lines, one path per colour; every stitch from hole to hole.
  xml.writeStartElement(QStringLiteral("g"));
  xml.writeAttribute(QStringLiteral("id"), QStringLiteral("lines"));
  layer(QStringLiteral("lines"));
  xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
  xml.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("0.15"));
  for (std::size_t c = 0; c < t.Colors.size(); ++c) {
    QString d;
    std::size_t inPath = 0, part = 0;
    // A colour's first path is colour-N, the further ones colour-N-2, colour-N-3, ...
    auto writePath = [&] {
      xml.writeEmptyElement(QStringLiteral("path"));
      xml.writeAttribute(QStringLiteral("id"), part == 0 ? QStringLiteral("colour-%1").arg(c + 1)
                                                         : QStringLiteral("colour-%1-%2").arg(c + 1).arg(part + 1));
      xml.writeAttribute(QStringLiteral("stroke"), ColourName(t.Colors[c]));
      xml.writeAttribute(QStringLiteral("d"), d);
      d.clear();
      inPath = 0;
      ++part;
    };
    for (const StitchFamily& f : t.Families) {
      if (f.ColorIndex != static_cast<int>(c)) continue;
      for (int i = 0; i < f.StitchCount; ++i) {
        const Stitch& st = t.Stitches[static_cast<std::size_t>(f.FirstStitch + i)];
        const MmPoint& a = t.Holes[static_cast<std::size_t>(st.From)];
        const MmPoint& e = t.Holes[static_cast<std::size_t>(st.To)];
        d += QStringLiteral("M%1 %2L%3 %4").arg(mm(a.X), mm(a.Y), mm(e.X), mm(e.Y));
        if (++inPath == kSvgLinesPerPath) writePath();
      }
    }
    if (inPath > 0 || part == 0) writePath();
  }
  xml.writeEndElement();

  xml.writeStartElement(QStringLiteral("g"));
  xml.writeAttribute(QStringLiteral("id"), QStringLiteral("holes"));
  layer(QStringLiteral("holes"));
  xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
  xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"));
  xml.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("0.1"));
  for (std::size_t k = 0; k < t.Holes.size(); ++k) {
    xml.writeEmptyElement(QStringLiteral("circle"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("hole-%1").arg(k + 1));
    xml.writeAttribute(QStringLiteral("cx"), mm(t.Holes[k].X));
    xml.writeAttribute(QStringLiteral("cy"), mm(t.Holes[k].Y));
    xml.writeAttribute(QStringLiteral("r"), QStringLiteral("0.5"));
  }
  xml.writeEndElement();

  // Where each thread first comes up, as on the PDF's sheets: a ring in the thread's
  // colour (three at most round one hole) and "T3" left of the hole.
  xml.writeStartElement(QStringLiteral("g"));
  xml.writeAttribute(QStringLiteral("id"), QStringLiteral("starts"));
  layer(QStringLiteral("thread starts"));
  xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
  xml.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("0.3"));
  const std::vector<ThreadStart> starts = ThreadStarts(t);
  std::size_t group = 0;
  for (std::size_t i = 0; i < starts.size();) {
    std::size_t j = i;
    while (j < starts.size() && starts[j].Hole == starts[i].Hole) ++j;
    const MmPoint& c = t.Holes[static_cast<std::size_t>(starts[i].Hole)];
    const std::size_t shown = std::min(j - i, kMostStartRings);
    for (std::size_t m = i; m < i + shown; ++m) {
      xml.writeEmptyElement(QStringLiteral("circle"));
      xml.writeAttribute(QStringLiteral("id"), QStringLiteral("start-T%1").arg(starts[m].Thread));
      xml.writeAttribute(QStringLiteral("cx"), mm(c.X));
      xml.writeAttribute(QStringLiteral("cy"), mm(c.Y));
      xml.writeAttribute(QStringLiteral("r"), mm(kStartRingMm + kStartRingStepMm * static_cast<double>(m - i)));
      xml.writeAttribute(QStringLiteral("stroke"),
                         ColourName(t.Families[static_cast<std::size_t>(starts[m].Family)].LineColor));
    }
    // "T3" where the sheets' placement put it, clear of every ring and number.
    const PlacedLabel label = group < numbers.Starts.size() ? numbers.Starts[group] : PlacedLabel{};
    ++group;
    if (label.Place == LabelPlace::Key) {
      i = j;
      continue;
    }
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("start-at-%1").arg(starts[i].Hole + 1));
    xml.writeAttribute(QStringLiteral("x"), mm(label.Left));
    xml.writeAttribute(QStringLiteral("y"), mm(label.Top + numbers.StartAscentMm * label.Scale));
    xml.writeAttribute(QStringLiteral("font-family"), QStringLiteral("Liberation Sans, Arial, sans-serif"));
    xml.writeAttribute(QStringLiteral("font-size"), mm(kStrongNumberPoints * label.Scale * kMmPerInch / 72.0));
    xml.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
    xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
    xml.writeCharacters(StartText(starts, i, j));
    xml.writeEndElement();
    i = j;
  }
  xml.writeEndElement();

  xml.writeStartElement(QStringLiteral("g"));
  xml.writeAttribute(QStringLiteral("id"), QStringLiteral("numbers"));
  layer(QStringLiteral("numbers"));
  xml.writeAttribute(QStringLiteral("font-family"), QStringLiteral("Liberation Sans, Arial, sans-serif"));
  xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
  std::vector<std::size_t> leaderLines;
  for (std::size_t k = 0; k < t.Holes.size() && k < numbers.Labels.size(); ++k) {
    const PlacedLabel& l = numbers.Labels[k];
    if (l.Place == LabelPlace::Key) continue;
    const bool strong = (k + 1) % 10 == 0;
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("x"), mm(l.Left));
    xml.writeAttribute(QStringLiteral("y"), mm(l.Top + (strong ? numbers.StrongAscentMm : numbers.AscentMm) * l.Scale));
    const double points = (strong ? kStrongNumberPoints : kNumberPoints) * l.Scale;
    xml.writeAttribute(QStringLiteral("font-size"), mm(points * kMmPerInch / 72.0));
    if (strong) xml.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
    xml.writeCharacters(QString::number(k + 1));
    xml.writeEndElement();
    if (l.Place == LabelPlace::Leader) leaderLines.push_back(k);
  }
  // The leaders as lines: paths are the stitches' alone.
  for (const std::size_t k : leaderLines) {
    const PlacedLabel& l = numbers.Labels[k];
    xml.writeEmptyElement(QStringLiteral("line"));
    xml.writeAttribute(QStringLiteral("x1"), mm(l.LeaderFrom.X));
    xml.writeAttribute(QStringLiteral("y1"), mm(l.LeaderFrom.Y));
    xml.writeAttribute(QStringLiteral("x2"), mm(l.LeaderTo.X));
    xml.writeAttribute(QStringLiteral("y2"), mm(l.LeaderTo.Y));
    xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"));
    xml.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("0.08"));
  }
  xml.writeEndElement();

  if (!keyed.empty()) {
    // The key: a square on each of its holes, and the table under the card, each
    // column top to bottom.
    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("key"));
    layer(QStringLiteral("key"));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
    for (const KeyEntry& e : keyed) {
      xml.writeEmptyElement(QStringLiteral("rect"));
      xml.writeAttribute(QStringLiteral("id"), QStringLiteral("key-mark-%1").arg(e.Hole + 1));
      xml.writeAttribute(QStringLiteral("x"), mm(e.XMm - kKeyMarkHalfSideMm));
      xml.writeAttribute(QStringLiteral("y"), mm(e.YMm - kKeyMarkHalfSideMm));
      xml.writeAttribute(QStringLiteral("width"), mm(2 * kKeyMarkHalfSideMm));
      xml.writeAttribute(QStringLiteral("height"), mm(2 * kKeyMarkHalfSideMm));
      xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
      xml.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"));
      xml.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("0.12"));
    }
    auto text = [&](double x, double y, double sizeMm, const QString& family, const QString& words) {
      xml.writeStartElement(QStringLiteral("text"));
      xml.writeAttribute(QStringLiteral("x"), mm(x));
      xml.writeAttribute(QStringLiteral("y"), mm(y));
      xml.writeAttribute(QStringLiteral("font-family"), family);
      xml.writeAttribute(QStringLiteral("font-size"), mm(sizeMm));
      xml.writeCharacters(words);
      xml.writeEndElement();
    };
    const QString sans = QStringLiteral("Liberation Sans, Arial, sans-serif");
    const QString mono = QStringLiteral("DejaVu Sans Mono, monospace");
    const double keyPointsMm = kKeyPoints * kMmPerInch / 72.0;
    auto entry = [&](const KeyEntry& e, double x, double y) {
      xml.writeStartElement(QStringLiteral("text"));
      xml.writeAttribute(QStringLiteral("id"), QStringLiteral("key-%1").arg(e.Hole + 1));
      xml.writeAttribute(QStringLiteral("x"), mm(x));
      xml.writeAttribute(QStringLiteral("y"), mm(y));
      xml.writeAttribute(QStringLiteral("font-family"), mono);
      xml.writeAttribute(QStringLiteral("font-size"), mm(keyPointsMm));
      xml.writeCharacters(QStringLiteral("%1 %2 %3").arg(e.Hole + 1).arg(e.XMm, 0, 'f', 1).arg(e.YMm, 0, 'f', 1));
      xml.writeEndElement();
    };
    // The parts on the card, each under its heading (the card's corner is the window's).
    for (const KeyBlock& block : onCard.OnSheet) {
      const double left = -b + block.Where.Left, top = -b + block.Where.Top;
      xml.writeStartElement(QStringLiteral("text"));
      xml.writeAttribute(QStringLiteral("x"), mm(left));
      xml.writeAttribute(QStringLiteral("y"), mm(top + 2.3));
      xml.writeAttribute(QStringLiteral("font-family"), sans);
      xml.writeAttribute(QStringLiteral("font-size"), mm(kSheetKeyTitlePoints * kMmPerInch / 72.0));
      xml.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
      xml.writeCharacters(SheetKeyTitle(block.First == 0));
      xml.writeEndElement();
      text(left, top + 3.0 + 1.8, kSheetKeyLinePoints * kMmPerInch / 72.0, sans, SheetKeyLine());
      const std::size_t rows = std::max<std::size_t>(1, block.Rows);
      for (std::size_t i = block.First; i < block.Last; ++i)
        entry(keyed[i], left + static_cast<double>((i - block.First) / rows) * entryMm,
              top + kSheetKeyHeadingMm + static_cast<double>((i - block.First) % rows) * kKeyRowMm + keyPointsMm * 0.8);
    }
    if (under > 0) {
      text(-b + 1.0, keyTop + 3.5, 2.8, sans, Tr("Key"));
      text(-b + 1.0, keyTop + 7.0, 2.1, sans,
           Tr("Holes marked with a square, by number: x and y in mm from the piece's top-left corner, %1 mm in "
              "from the card's")
               .arg(b, 0, 'f', 0));
    }
    for (std::size_t i = 0; i < under; ++i) {
      const KeyEntry& e = keyed[onCard.OnSheetCount() + i];
      const double x = -b + 1.0 + static_cast<double>(i / keyRows) * entryMm;
      const double y = keyTop + 2.0 + kKeyHeadingMm + static_cast<double>(i % keyRows) * kKeyRowMm + keyPointsMm;
      entry(e, x, y);
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

}  // namespace vantrel
