// Printing: the page drawn into PDF files and rasterised by poppler, checked
// against the tiling plan; the no-printer and printer-error paths with the dialogs
// answered by hooks (and once by the real dialogs); and the real CUPS spooler.
#include "tool_run.h"
#include "ui/pattern/printing.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QCompleter>
#include <QAbstractItemView>
#include <QTest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "model/editor/line_family.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"
#include "small_disk.h"

namespace vantrel {
namespace {

// Builds patterns in memory, prints them, and compares the result with positions computed here.
// For finished pages, ExpectedLines() turns the tiling plan into coloured lines in raster pixels;
// MissingLines() then checks that they show and StrayPixels() that nothing else does. The problem
// tests run PrintPattern() with ScriptedUser's hooks, or with the real dialogs driven by a timer,
// and check the outcome, the messages and the files left behind. The last group goes through a
// CUPS spooler, partly on queues it creates itself, and skips where the tools, the spooler or root
// rights are missing.
constexpr Color kRed = MakeColor(255, 0, 0);
constexpr Color kBlue = MakeColor(0, 0, 255);
constexpr Color kGreen = MakeColor(0, 160, 0);
// The backgrounds differ from the line colours by far more than the tolerances of 8 and 40 used
// below. Pale yellow and red, for example, are 240 apart in green, so paper is not taken for a
// line.
constexpr Color kPaleYellow = MakeColor(255, 240, 160);
constexpr Color kPaleBlue = MakeColor(190, 220, 255);

// Rasterising resolution: A4 comes out at 827 x 1169 pixels.
constexpr int kRasterDpi = 100;
// How far a rasterised line may stray from its computed place, in raster pixels.
constexpr double kLineSlack = 2.5;

// --- poppler and the spooler's command-line tools ------------------------------------

bool HaveTool(const char* name) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// GTEST_SKIP() returns from the function it stands in, so this must be used directly in a test
// body. As a helper function it would leave only itself, and the test would run on.
#define REQUIRE_POPPLER()                                                        \
  do {                                                                           \
    if (!HaveTool("pdftoppm") || !HaveTool("pdfinfo") || !HaveTool("pdfimages")) \
      GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh test)";  \
  } while (0)

/** The page count pdfinfo reads, or -1 when the file is no PDF. */
int PdfPages(const QString& file) {
  // A missing or broken file makes pdfinfo exit with an error and gives -1, so a comparison with a
  // page count fails without a separate check. Multi-line matching lets `^` find the "Pages:" line
  // in the middle of the output.
  const ToolRun run = RunTool(QStringLiteral("pdfinfo"), {file});
  if (run.ExitCode != 0) return -1;
  const auto match =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
          .match(run.Output);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

/** The number of raster images in the PDF (pdfimages -list prints a two-line header). */
int PdfImageCount(const QString& file) {
  // A page of vector lines leaves just the two header lines, so the result is 0. A failed run
  // gives -1, which also differs from 0 and so fails the checks.
  const ToolRun run = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  if (run.ExitCode != 0) return -1;
  return static_cast<int>(run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

/** The first page at kRasterDpi, without antialiasing so that colours stay exact. */
QImage RasterisePdf(const QString& file) {
  // With -singlefile, pdftoppm writes exactly one file, the prefix plus ".png". It is loaded and
  // deleted at once, so tests that list their folder afterwards find only what printing wrote
  // there. A failed run returns a null image.
  const QString prefix = file + QStringLiteral(".raster");
  const ToolRun run =
      RunTool(QStringLiteral("pdftoppm"),
              {QStringLiteral("-r"), QString::number(kRasterDpi), QStringLiteral("-aa"),
               QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
               QStringLiteral("-png"), QStringLiteral("-singlefile"), file, prefix});
  if (run.ExitCode != 0) return {};
  QImage image(prefix + QStringLiteral(".png"));
  QFile::remove(prefix + QStringLiteral(".png"));
  return image.convertToFormat(QImage::Format_RGB32);
}

// The tolerance holds for each channel separately, not for their sum.
bool SameColor(QRgb pixel, Color want, int tolerance) {
  return std::abs(qRed(pixel) - RedOf(want)) <= tolerance &&
         std::abs(qGreen(pixel) - GreenOf(want)) <= tolerance &&
         std::abs(qBlue(pixel) - BlueOf(want)) <= tolerance;
}

// --- building and filling elements as the program does ----------------------------------

struct FillAt {
  int Area;
  Color Colour;
  int Lines;
};

ElementState BuildElement(int type, int cols, int rows, const std::vector<FillAt>& fills,
                          std::int16_t labelCount = 12) {
  ElementState state;
  RecordingSurface designArea(400, 400);
  state.ElementType = static_cast<std::int16_t>(type);
  // The type has to be set before this call, which rebuilds the element from the state; the fills
  // below then refer to its areas by index.
  RebuildElement(state, designArea, labelCount);
  state.PatternCols = static_cast<std::int16_t>(cols);
  state.PatternRows = static_cast<std::int16_t>(rows);
  // Rows and columns of the pattern's cells count from 1. All of the grid is selected here, so a
  // test that wants gaps clears cells afterwards.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) state.PatternCells[r][c] = kTrue;
  for (const FillAt& f : fills) {
    // RecordFill() has no colour parameter, so each fill's colour goes in through
    // `state.LineColor`.
    state.LineColor = f.Colour;
    RecordFill(state, static_cast<std::int16_t>(f.Area), static_cast<std::int16_t>(f.Lines));
  }
  // Belongs to no fill. If printing used the last chosen colour in place of each area's own, the
  // red, blue and green checks would fail.
  state.LineColor = MakeColor(1, 2, 3);  // the colour the user chose last
  return state;
}

/** What printing must leave as it found it. */
struct Snapshot {
  std::vector<AreaFill> Fills;
  std::vector<std::int16_t> Order;
  std::vector<AreaShape> Areas;
  Color LineColor;
  Color BackColor;
  std::int16_t ColorPrint;
  // Holds copies, so a change that printing makes to the state shows when a second snapshot is
  // compared with the first.
  explicit Snapshot(const ElementState& s)
      : Fills(s.AreaFills),
        Order(s.DrawOrder),
        Areas(s.Areas),
        LineColor(s.LineColor),
        BackColor(s.BackColor),
        ColorPrint(s.ColorPrint) {}
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// --- where the lines must land ----------------------------------------------------------

/** A line in raster pixels and the colour it must have on paper. */
struct PageLine {
  QPointF From, To;
  Color Colour;
};

/** How a printer's device pixels sit on the page. */
struct PageGeometry {
  QRectF PrintablePoints;  // the printable area on the page, in points
  QSizeF DevicePixels;     // the same area in the printer's pixels
  double Dpi = 0;

  // Describes one printable area twice, in points from the page layout and in the printer's own
  // pixels, so that ToRaster() can convert between them. It needs the live printer, so tests call
  // it before they destroy that.
  static PageGeometry Of(QPrinter& printer) {
    return {printer.pageLayout().paintRect(QPageLayout::Point),
            printer.pageRect(QPrinter::DevicePixel).size(),
            static_cast<double>(printer.resolution())};
  }
  // A twip is 1/1440 inch, so the size does not depend on the resolution. A4 less two 15 mm
  // margins is 180 mm, or 7.087 inches, about 10205 twips.
  double WidthTwips() const { return DevicePixels.width() * 1440.0 / Dpi; }
  double HeightTwips() const { return DevicePixels.height() * 1440.0 / Dpi; }
  /** A point in user units of `scale` to raster pixels of the whole page. */
  QPointF ToRaster(const UserScale& scale, double x, double y) const {
    // Goes from user units to device pixels, then to points on the page, then to raster pixels at
    // 100/72 per point. The area's left edge, `scale.Left`, gives dx = 0 and lands on the 15 mm
    // margin: 42.5 points, or about 59 raster pixels.
    const double dx = (x - scale.Left) * DevicePixels.width() / scale.Width;
    const double dy = (y - scale.Top) * DevicePixels.height() / scale.Height;
    const double k = kRasterDpi / 72.0;
    return {(PrintablePoints.left() + dx * PrintablePoints.width() / DevicePixels.width()) * k,
            (PrintablePoints.top() + dy * PrintablePoints.height() / DevicePixels.height()) * k};
  }
  QRectF PrintableRaster() const {
    const double k = kRasterDpi / 72.0;
    return {PrintablePoints.left() * k, PrintablePoints.top() * k, PrintablePoints.width() * k,
            PrintablePoints.height() * k};
  }
};

/**
 * Every line the page must show, in drawing order: the tiling plan's cells, and in
 * each the families of the filled areas (or the circle's chords), worked out here
 * from the areas' corners.
 */
std::vector<PageLine> ExpectedLines(const ElementState& state, const PageGeometry& page,
                                    bool stretch) {
  // The placement of the cells comes from the program's own plan, so these tests check that the
  // drawing follows the plan, not that the plan is right.
  const TilingPlan plan = PlanTiling(state, page.WidthTwips(), page.HeightTwips(), stretch);
  const bool black = state.ColorPrint == kFalse;
  const bool half = HalfLineOf(state.ElementType);
  std::vector<PageLine> lines;
  for (const CellPlacement& cell : plan.Cells) {
    auto add = [&](double x1, double y1, double x2, double y2, Color c) {
      lines.push_back({page.ToRaster(cell.Scale, x1, y1), page.ToRaster(cell.Scale, x2, y2),
                       black ? kBlack : c});
    };
    if (state.ElementType == kCircleType) {
      for (std::size_t a = 0; a < state.AreaFills.size(); ++a) {
        const AreaFill& f = state.AreaFills[a];
        if (f.Filled == kFalse) continue;
        const std::size_t n = static_cast<std::size_t>(f.Lines);
        for (std::size_t j = 0; j < n; ++j) {
          const Point& p = state.Markers[j];
          // Fill index `a` joins each marker to the one a + 1 places further on, wrapping round
          // the circle. With n = 12 and a = 2, marker 11 goes to (11 + 3) % 12 = 2. `Lines` serves
          // as the number of markers here, which is why the circle cases use 12, the same as
          // BuildElement()'s default label count.
          const Point& q = state.Markers[(j + a + 1) % n];
          add(p.x, p.y, q.x, q.y, f.Color);
        }
      }
      continue;
    }
    // Follows the drawing order, so that where lines cross, the later one in this list is the one
    // on top.
    for (const std::int16_t k : state.DrawOrder) {
      const AreaFill& f = state.AreaFills[static_cast<std::size_t>(k)];
      if (f.Filled == kFalse) continue;
      const AreaShape& s = state.Areas[static_cast<std::size_t>(k)];
      // Point i/N of the way along each edge, or along the corner halves.
      const double from = half ? 0.5 : 0.0;
      const double reach = half ? 0.5 : 1.0;
      // Both ends are included, so a fill of N lines yields N + 1 lines.
      for (int i = 0; i <= f.Lines; ++i) {
        // For half lines the first point runs from the middle of the first edge to the corner,
        // while the second runs from the corner to the middle of the second edge. With 10 lines
        // and i = 5, t is 0.25: the first point is 0.75 along its edge and the second 0.25 along
        // the other.
        const double t = reach * i / f.Lines;
        const double ax = s.Start.x + (from + t) * (s.Corner.x - s.Start.x);
        const double ay = s.Start.y + (from + t) * (s.Corner.y - s.Start.y);
        const double bx = s.Corner.x + t * (s.End.x - s.Corner.x);
        const double by = s.Corner.y + t * (s.End.y - s.Corner.y);
        add(ax, ay, bx, by, f.Color);
      }
    }
  }
  return lines;
}

/** Where each colour's lines may put pixels: the lines drawn kLineSlack thick. */
std::map<Color, QImage> LineMasks(const std::vector<PageLine>& lines, QSize size) {
  std::map<Color, QImage> masks;
  for (const PageLine& l : lines) {
    auto [it, fresh] = masks.try_emplace(l.Colour, size, QImage::Format_Grayscale8);
    // QImage does not clear the memory it allocates, so a new mask must be blackened once. Doing
    // it for every line would wipe the earlier lines of the same colour.
    if (fresh) it->second.fill(0);
    QPainter p(&it->second);
    // A pen centred on the line covers half its width on each side, so 2 * 2.5 = 5 pixels allow a
    // stray of 2.5 either way. The round cap extends the same allowance past the ends.
    p.setPen(QPen(Qt::white, 2 * kLineSlack, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(l.From, l.To);
  }
  return masks;
}

// A colour with no lines has no mask and counts as not covered. The position must lie inside the
// mask, since pixel() does not accept one outside.
bool MaskHas(const std::map<Color, QImage>& masks, Color c, int x, int y) {
  const auto it = masks.find(c);
  return it != masks.end() && qGray(it->second.pixel(x, y)) != 0;
}

/** A pixel of colour `c` within `radius` of p. */
bool ColourNear(const QImage& image, QPointF p, Color c, int radius, int tolerance) {
  // Searches a square, so radius 2 means up to 25 pixels. Positions outside the image are skipped,
  // which lets a line run close to the edge of the sheet.
  const int cx = qRound(p.x()), cy = qRound(p.y());
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x)
      if (image.valid(x, y) && SameColor(image.pixel(x, y), c, tolerance)) return true;
  return false;
}

/**
 * Every expected line shows on the raster in its colour along most of its length;
 * where a later line of another colour crosses or covers it, that colour counts.
 * Returns the lines that do not show, as text.
 */
std::string MissingLines(const QImage& image, const std::vector<PageLine>& lines,
                         const std::map<Color, QImage>& masks, int tolerance) {
  std::string missing;
  int reported = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PageLine& l = lines[i];
    const double length = std::hypot(l.To.x() - l.From.x(), l.To.y() - l.From.y());
    // About one sample every 4 pixels, but at least 3, so that short lines are tested too and the
    // division by `samples - 1` below is never by zero.
    const int samples = std::max(3, static_cast<int>(length / 4));
    int shown = 0;
    for (int s = 0; s < samples; ++s) {
      // Samples run from 5% to 95% of the length, leaving out the ends, where rounding and
      // neighbouring lines matter most.
      const double t = 0.05 + 0.9 * s / (samples - 1);
      const QPointF p = l.From + t * (l.To - l.From);
      bool hit = ColourNear(image, p, l.Colour, 2, tolerance);
      for (const auto& [colour, mask] : masks) {
        if (hit) break;
        // Another colour is accepted only where that colour's own mask says one of its lines
        // passes. A wrongly coloured line elsewhere therefore still counts as missing.
        if (colour != l.Colour && MaskHas(masks, colour, qRound(p.x()), qRound(p.y())))
          hit = ColourNear(image, p, colour, 2, tolerance);
      }
      shown += hit ? 1 : 0;
    }
    // A line passes when at least 90% of its samples show: with 40 samples, 36 pass and 35 fail.
    // Only failing lines raise `reported`, and the text names the first five at most. An empty
    // result means that every line was found.
    if (shown * 10 < samples * 9 && reported++ < 5)
      missing += "line " + std::to_string(i) + " (" + std::to_string(l.From.x()) + "," +
                 std::to_string(l.From.y()) + ")-(" + std::to_string(l.To.x()) + "," +
                 std::to_string(l.To.y()) + ") shows at " + std::to_string(shown) + "/" +
                 std::to_string(samples) + "; ";
  }
  return missing;
}

/** The paper's colour at a pixel: the box over the printable area, white elsewhere. */
std::optional<Color> PaperAt(const PageGeometry& page, std::optional<Color> box, int x, int y) {
  // Without a value the caller skips the pixel. The test uses distance from the edges' coordinates
  // alone, so whole rows and columns of the page are skipped, including their parts outside the
  // area.
  const QRectF area = page.PrintableRaster();
  // A pixel across the area's edge may take either colour.
  if (std::abs(x - area.left()) < 1.5 || std::abs(x - area.right()) < 1.5 ||
      std::abs(y - area.top()) < 1.5 || std::abs(y - area.bottom()) < 1.5)
    return std::nullopt;
  return box && area.contains(x, y) ? *box : kWhite;
}

/** Pixels that are neither paper nor the colour of an expected line nearby. */
int StrayPixels(const QImage& image, const PageGeometry& page, std::optional<Color> box,
                const std::map<Color, QImage>& masks, int tolerance, QPoint* first) {
  int stray = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = image.pixel(x, y);
      const std::optional<Color> paper = PaperAt(page, box, x, y);
      if (!paper || SameColor(px, *paper, tolerance)) continue;
      bool explained = false;
      // Checks all the masks, because lines of different colours may overlap at a pixel and any
      // one of them may be on top. The pixel must also have that line's colour, so a line drawn in
      // the wrong colour counts as stray.
      for (const auto& [colour, mask] : masks)
        if (qGray(mask.pixel(x, y)) != 0 && SameColor(px, colour, tolerance)) explained = true;
      // Counts every unexplained pixel but stores the position of the first only, for the failure
      // message. `first` is left untouched when there is none.
      if (!explained && stray++ == 0 && first) *first = {x, y};
    }
  return stray;
}

/** A PDF printer of A4 with 15 mm margins, so that the printable area is not the page. */
std::unique_ptr<QPrinter> PdfPrinter(const QString& file) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  return printer;
}

// --- the page layout, through PDF files --------------------------------------------------

struct PageCase {
  std::string Name;
  int Type;
  int Cols, Rows;
  std::vector<std::pair<int, int>> Deselected;  // row, column
  bool Stretch;
  std::vector<FillAt> Fills;
  bool ColorPrint;
  Color Back;
};
// Makes GoogleTest print the case's name instead of the raw bytes of the structure.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.Name; }

class PrintedPageTest : public ::testing::TestWithParam<PageCase> {
 protected:
  QTemporaryDir dir;
};

TEST_P(PrintedPageTest, PutsEveryLineWhereTheTilingPlanSaysAndNothingElse) {
  REQUIRE_POPPLER();
  const PageCase& c = GetParam();
  ElementState state = BuildElement(c.Type, c.Cols, c.Rows, c.Fills);
  // BuildElement() selects the whole grid, so the gaps are cut afterwards, by row and then column,
  // both from 1.
  for (const auto& [r, col] : c.Deselected) state.PatternCells[r][col] = kFalse;
  state.ColorPrint = c.ColorPrint ? kTrue : kFalse;
  state.BackColor = c.Back;
  const Snapshot before(state);

  const QString file = dir.filePath(QStringLiteral("page.pdf"));
  auto printer = PdfPrinter(file);
  const PageGeometry page = PageGeometry::Of(*printer);
  ASSERT_TRUE(RenderPatternPage(state, c.Stretch, *printer));
  // The printer is destroyed before the file is examined, so it no longer has a hold on it when
  // the tools open it.
  printer.reset();
  EXPECT_EQ(Snapshot(state), before);

  ASSERT_EQ(PdfPages(file), 1);
  EXPECT_EQ(PdfImageCount(file), 0) << "the page must be vector lines, not a picture";
  const QImage image = RasterisePdf(file);
  ASSERT_FALSE(image.isNull());

  const std::vector<PageLine> lines = ExpectedLines(state, page, c.Stretch);
  // Without this an empty list would pass, because MissingLines() has nothing to look for and
  // returns an empty string.
  ASSERT_FALSE(lines.empty());
  const auto masks = LineMasks(lines, image.size());
  // A background box is expected only for a colour print on paper that is not white. In the black
  // cases the state still has a coloured background, and any trace of it on the page counts as
  // stray pixels.
  const bool box = c.ColorPrint && c.Back != kWhite;
  EXPECT_EQ(MissingLines(image, lines, masks, 8), "");
  QPoint first;
  EXPECT_EQ(
      StrayPixels(image, page, box ? std::optional<Color>(c.Back) : std::nullopt, masks, 8, &first),
      0)
      << "first at " << first.x() << "," << first.y();
}

// The cases mix the families with kept and stretched proportions, full and gapped grids, and
// colour and black. Both black cases have a coloured background, so they also show that it is left
// out.
INSTANTIATE_TEST_SUITE_P(
    Families, PrintedPageTest,
    ::testing::Values(
        PageCase{"SquareKeepsProportions",
                 0,
                 4,
                 4,
                 {},
                 false,
                 {{0, kRed, 8}, {5, kBlue, 6}},
                 true,
                 kWhite},
        PageCase{"SquareStretchedHalfLines",
                 3,
                 3,
                 2,
                 {{1, 2}},
                 true,
                 {{2, kGreen, 10}, {13, kRed, 4}},
                 true,
                 kWhite},
        PageCase{"CircleStepsInTheirColours",
                 5,
                 2,
                 3,
                 {{2, 1}},
                 false,
                 {{0, kRed, 12}, {2, kBlue, 12}},
                 true,
                 kWhite},
        PageCase{"CircleStepsInBlack",
                 5,
                 2,
                 2,
                 {},
                 true,
                 {{1, kRed, 12}, {4, kBlue, 12}},
                 false,
                 kPaleBlue},
        PageCase{"HexStarOnColouredPaper",
                 12,
                 3,
                 3,
                 {{2, 2}},
                 false,
                 {{0, kRed, 8}, {41, kBlue, 5}},
                 true,
                 kPaleYellow},
        PageCase{"HexSingleRow", 8, 3, 1, {}, true, {{4, kRed, 6}, {11, kGreen, 6}}, true, kWhite},
        PageCase{"PentaStarInBlack",
                 19,
                 4,
                 4,
                 {},
                 false,
                 {{3, kRed, 8}, {20, kBlue, 8}},
                 false,
                 kPaleYellow},
        PageCase{"PentagonIgnoresTheGrid",
                 16,
                 5,
                 2,
                 {{1, 1}},
                 false,
                 {{0, kRed, 6}, {24, kBlue, 9}},
                 true,
                 kWhite}),
    [](const auto& info) { return info.param.Name; });

/** The bounding box of the pixels of colour c. */
QRect ExtentOf(const QImage& image, Color c) {
  // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. A colour that
  // does not occur leaves it empty, which tests use to show that the colour is absent.
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (SameColor(image.pixel(x, y), c, 8)) r |= QRect(x, y, 1, 1);
  return r;
}

class PageExtentTest : public ::testing::Test {
 protected:
  // Returns the raster and fills `page` with the geometry it was printed with. The file name is
  // fixed, so a second call in the same test replaces the first file; the earlier image is already
  // in memory.
  QImage Print(ElementState& state, bool stretch, PageGeometry* page) {
    const QString file = dir.filePath(QStringLiteral("extent.pdf"));
    auto printer = PdfPrinter(file);
    *page = PageGeometry::Of(*printer);
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_TRUE(RenderPatternPage(state, stretch, *printer));
    printer.reset();
    return RasterisePdf(file);
  }
  static std::vector<FillAt> AllAreas(int count) {
    std::vector<FillAt> fills;
    for (int a = 0; a < count; ++a) fills.push_back({a, kRed, 6});
    return fills;
  }
  QTemporaryDir dir;
};

TEST_F(PageExtentTest, PentagonStandsInTheMiddleOfThePrintableArea) {
  REQUIRE_POPPLER();
  ElementState state = BuildElement(13, 3, 2, AllAreas(5));
  PageGeometry page;
  const QImage image = Print(state, false, &page);
  const QRect drawn = ExtentOf(image, kRed);
  ASSERT_FALSE(drawn.isEmpty());
  const QRectF area = page.PrintableRaster();
  // Symmetric across; down it reaches 1 unit above the centre and 0.809 below.
  EXPECT_NEAR((drawn.left() + drawn.right() + 1) / 2.0, area.center().x(), 2.0);
  // A regular pentagon of radius 1 reaches 1 above its centre and cos 36° = 0.809 below. Its
  // height is thus 1.809 units, and the centre lies one unit under the top.
  const double unit = (drawn.height()) / (1.0 + 0.809017);
  EXPECT_NEAR(drawn.top() + unit, area.center().y(), 2.0);
  // The width limits the size on a tall page: the pentagon spans it but for the margins.
  EXPECT_NEAR(drawn.width(), area.width() * 2 * 0.9510565 / (2 * 0.9510565 + 0.04), 3.0);
}

TEST_F(PageExtentTest, SquareGridKeepsItsProportionsOnATallPageUnlessStretched) {
  REQUIRE_POPPLER();
  ElementState state = BuildElement(0, 4, 4, AllAreas(16));
  PageGeometry page;
  const QImage kept = Print(state, false, &page);
  const QRect grid = ExtentOf(kept, kRed);
  const QRectF printable = page.PrintableRaster();
  ASSERT_FALSE(grid.isEmpty());
  // Square cells, centred down with equal margins above and below.
  EXPECT_NEAR(grid.width(), grid.height(), 3.0);
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge before
  // comparing the free space above and below; right() works the same way.
  EXPECT_NEAR(grid.top() - printable.top(), printable.bottom() - (grid.bottom() + 1), 2.0);
  EXPECT_NEAR(grid.left() - printable.left(), printable.right() - (grid.right() + 1), 2.0);

  const QImage stretched = Print(state, true, &page);
  const QRect filled = ExtentOf(stretched, kRed);
  // Only the 0.02-unit margins stay free on every side.
  EXPECT_NEAR(filled.height(), printable.height() * 8 / 8.04, 3.0);
  EXPECT_NEAR(filled.width(), printable.width() * 8 / 8.04, 3.0);
}

// --- the background box and the colour rule, on a surface that records -------------------

struct BoxCase {
  std::string Name;
  Color Back;
  bool ColorPrint;
  bool Filled;    // one area filled in red
  bool Selected;  // the grid's cells selected
  bool WantBox;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.Name; }

class BackgroundBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BackgroundBoxTest, BoxCoversThePrintableAreaOnlyForColouredPaperInColour) {
  const BoxCase& c = GetParam();
  ElementState state =
      BuildElement(0, 2, 2, c.Filled ? std::vector<FillAt>{{1, kRed, 4}} : std::vector<FillAt>{});
  // Clears the whole selection, so the area is filled but no cell is there to show it.
  if (!c.Selected) state.PatternCells = {};
  state.BackColor = c.Back;
  state.ColorPrint = c.ColorPrint ? kTrue : kFalse;
  // A printable area of 8 x 10.5 inches at 600 dpi.
  RecordingSurface page(4800, 6300, 600);
  DrawPrintPage(state, page, false);

  const auto& ops = page.Ops();
  // Four cells, each with a fill of 4 lines, which draws 4 + 1 of them: 20 operations. Without a
  // fill or without a selected cell there are none.
  const std::size_t lines = c.Filled && c.Selected ? 4 * 5 : 0;
  ASSERT_EQ(ops.size(), lines + (c.WantBox ? 1 : 0));
  if (c.WantBox) {
    // The box has to be the first operation, because drawn later it would cover the lines.
    const auto& box = ops.front();
    EXPECT_EQ(box.kind, RecordingSurface::Kind::FilledBox);
    EXPECT_EQ(box.color, c.Back);
    // Taking the minimum and maximum accepts the box's corners in either order.
    EXPECT_NEAR(std::min(box.dx1, box.dx2), 0.0, 0.5);
    EXPECT_NEAR(std::min(box.dy1, box.dy2), 0.0, 0.5);
    EXPECT_NEAR(std::max(box.dx1, box.dx2), 4800.0, 0.5);
    EXPECT_NEAR(std::max(box.dy1, box.dy2), 6300.0, 0.5);
  }
  for (std::size_t i = c.WantBox ? 1 : 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].kind, RecordingSurface::Kind::Line);
    EXPECT_EQ(ops[i].color, c.ColorPrint ? kRed : kBlack);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ColourRule, BackgroundBoxTest,
    ::testing::Values(
        BoxCase{"ColouredPaperInColour", kPaleBlue, true, true, true, true},
        BoxCase{"ColouredPaperInBlack", kPaleBlue, false, true, true, false},
        BoxCase{"WhitePaperInColour", kWhite, true, true, true, false},
        BoxCase{"NothingFilledStillGetsTheBox", kPaleYellow, true, false, true, true},
        BoxCase{"NoCellSelectedStillGetsTheBox", kPaleYellow, true, true, false, true},
        BoxCase{"NothingFilledOnWhiteIsABlankPage", kWhite, true, false, true, false}),
    [](const auto& info) { return info.param.Name; });

TEST(EmptyPatternPageTest, HoldsOnlyTheBoxOnPaperOutsideThePrintableArea) {
  REQUIRE_POPPLER();
  QTemporaryDir dir;
  ElementState state = BuildElement(7, 4, 4, {});
  state.BackColor = kPaleBlue;
  const QString file = dir.filePath(QStringLiteral("empty.pdf"));
  auto printer = PdfPrinter(file);
  const PageGeometry page = PageGeometry::Of(*printer);
  ASSERT_TRUE(RenderPatternPage(state, false, *printer));
  printer.reset();
  ASSERT_EQ(PdfPages(file), 1);
  const QImage image = RasterisePdf(file);
  ASSERT_FALSE(image.isNull());
  QPoint first;
  // With no masks, no line can explain a pixel, so everything but the box's colour inside and
  // white outside counts as stray.
  EXPECT_EQ(StrayPixels(image, page, kPaleBlue, {}, 8, &first), 0)
      << "first at " << first.x() << "," << first.y();
  // The box reaches the printable area's corners, and the page margin stays white.
  const QRectF area = page.PrintableRaster();
  // Three pixels to either side of the edge is beyond the 1.5 pixels that PaperAt() leaves
  // undecided, so these spots must have a definite colour.
  EXPECT_TRUE(
      SameColor(image.pixel(qRound(area.left()) + 3, qRound(area.top()) + 3), kPaleBlue, 8));
  EXPECT_TRUE(
      SameColor(image.pixel(qRound(area.right()) - 3, qRound(area.bottom()) - 3), kPaleBlue, 8));
  EXPECT_TRUE(SameColor(image.pixel(qRound(area.left()) - 3, qRound(area.top()) - 3), kWhite, 8));
}

// --- the default printer missing or failing: the user is told and may save a PDF -----------

/** Records what the dialogs were asked and answers as told. */
struct ScriptedUser {
  std::vector<PrintChoice> Choices;  // one answer per question, then Cancel
  std::vector<QString> FileNames;    // one answer per file dialog, then ""
  std::vector<PrintProblem> Problems;
  QStringList Messages;
  QStringList Suggested;
  std::vector<bool> WaitCursorWhileAsking;

  // The hooks keep a pointer to this object, so it must outlive them. An empty `openPrinter`
  // leaves the choice to PrintPattern(), which then looks for the real default printer.
  PrintHooks Hooks(std::function<std::unique_ptr<QPrinter>()> openPrinter) {
    PrintHooks hooks;
    hooks.OpenPrinter = std::move(openPrinter);
    hooks.AskWhatToDo = [this](QWidget*, PrintProblem problem, const QString& message) {
      Problems.push_back(problem);
      Messages.push_back(message);
      // Records whether the wait cursor was still set when the user was asked; a question should
      // appear under the ordinary pointer.
      WaitCursorWhileAsking.push_back(QApplication::overrideCursor() != nullptr);
      const std::size_t i = Problems.size() - 1;
      // Once the prepared answers run out the reply is Cancel, and for file names an empty string.
      // An unexpected extra question therefore ends the offer instead of looping.
      return i < Choices.size() ? Choices[i] : PrintChoice::Cancel;
    };
    hooks.AskFileName = [this](QWidget*, const QString& suggested) {
      Suggested.push_back(suggested);
      WaitCursorWhileAsking.push_back(QApplication::overrideCursor() != nullptr);
      const std::size_t i = Suggested.size() - 1;
      return i < FileNames.size() ? FileNames[i] : QString();
    };
    return hooks;
  }
};

// A null printer is how the hook says that none is set up.
std::unique_ptr<QPrinter> NoPrinter() { return nullptr; }

class PrintProblemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = BuildElement(12, 3, 3, {{0, kRed, 8}, {41, kBlue, 5}});
    state.BackColor = kPaleYellow;
  }
  // Runs after every test of the fixture, so each way out of printing, failures and Cancel
  // included, must have put the pointer back.
  void TearDown() override { EXPECT_EQ(QApplication::overrideCursor(), nullptr); }
  // Lists plain files directly in the test's folder. Subfolders and what they contain do not
  // count, so a test may mount a small disk there.
  QStringList WrittenFiles() const { return QDir(dir.path()).entryList(QDir::Files); }

  QTemporaryDir dir;
  ElementState state;
  ScriptedUser user;
};

TEST_F(PrintProblemTest, NoPrinterSaysSoAndSavesTheSamePageAsPdf) {
  REQUIRE_POPPLER();
  const Snapshot before(state);
  user.Choices = {PrintChoice::SaveAsPdf};
  user.FileNames = {dir.filePath(QStringLiteral("pattern"))};
  // The prepared file name has no suffix, so the file found below shows that ".pdf" was added, and
  // no file with the bare name may remain.
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(NoPrinter)), PrintOutcome::SavedAsPdf);

  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::NoPrinter});
  EXPECT_EQ(user.Messages[0],
            QStringLiteral("No printer is set up. Set up a printer in the system's printer "
                           "settings, or save the pattern as a PDF file."));
  EXPECT_EQ(user.Suggested,
            QStringList{QDir::home().filePath(QStringLiteral("Vantrel pattern.pdf"))});
  // Two entries, one for the message and one for the file dialog, neither asked under a wait
  // cursor.
  EXPECT_EQ(user.WaitCursorWhileAsking, (std::vector<bool>{false, false}));
  EXPECT_EQ(Snapshot(state), before);

  // The name gets its suffix; the page is the printed page: one, vector, in colour.
  const QString file = dir.filePath(QStringLiteral("pattern.pdf"));
  ASSERT_EQ(WrittenFiles(), QStringList{QStringLiteral("pattern.pdf")});
  EXPECT_EQ(PdfPages(file), 1);
  EXPECT_EQ(PdfImageCount(file), 0);
  const QImage image = RasterisePdf(file);
  EXPECT_FALSE(ExtentOf(image, kRed).isEmpty());
  EXPECT_FALSE(ExtentOf(image, kBlue).isEmpty());
  // The 15 mm margin is about 59 raster pixels, so a point 60 above the bottom edge lies just
  // inside the box and must show the background.
  EXPECT_TRUE(SameColor(image.pixel(image.width() / 2, image.height() - 60), kPaleYellow, 8));
}

TEST_F(PrintProblemTest, CancelAtTheMessageWritesNothing) {
  const Snapshot before(state);
  user.Choices = {PrintChoice::Cancel};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(NoPrinter)), PrintOutcome::Cancelled);
  EXPECT_EQ(user.Problems.size(), 1u);
  EXPECT_TRUE(user.Suggested.empty()) << "no file name is asked for after Cancel";
  EXPECT_TRUE(WrittenFiles().isEmpty());
  EXPECT_EQ(Snapshot(state), before);
}

TEST_F(PrintProblemTest, CancelInTheFileDialogWritesNothing) {
  const Snapshot before(state);
  // No file name is prepared, so the file dialog returns an empty one, the same as when the user
  // closes it.
  user.Choices = {PrintChoice::SaveAsPdf};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(NoPrinter)), PrintOutcome::Cancelled);
  EXPECT_EQ(user.Suggested.size(), 1u);
  EXPECT_EQ(user.Problems.size(), 1u);
  EXPECT_TRUE(WrittenFiles().isEmpty());
  EXPECT_EQ(Snapshot(state), before);
}

TEST_F(PrintProblemTest, PrinterThatCannotStartTheDocumentIsReportedAsAnError) {
  REQUIRE_POPPLER();
  // A printer whose output cannot be opened: QPainter::begin() fails on it.
  const QString unwritable = dir.filePath(QStringLiteral("missing-folder/out.pdf"));
  // Makes a new printer for each call, since the hook hands over ownership.
  auto failing = [&] { return PdfPrinter(unwritable); };
  user.Choices = {PrintChoice::SaveAsPdf};
  user.FileNames = {dir.filePath(QStringLiteral("instead.pdf"))};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(failing)), PrintOutcome::SavedAsPdf);
  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::PrinterError});
  EXPECT_TRUE(user.Messages[0].contains(QStringLiteral("reported an error")));
  EXPECT_TRUE(user.Messages[0].contains(QStringLiteral("save the pattern as a PDF file")));
  EXPECT_FALSE(QFileInfo::exists(unwritable));
  EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("instead.pdf"))), 1);
}

TEST_F(PrintProblemTest, UnwritablePdfIsReportedAndAnotherNameMayBeGiven) {
  REQUIRE_POPPLER();
  const QString unwritable = dir.filePath(QStringLiteral("missing-folder/out.pdf"));
  // The first answer is for the missing printer and the second for the file that could not be
  // written. After that failure the offer starts again with a new question rather than ending.
  user.Choices = {PrintChoice::SaveAsPdf, PrintChoice::SaveAsPdf};
  user.FileNames = {unwritable, dir.filePath(QStringLiteral("second.pdf"))};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(NoPrinter)), PrintOutcome::SavedAsPdf);
  ASSERT_EQ(user.Problems,
            (std::vector<PrintProblem>{PrintProblem::NoPrinter, PrintProblem::PdfError}));
  EXPECT_TRUE(user.Messages[1].contains(QDir::toNativeSeparators(unwritable)));
  // The second question starts from the name that failed.
  ASSERT_EQ(user.Suggested.size(), 2u);
  EXPECT_EQ(user.Suggested[1], unwritable);
  EXPECT_EQ(WrittenFiles(), QStringList{QStringLiteral("second.pdf")});
  EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("second.pdf"))), 1);
}

TEST_F(PrintProblemTest, UnwritablePdfThenCancelEndsQuietly) {
  user.Choices = {PrintChoice::SaveAsPdf, PrintChoice::Cancel};
  user.FileNames = {dir.filePath(QStringLiteral("missing-folder/out.pdf"))};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(NoPrinter)), PrintOutcome::Cancelled);
  EXPECT_EQ(user.Problems.size(), 2u);
  EXPECT_TRUE(WrittenFiles().isEmpty());
}

// The real message box and save dialog, answered through their widgets.
TEST_F(PrintProblemTest, RealDialogsOfferSaveAsPdfAndAskForAFileName) {
  REQUIRE_POPPLER();
  const QString file = dir.filePath(QStringLiteral("from-dialog.pdf"));
  QString shownText, suggestedName;
  bool boxSeen = false, dialogSeen = false;
  // PrintPattern() blocks inside the dialogs' event loops, so the answers must come from a timer
  // that fires in those loops. The two flags make sure that each dialog is handled once, although
  // the timer goes on every 20 ms.
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && !boxSeen) {
      boxSeen = true;
      shownText = box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("Save as PDF...")) b->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !dialogSeen) {
      dialogSeen = true;
      // Read before the name is typed, so it still holds the program's suggestion.
      const QStringList selected = dialog->selectedFiles();
      suggestedName = selected.isEmpty() ? QString() : selected.front();
      // Typed as a user would; selectFile() would change folders asynchronously.
      auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (nameEdit) nameEdit->setText(file);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept() is protected
    }
  });
  driver.start();
  // Only the printer is replaced; the hooks left empty make PrintPattern() show its own message
  // box and file dialog.
  PrintHooks hooks;
  hooks.OpenPrinter = NoPrinter;
  EXPECT_EQ(PrintPattern(state, false, nullptr, hooks), PrintOutcome::SavedAsPdf);
  driver.stop();
  EXPECT_TRUE(boxSeen);
  EXPECT_TRUE(dialogSeen);
  EXPECT_TRUE(shownText.startsWith(QStringLiteral("No printer is set up.")));
  EXPECT_EQ(suggestedName, QDir::home().filePath(QStringLiteral("Vantrel pattern.pdf")));
  EXPECT_EQ(PdfPages(file), 1);
}

// Declared ahead because a test further up than its definition needs to know whether a spooler is
// running.
QString DefaultDestination();

// --- the PDF fallback never replaces a file the user was not asked about ------------------

/** An environment variable set for one test and put back afterwards. */
class EnvOverride {
 public:
  // The old value is read in the initialiser list, before the body overwrites it. `had_` tells a
  // variable that was unset from one that was empty, so that each is put back as it was.
  EnvOverride(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~EnvOverride() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  // A copy would restore the variable a second time, and perhaps too early.
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

QByteArray ReadAll(const QString& file) {
  // A file that cannot be opened gives an empty array, so a file that has vanished fails the
  // comparison with the kept text.
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ExistingFileCase {
  std::string Name;
  QString Typed;  // typed into the save dialog over the suggested name
  bool Agree;     // the answer to the question about replacing existing.pdf
};
void PrintTo(const ExistingFileCase& c, std::ostream* os) { *os << c.Name; }

class ExistingPdfTest : public PrintProblemTest,
                        public ::testing::WithParamInterface<ExistingFileCase> {};

// The real save dialog, typed into with keys; its own question covers the final name.
TEST_P(ExistingPdfTest, SurvivesUnlessTheUserAgreedToReplaceIt) {
  REQUIRE_POPPLER();
  const ExistingFileCase& c = GetParam();
  const EnvOverride home("HOME", dir.path().toLocal8Bit());  // the dialog opens in the test folder
  const QString existing = dir.filePath(QStringLiteral("existing.pdf"));
  const QByteArray keep = "the user's own file";
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(keep);
  }
  QStringList questions;
  int dialogsSeen = 0;
  // Remembers which dialog has been typed into, so one that is still there after "No" gets Escape
  // instead of the name again. It clears itself when the dialog is destroyed.
  QPointer<QFileDialog> answered;
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      questions.push_back(box->text());
      QAbstractButton* button = box->button(c.Agree ? QMessageBox::Yes : QMessageBox::No);
      // The click is queued and so comes before the next 20 ms tick. The box is then gone when the
      // timer fires again, and each question is recorded once.
      if (button) QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (dialog == answered) {  // still open after "No": leave it
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      answered = dialog;
      ++dialogsSeen;
      auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!nameEdit) return;
      nameEdit->setFocus();
      QTest::keyClick(nameEdit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(nameEdit, c.Typed);
      // The completion list would otherwise take the Return key that is meant for the dialog.
      if (QCompleter* completer = nameEdit->completer()) completer->popup()->hide();
      // Pressed once this tick is over: the dialog's question runs an event loop of its own.
      QTimer::singleShot(0, nameEdit, [nameEdit] { QTest::keyClick(nameEdit, Qt::Key_Return); });
    }
  });
  driver.start();
  user.Choices = {PrintChoice::SaveAsPdf};
  PrintHooks hooks = user.Hooks(NoPrinter);
  hooks.AskFileName = nullptr;  // the real dialog
  const PrintOutcome outcome = PrintPattern(state, false, nullptr, hooks);
  driver.stop();

  EXPECT_EQ(dialogsSeen, 1);
  // Exactly one question: none would mean silent replacement, and two would mean that the dialog
  // and the program both asked. The message must name the file with its suffix, even when
  // "existing" was typed.
  ASSERT_EQ(questions.size(), 1) << "one question about replacing the file";
  EXPECT_TRUE(questions[0].contains(QStringLiteral("existing.pdf"))) << questions[0].toStdString();
  if (c.Agree) {
    EXPECT_EQ(outcome, PrintOutcome::SavedAsPdf);
    EXPECT_EQ(PdfPages(existing), 1);
  } else {
    EXPECT_EQ(outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(ReadAll(existing), keep);
  }
  EXPECT_EQ(WrittenFiles(), QStringList{QStringLiteral("existing.pdf")}) << "no other file";
}

INSTANTIATE_TEST_SUITE_P(
    TypedName, ExistingPdfTest,
    ::testing::Values(ExistingFileCase{"WithoutSuffixDeclined", QStringLiteral("existing"), false},
                      ExistingFileCase{"WithSuffixDeclined", QStringLiteral("existing.pdf"), false},
                      ExistingFileCase{"WithoutSuffixAgreed", QStringLiteral("existing"), true},
                      ExistingFileCase{"WithSuffixAgreed", QStringLiteral("existing.pdf"), true}),
    [](const auto& info) { return info.param.Name; });

// A chooser that hands back a bare name: the suffix is added here, and so is the question.
TEST_F(PrintProblemTest, NameThatGainsItsSuffixIsReplacedOnlyWhenTheUserAgrees) {
  REQUIRE_POPPLER();
  const QString existing = dir.filePath(QStringLiteral("existing.pdf"));
  const QByteArray keep = "the user's own file";
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(keep);
  }
  QStringList asked;
  // One answer for each question in order: the first is declined and the second agreed.
  std::vector<bool> answers = {false, true};
  user.Choices = {PrintChoice::SaveAsPdf};
  user.FileNames = {dir.filePath(QStringLiteral("existing")), dir.filePath(QStringLiteral("existing"))};
  PrintHooks hooks = user.Hooks(NoPrinter);
  hooks.ConfirmReplace = [&](QWidget*, const QString& fileName) {
    asked.push_back(fileName);
    const bool answer = answers[asked.size() - 1];
    if (!answer) {
      // Checked while the question is open: the old content must still be there until the user has
      // agreed.
      EXPECT_EQ(ReadAll(existing), keep) << "replaced before the answer";
    }
    return answer;
  };
  EXPECT_EQ(PrintPattern(state, false, nullptr, hooks), PrintOutcome::SavedAsPdf);
  // Declined: the name is asked again, starting from the final name; then agreed.
  EXPECT_EQ(asked, (QStringList{existing, existing}));
  ASSERT_EQ(user.Suggested.size(), 2u);
  // After "No" the second dialog starts from the name with its suffix, not from the bare name the
  // chooser returned.
  EXPECT_EQ(user.Suggested[1], existing);
  EXPECT_EQ(PdfPages(existing), 1);
  EXPECT_EQ(WrittenFiles(), QStringList{QStringLiteral("existing.pdf")});
}

// A window that goes while a question of the PDF offer is open takes the question with it.
class WindowGoesWhileAskingTest : public PrintProblemTest,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(WindowGoesWhileAskingTest, EndsTheOfferWithoutTouchingTheQuestionAgain) {
  const bool inFileDialog = GetParam();
  auto* window = new QWidget;
  window->show();
  // The driver deletes the window through this pointer, which then becomes null. Later ticks
  // delete a null pointer, which does nothing.
  QPointer<QWidget> alive(window);
  QTimer driver;
  driver.setInterval(20);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box && inFileDialog) {
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("Save as PDF...")) {
          // Queued so that this tick has returned before the click is handled and the file dialog
          // follows.
          QTimer::singleShot(0, b, [b] { b->click(); });
          return;
        }
    }
    // Deleting the window also destroys the dialog that belongs to it, while PrintPattern() is
    // still waiting on it. It must come back with Cancelled and not use the dialog again.
    if ((box && !inFileDialog) || (qobject_cast<QFileDialog*>(modal) && inFileDialog)) delete alive;
  });
  driver.start();
  PrintHooks hooks;
  hooks.OpenPrinter = NoPrinter;
  EXPECT_EQ(PrintPattern(state, false, window, hooks), PrintOutcome::Cancelled);
  driver.stop();
  EXPECT_TRUE(alive.isNull());
  EXPECT_TRUE(WrittenFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Question, WindowGoesWhileAskingTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FileDialog" : "Message"; });

// --- the print server: silent, without the named printer ------------------------------------

/** A local port that takes connections (the kernel queues them) and never answers. */
class SilentListener {
 public:
  // The port field stays 0, which asks the kernel for any free port; getsockname() then tells
  // which one it was. If a step fails, the rest are skipped and Port() stays 0, which the test
  // checks before it goes on.
  SilentListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(fd_, 16) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~SilentListener() {
    if (fd_ >= 0) close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(PrintProblemTest, SilentPrintServerIsReportedInTimeWhileTheWindowKeepsAnswering) {
  SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  // CUPS_SERVER points the CUPS library at the listener, so the look-up connects and then waits
  // for an answer that does not come.
  const EnvOverride server("CUPS_SERVER",
                           QByteArrayLiteral("127.0.0.1:") + QByteArray::number(silent.Port()));
  // The event loop keeps running during the look-up: these ticks are its answers.
  int ticks = 0;
  QTimer ping;
  ping.setInterval(50);
  QObject::connect(&ping, &QTimer::timeout, [&] { ++ticks; });
  ping.start();
  bool overdue = false;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [&] { overdue = true; });
  // The promise is the bound itself: the look-up stops short of it, whatever the library does.
  bound.start(kPrinterLookupTimeoutMs);
  int ticksWhenTold = -1;
  PrintHooks hooks = user.Hooks(nullptr);
  // Takes the place of the scripted answer so that the tick count is noted at the moment the user
  // is told.
  hooks.AskWhatToDo = [&](QWidget*, PrintProblem problem, const QString& message) {
    ticksWhenTold = ticks;
    user.Problems.push_back(problem);
    user.Messages.push_back(message);
    return PrintChoice::Cancel;
  };
  EXPECT_EQ(PrintPattern(state, false, nullptr, hooks), PrintOutcome::Cancelled);
  EXPECT_FALSE(overdue) << "the look-up outlasted its bound";
  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::ServerNotAnswering});
  EXPECT_TRUE(user.Messages[0].startsWith(QStringLiteral("The print server does not answer")));
  // Five ticks of 50 ms mean that the event loop ran for at least a quarter of a second during the
  // look-up. A blocking wait would leave the count near zero.
  EXPECT_GE(ticksWhenTold, 5) << "the event loop stood still while the server was silent";
}

TEST_F(PrintProblemTest, MissingDefaultPrinterIsNamed) {
  if (DefaultDestination().isEmpty()) GTEST_SKIP() << "no CUPS spooler is running";
  const QString name = QStringLiteral("VantrelNoSuchQueue%1").arg(QCoreApplication::applicationPid());
  // LPDEST names the default printer for CUPS programs. The process id in the name makes it
  // unlikely that such a queue exists.
  const EnvOverride lpdest("LPDEST", name.toUtf8());
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(nullptr)), PrintOutcome::Cancelled);
  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::PrinterNotFound});
  EXPECT_EQ(user.Messages[0],
            QStringLiteral("The default printer \"%1\" was not found. Choose another default "
                           "printer in the system's printer settings, or save the pattern as a "
                           "PDF file.")
                .arg(name));
}

TEST_F(PrintProblemTest, WithoutASpoolerTheRealDefaultPrinterIsReportedMissing) {
  // With a real default printer this call would print a page on it.
  if (!QPrinterInfo::defaultPrinter().isNull())
    GTEST_SKIP() << "a default printer is set up; the spooler test prints on it";
  const Snapshot before(state);
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(nullptr)), PrintOutcome::Cancelled);
  EXPECT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::NoPrinter});
  EXPECT_EQ(Snapshot(state), before);
}

// --- the hourglass and the square grid's one yield -------------------------------------------

struct YieldCase {
  std::string Name;
  int Type;
  bool Yields;
};
void PrintTo(const YieldCase& c, std::ostream* os) { *os << c.Name; }

class PrintRoutineTest : public ::testing::TestWithParam<YieldCase> {};

TEST_P(PrintRoutineTest, HourglassForTheWholePrintAndOneYieldOnlyForTheSquareGrid) {
  const YieldCase& c = GetParam();
  ElementState state = BuildElement(c.Type, 2, 2, {{0, kRed, 4}});
  QObject context;
  bool eventHandled = false;
  // Posted before printing starts, so it can run before the printer is opened only if
  // PrintPattern() lets the event loop turn first.
  QTimer::singleShot(0, &context, [&] { eventHandled = true; });
  bool handledBeforePrinting = false;
  const QCursor* cursorWhilePrinting = nullptr;
  Qt::CursorShape shape = Qt::ArrowCursor;
  ScriptedUser user;
  PrintHooks hooks = user.Hooks([&]() -> std::unique_ptr<QPrinter> {
    handledBeforePrinting = eventHandled;
    cursorWhilePrinting = QApplication::overrideCursor();
    // The shape is copied at once because the cursor object is gone after printing; the pointer
    // itself is later only compared with null.
    if (cursorWhilePrinting) shape = cursorWhilePrinting->shape();
    return nullptr;
  });
  EXPECT_EQ(PrintPattern(state, true, nullptr, hooks), PrintOutcome::Cancelled);
  EXPECT_EQ(handledBeforePrinting, c.Yields);
  ASSERT_NE(cursorWhilePrinting, nullptr);
  EXPECT_EQ(shape, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Families, PrintRoutineTest,
                         ::testing::Values(YieldCase{"Square", 2, true},
                                           YieldCase{"Circle", 5, true},
                                           YieldCase{"Hexagon", 10, false},
                                           YieldCase{"Pentagon", 17, false}),
                         [](const auto& info) { return info.param.Name; });

// --- through the real spooler --------------------------------------------------------------

/** The spooler's default destination, or empty when no spooler answers. */
QString DefaultDestination() {
  if (!HaveTool("lpstat")) return {};
  const ToolRun run = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-d")});
  // Empty also when the tool is missing, fails or names no default, so callers need just one check
  // before they skip.
  const auto match = QRegularExpression(QStringLiteral("destination: (\\S+)")).match(run.Output);
  return run.ExitCode == 0 && match.hasMatch() ? match.captured(1) : QString();
}

/** Where cups-pdf puts the jobs of the user running the tests. */
QString CupsPdfFolder() {
  // The password entry can be missing, in which case the root user's home is taken.
  const passwd* pw = getpwuid(geteuid());
  return QDir(QString::fromLocal8Bit(pw ? pw->pw_dir : "/root")).filePath(QStringLiteral("PDF"));
}

// Checks before it looks at the clock, so the condition is tested at least once. It sleeps without
// running the event loop and so suits only work done by other processes, such as the spooler.
bool Poll(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QThread::msleep(100);
  }
  return true;
}

/** The first page's size in points, as pdfinfo reads it; empty when it cannot. */
QSizeF PdfPageSize(const QString& file) {
  const ToolRun run = RunTool(QStringLiteral("pdfinfo"), {file});
  const auto match = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                         .match(run.Output);
  return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                          : QSizeF();
}

/** A page whose printable area is the whole sheet, as the program draws it at 1200 dpi. */
PageGeometry WholePage(QSizeF points) {
  // Without margins the printable area equals the page, which is what ExpectedLines() needs for a
  // queue that prints to the edge of the sheet.
  const QPageLayout layout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF());
  return {QRectF(QPointF(0, 0), points), QSizeF(layout.paintRectPixels(1200).size()), 1200.0};
}

/**
 * Prints through the spooler with the real dialogs replaced by `user`, waits until
 * the queue has finished the job and cups-pdf its file; the file, or empty.
 */
QString PrintAndFetch(ElementState& state, const QString& title, const QString& destination,
                      ScriptedUser& user) {
  const QDir folder(CupsPdfFolder());
  const auto ours = [&] {
    // Sorted by time with the newest first, so `front()` is the latest file that carries this
    // title.
    return folder.entryInfoList({QStringLiteral("*") + title + QStringLiteral("*.pdf")},
                                QDir::Files, QDir::Time);
  };
  // Removes files left by an earlier run with the same title, which could otherwise be taken for
  // the new one.
  for (const QFileInfo& old : ours()) QFile::remove(old.filePath());
  PrintHooks hooks = user.Hooks(nullptr);  // the real default printer
  hooks.JobTitle = title;
  if (PrintPattern(state, false, nullptr, hooks) != PrintOutcome::Printed) return {};
  // Wait for the queue to empty, then for Ghostscript to finish the file.
  const bool emptied = Poll(
      [&] {
        return RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), destination})
            .Output.trimmed()
            .isEmpty();
      },
      120000);
  if (!emptied) return {};
  QString file;
  Poll(
      [&] {
        const auto found = ours();
        // The file appears before it is complete, so an empty one is not accepted, and one that
        // pdfinfo cannot yet read keeps the wait going.
        if (found.isEmpty() || found.front().size() == 0) return false;
        file = found.front().filePath();
        return PdfPages(file) > 0;
      },
      60000);
  return file;
}

class SpoolerTest : public ::testing::TestWithParam<bool> {};

TEST_P(SpoolerTest, PrintsOnePageOnTheDefaultPrinter) {
  REQUIRE_POPPLER();
  const QString destination = DefaultDestination();
  if (destination.isEmpty() || QPrinterInfo::defaultPrinter().isNull())
    GTEST_SKIP() << "no CUPS spooler with a default printer is running (scripts/test.sh starts "
                    "one as root: scripts/cups.sh start)";
  const bool colour = GetParam();
  ElementState state = BuildElement(0, 3, 3, {{0, kRed, 8}, {9, kBlue, 8}});
  state.ColorPrint = colour ? kTrue : kFalse;
  state.BackColor = kPaleYellow;
  const Snapshot before(state);

  // A title of its own picks this job's file out of the folder.
  const QString title = QStringLiteral("vantrel_print_test_%1_%2")
                            .arg(QCoreApplication::applicationPid())
                            .arg(colour ? QStringLiteral("colour") : QStringLiteral("black"));
  ScriptedUser user;
  const QString file = PrintAndFetch(state, title, destination, user);
  ASSERT_FALSE(file.isEmpty()) << "no complete " << title.toStdString() << "*.pdf in "
                               << CupsPdfFolder().toStdString() << "; "
                               << user.Messages.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(user.Problems.empty());
  EXPECT_EQ(Snapshot(state), before);

  EXPECT_EQ(PdfPages(file), 1);
  const QImage image = RasterisePdf(file);
  ASSERT_FALSE(image.isNull());
  // The PDF queue's printable area is the whole sheet: the fit uses all of it.
  const PageGeometry page = WholePage(PdfPageSize(file));
  const std::vector<PageLine> lines = ExpectedLines(state, page, false);
  const auto masks = LineMasks(lines, image.size());
  // The spooler's Ghostscript may shift colours a little.
  EXPECT_EQ(MissingLines(image, lines, masks, 40), "");
  EXPECT_EQ(ExtentOf(image, kRed).isEmpty(), !colour);
  // The last chosen colour, (1, 2, 3), is within 8 of black, so a colour page that used it by
  // mistake would show up here as well.
  EXPECT_EQ(ExtentOf(image, kBlack).isEmpty(), colour);
  // In colour the box reaches every edge of the sheet; in black the paper stays bare.
  const Color paper = colour ? kPaleYellow : kWhite;
  const int w = image.width(), h = image.height();
  // The points lie one pixel in from the edges, so a box that stopped short of the sheet's edge
  // would leave white there.
  for (const QPoint corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2),
                              QPoint(w / 2, h - 2)})
    EXPECT_TRUE(SameColor(image.pixel(corner), paper, 40))
        << "at " << corner.x() << "," << corner.y() << " of " << w << "x" << h;
  QFile::remove(file);
}

INSTANTIATE_TEST_SUITE_P(ColourPrint, SpoolerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Colour" : "Black"; });

/**
 * A cups-pdf queue of the test's own, the default printer of this process only
 * (LPDEST); removed at the end. Needs root and a running spooler.
 */
class PrivateQueueTest : public ::testing::Test {
 protected:
  void CreateQueue(const QString& kind, const QStringList& options) {
    // A skip or a failed ASSERT here leaves only this function, so each test must check
    // IsSkipped() and HasFatalFailure() straight after the call.
    if (geteuid() != 0) GTEST_SKIP() << "only root may set up a print queue of its own";
    if (!HaveTool("lpadmin") || !HaveTool("cupsreject") || DefaultDestination().isEmpty())
      GTEST_SKIP() << "no CUPS spooler is running (scripts/cups.sh start)";
    name_ = QStringLiteral("Vantrel%1%2").arg(kind).arg(QCoreApplication::applicationPid());
    const ToolRun made = RunTool(
        QStringLiteral("lpadmin"),
        QStringList{QStringLiteral("-p"), name_, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                    QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")} +
            options);
    ASSERT_EQ(made.ExitCode, 0) << made.Output.toStdString();
    // From here on the new queue is the default for this process and the tools it starts, while
    // the system's own default is unchanged.
    lpdest_.emplace("LPDEST", name_.toUtf8());
  }
  void TearDown() override {
    // The variable is put back before the queue it names is removed. This also runs after a skip,
    // when `name_` may be empty and there is nothing to remove.
    lpdest_.reset();
    if (!name_.isEmpty()) RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_});
  }
  QString name_;
  std::optional<EnvOverride> lpdest_;
  QTemporaryDir dir;
};

TEST_F(PrivateQueueTest, RefusedJobIsReportedAndThePageOfferedAsPdf) {
  REQUIRE_POPPLER();
  CreateQueue(QStringLiteral("Reject"), {});
  if (IsSkipped() || HasFatalFailure()) return;
  // The queue stays set up but turns new jobs away, so the printer is found and the failure comes
  // only when the job is handed over.
  ASSERT_EQ(RunTool(QStringLiteral("cupsreject"), {name_}).ExitCode, 0);
  ElementState state = BuildElement(2, 2, 2, {{0, kRed, 6}});
  ScriptedUser user;
  user.Choices = {PrintChoice::SaveAsPdf};
  user.FileNames = {dir.filePath(QStringLiteral("refused.pdf"))};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(nullptr)), PrintOutcome::SavedAsPdf);
  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::PrinterError});
  EXPECT_TRUE(user.Messages[0].startsWith(
      QStringLiteral("The printer \"%1\" reported an error, and the pattern was not printed")
          .arg(name_)))
      << user.Messages[0].toStdString();
  // The spooler's own reason must reach the user, not just the fact that printing failed.
  EXPECT_TRUE(user.Messages[0].contains(QStringLiteral("accepting jobs")))
      << user.Messages[0].toStdString();
  EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("refused.pdf"))), 1);
  EXPECT_TRUE(
      RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), name_}).Output.trimmed().isEmpty());
}

// A stopped queue would take the job and keep it: the user hears so before anything is sent.
TEST_F(PrivateQueueTest, StoppedQueueIsToldBeforeTheJobIsSent) {
  REQUIRE_POPPLER();
  CreateQueue(QStringLiteral("Stopped"), {});
  if (IsSkipped() || HasFatalFailure()) return;
  // Unlike a queue that rejects, a disabled one still takes jobs and keeps them, so the program
  // cannot rely on an error at the hand-over.
  ASSERT_EQ(RunTool(QStringLiteral("cupsdisable"), {name_}).ExitCode, 0);
  ElementState state = BuildElement(2, 2, 2, {{0, kRed, 6}});
  ScriptedUser user;
  user.Choices = {PrintChoice::SaveAsPdf};
  user.FileNames = {dir.filePath(QStringLiteral("stopped.pdf"))};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(nullptr)), PrintOutcome::SavedAsPdf);
  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::PrinterStopped});
  EXPECT_TRUE(user.Messages[0].startsWith(QStringLiteral("The printer \"%1\" is stopped, so the pattern was not sent")
                                               .arg(name_)))
      << user.Messages[0].toStdString();
  EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("stopped.pdf"))), 1);
  EXPECT_TRUE(RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), name_}).Output.trimmed().isEmpty())
      << "a job was left in the stopped queue";
}

struct AtThePrinter {
  const char* Name;
  /** What happens to the job at the spooler while it is followed: the tool and its arguments. */
  std::function<QStringList(const QString& queue, const QString& job)> Action;
  PrintProblem Told;
  const char* Says;
};
void PrintTo(const AtThePrinter& c, std::ostream* os) { *os << c.Name; }

class FollowedJobTest : public PrivateQueueTest, public ::testing::WithParamInterface<AtThePrinter> {};

// The queue holds every job, so that what happens to it next is the test's to decide while
// the program follows the job; the program reports it with the PDF offered.
TEST_P(FollowedJobTest, WhatBefallsTheJobAfterTheHandOverIsReported) {
  CreateQueue(QStringLiteral("Follow"), {QStringLiteral("-o"), QStringLiteral("job-hold-until-default=indefinite")});
  if (IsSkipped() || HasFatalFailure()) return;
  ElementState state = BuildElement(2, 2, 2, {{0, kRed, 6}});
  ScriptedUser user;
  QString acted;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // `acted` holds the job's name once it has been dealt with, so later ticks do nothing and the
    // action happens once.
    if (!acted.isEmpty()) return;
    const QString queued = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), name_}).Output.trimmed();
    if (queued.isEmpty()) return;
    // lpstat -o starts each line with the job's name, the queue and a number joined by a dash, and
    // the text up to the first space is that name.
    acted = queued.section(QLatin1Char(' '), 0, 0);
    QStringList action = GetParam().Action(name_, acted);
    const QString tool = action.takeFirst();
    EXPECT_EQ(RunTool(tool, action).ExitCode, 0) << tool.toStdString();
  });
  watch.start(20);
  // No answers are prepared, so the user cancels the PDF offer and the outcome is Cancelled,
  // although the job did reach the queue.
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(nullptr)), PrintOutcome::Cancelled);
  watch.stop();
  ASSERT_FALSE(acted.isEmpty()) << "the job never reached the queue";
  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{GetParam().Told}) << user.Messages.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(user.Messages[0].startsWith(QStringLiteral("The printer \"%1\" ").arg(name_) +
                                          QString::fromLatin1(GetParam().Says)))
      << user.Messages[0].toStdString();
  EXPECT_TRUE(user.Messages[0].endsWith(QStringLiteral("save the pattern as a PDF file."))) << user.Messages[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, FollowedJobTest,
    ::testing::Values(
        AtThePrinter{"CancelledAtThePrinter",
                     [](const QString&, const QString& job) { return QStringList{QStringLiteral("cancel"), job}; },
                     PrintProblem::JobEnded, "ended the job before it was printed"},
        AtThePrinter{"PrinterStoppedWithTheJobQueued",
                     [](const QString& queue, const QString&) { return QStringList{QStringLiteral("cupsdisable"), queue}; },
                     PrintProblem::JobHeld, "has stopped, and the pattern waits in its queue"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The page for the spooler is written in the system's temporary folder; with no room
// there the user hears so, naming the file, and no job is sent. The queue holds every
// job it takes, so one sent by mistake would still be in it.
TEST_F(PrivateQueueTest, NoRoomForThePageInTheTemporaryFolderIsToldAndNoJobIsSent) {
  CreateQueue(QStringLiteral("FullDisk"), {QStringLiteral("-o"), QStringLiteral("job-hold-until-default=indefinite")});
  if (IsSkipped() || HasFatalFailure()) return;
  SmallDisk disk(dir.filePath(QStringLiteral("disk")));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  {  // takes the last free page
    QFile last(disk.Path(QStringLiteral("last")));
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    ASSERT_EQ(last.write("x"), 1);
  }
  // Set only once the disk is full. It is declared after `disk` and so is undone before the disk
  // goes away.
  const EnvOverride temporary("TMPDIR", QFile::encodeName(disk.Path(QString())));
  ElementState state = BuildElement(12, 3, 3, {{0, kRed, 8}, {41, kBlue, 5}});
  ScriptedUser user;
  user.Choices = {PrintChoice::SaveAsPdf};
  // Lies in the test's ordinary folder, outside the full disk, so the PDF offered instead can be
  // written.
  user.FileNames = {dir.filePath(QStringLiteral("instead.pdf"))};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(nullptr)), PrintOutcome::SavedAsPdf);
  ASSERT_EQ(user.Problems, std::vector<PrintProblem>{PrintProblem::PageDiskFull}) << user.Messages.join(QLatin1Char(' ')).toStdString();
  // The page sits in a folder of its own whose name is not known beforehand, so `[^/ ]+` stands
  // for it; the rest of the path is escaped to match literally.
  const QRegularExpression says(QStringLiteral("^The page for the printer \"%1\" could not be written to %2/[^/ ]+/page\\.pdf: "
                                               "the disk is full, and the pattern was not printed\\.")
                                    .arg(name_, QRegularExpression::escape(QDir(disk.Path(QString())).absolutePath())));
  EXPECT_TRUE(says.match(user.Messages[0]).hasMatch()) << user.Messages[0].toStdString();
  EXPECT_TRUE(RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), name_}).Output.trimmed().isEmpty())
      << "a job reached the queue";
  // Only the file that filled the disk may remain: neither a partly written page nor its folder is
  // left behind.
  EXPECT_EQ(disk.Files(), QStringList{QStringLiteral("last")});
  EXPECT_TRUE(QDir(disk.Path(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "the page's folder is left";
  EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("instead.pdf"))).size(), 0);
}

TEST_F(PrivateQueueTest, LetterQueuePrintsOnLetterWithTheBoxToTheSheetsEdges) {
  REQUIRE_POPPLER();
  CreateQueue(QStringLiteral("Letter"), {QStringLiteral("-o"), QStringLiteral("PageSize=Letter")});
  if (IsSkipped() || HasFatalFailure()) return;
  ElementState state = BuildElement(0, 2, 3, {{0, kRed, 8}, {9, kBlue, 8}});
  state.BackColor = kPaleBlue;
  const QString title =
      QStringLiteral("vantrel_letter_test_%1").arg(QCoreApplication::applicationPid());
  ScriptedUser user;
  const QString file = PrintAndFetch(state, title, name_, user);
  ASSERT_FALSE(file.isEmpty()) << user.Messages.join(QLatin1Char(' ')).toStdString();
  const QSizeF size = PdfPageSize(file);
  // Letter is 8.5 x 11 inches, and at 72 points per inch that gives 612 x 792.
  EXPECT_NEAR(size.width(), 612, 1);
  EXPECT_NEAR(size.height(), 792, 1);
  const QImage image = RasterisePdf(file);
  ASSERT_FALSE(image.isNull());
  const int w = image.width(), h = image.height();
  for (const QPoint corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
    EXPECT_TRUE(SameColor(image.pixel(corner), kPaleBlue, 40))
        << "at " << corner.x() << "," << corner.y() << " of " << w << "x" << h;
  const std::vector<PageLine> lines = ExpectedLines(state, WholePage(size), false);
  EXPECT_EQ(MissingLines(image, lines, LineMasks(lines, image.size()), 40), "");
  QFile::remove(file);
}

TEST_F(PrintProblemTest, APdfOnAFullDiskSaysSoKeepsTheOldFileAndAnotherNameMayBeGiven) {
  SmallDisk disk(dir.filePath(QStringLiteral("disk")));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const QString full = disk.Path(QStringLiteral("old.pdf"));
  {
    QFile old(full);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // This content must survive: a save that first emptied the old file and then ran out of room
    // would have lost it.
    old.write("OLD\n");
  }
  user.Choices = {PrintChoice::SaveAsPdf, PrintChoice::SaveAsPdf};
  user.FileNames = {full, dir.filePath(QStringLiteral("second.pdf"))};
  EXPECT_EQ(PrintPattern(state, false, nullptr, user.Hooks(NoPrinter)), PrintOutcome::SavedAsPdf);
  ASSERT_EQ(user.Problems, (std::vector<PrintProblem>{PrintProblem::NoPrinter, PrintProblem::PdfError}));
  EXPECT_TRUE(user.Messages[1].contains(full + QStringLiteral(": the disk is full"))) << user.Messages[1].toStdString();
  QFile old(full);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("OLD\n"));
  // A failed save must not leave a partly written file beside the old one either.
  EXPECT_EQ(disk.Files(), QStringList{QStringLiteral("old.pdf")});
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("second.pdf"))).size() > 0);
}

}  // namespace
}  // namespace vantrel
