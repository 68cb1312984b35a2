// Export to SVG, PDF and PNG files, each read back by an independent reader: Qt's
// XML reader and SVG renderer, Qt's PNG reader, poppler's pdfinfo and pdftoppm.
// Every file is checked against the model's lines for the same size.
#include "qt_warnings.h"
#include "tool_run.h"
#include "render/pattern_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>

#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "model/design/design.h"
#include "model/editor/element_types.h"
#include "render/svg_surface.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

// Exports small sample patterns and one large single-colour one through ExportPattern, reads the
// files back with separate decoders and compares them with the lines a RecordingSurface records
// for the same state. PatternOf builds the state, ModelLines gives the expected lines in the
// picture's units, and the ink helpers turn those lines into masks and sample points for checking
// rasters. SVG is compared line by line, PNG and PDF pixel by pixel. The last tests cover
// cancelling, failing, memory limits and progress. The fixture gives each test a temporary folder
// of its own, so file names may repeat between tests.
constexpr Color kRed = MakeColor(220, 0, 0);
constexpr Color kBlue = MakeColor(0, 0, 230);
constexpr Color kGreen = MakeColor(0, 150, 0);
constexpr Color kPaleYellow = MakeColor(255, 245, 190);

/** A line on a picture, in the picture's pixels (or, for SVG, millimetres). */
struct PictureLine {
  QPointF From, To;
  Color Colour;
};

// One parameter set for the TEST_P tests. Name ends up in the test's own name, so it must be
// unique in the list and hold only letters, digits or underscores.
struct ExportCase {
  const char* Name;
  int Type;
  bool Stretch;
};
// gtest uses this operator when it prints a parameter; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const ExportCase& c) { return os << c.Name; }

/** A 3 x 2 grid with one cell left out, the first areas filled in three colours. */
ElementState PatternOf(int type) {
  Design d;
  d.ElementType = static_cast<std::int16_t>(type);
  d.PatternRows = 2;
  d.PatternCols = 3;
  // One flag to a cell, row by row, so the count must be rows times columns. With 3 columns, index
  // 4 is 4 / 3 = 1 rows down and 4 % 3 = 1 columns along, the second of each.
  d.Cells = std::vector<bool>(6, true);
  d.Cells[4] = false;  // row 2, column 2
  d.BackColor = kPaleYellow;
  d.OutlineColor = kBlack;
  const Color colours[] = {kRed, kBlue, kGreen};
  // Must come before the fills are made, because a circle's fills take RimPoints as their line
  // count: 24 for each of them.
  if (type == kCircleType) d.RimPoints = 24;
  // The minimum keeps a fill from naming an area the element lacks. With 5 areas the colours run
  // red, blue, green, red, blue, and outside the circle the line counts run 6, 7, 8, 9, 10.
  const int areas = std::min(AreaCountOf(d), type == kCircleType ? 3 : 5);
  for (int a = 0; a < areas; ++a)
    d.Fills.push_back({static_cast<std::int16_t>(a), colours[a % 3],
                       static_cast<std::int16_t>(type == kCircleType ? d.RimPoints : 6 + a)});
  // The message after << is evaluated only when the check fails, that is when there is an error to
  // dereference. It is EXPECT and not ASSERT because ASSERT cannot be used in a function that
  // returns a value.
  EXPECT_FALSE(ValidateDesign(d).has_value()) << *ValidateDesign(d);
  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  return state;
}

/** The model's lines on a surface of w x h units at `ppi` units per inch, mapped by scale and offset. */
std::vector<PictureLine> ModelLines(const ElementState& state, double w, double h, double ppi, bool stretch,
                                    bool black, double scale = 1.0, QPointF offset = {}) {
  // DrawPattern gets a copy, so the caller's state stays the same for the export it is compared
  // with.
  ElementState copy = state;
  // The value of `ppi` sets what a unit means: at 25.4 units to the inch a unit is a millimetre,
  // as the SVG and PDF checks need, and at 96 it is a pixel of the PNG.
  RecordingSurface surface(w, h, ppi);
  surface.SetScaleModeTwips();
  DrawPattern(copy, surface, stretch, black ? ColorMode::Black : ColorMode::Recorded);
  std::vector<PictureLine> lines;
  // Scale goes first, then the offset, which is therefore in picture pixels. On the PDF page, at
  // 5.906 pixels to the mm and a 20 mm left margin, x = 10 mm becomes 59.1 + 118.1 = 177.2.
  for (const auto& op : surface.Lines())
    lines.push_back({QPointF(op.dx1, op.dy1) * scale + offset, QPointF(op.dx2, op.dy2) * scale + offset, op.color});
  return lines;
}

// Sum of the three channel distances, from 0 to 765, with alpha left out. From the pale yellow
// paper, black is 690 away, blue and green 540 and red 470, which is the scale for the ink levels
// used below.
int Difference(QRgb p, Color c) {
  return std::abs(qRed(p) - RedOf(c)) + std::abs(qGreen(p) - GreenOf(c)) + std::abs(qBlue(p) - BlueOf(c));
}

/** Where lines may leave ink: each line drawn `slack` pixels to either side. */
QImage InkMask(const std::vector<PictureLine>& lines, QSize size, double slack) {
  // Zero means no ink is allowed here. The painter has no antialiasing switched on, so the pen
  // leaves full white or nothing and callers can test for exactly 0.
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(0);
  QPainter p(&mask);
  // A slack of 1.5 gives a pen 3 pixels wide. The round caps carry the mask past both ends of a
  // line as well; with flat caps the soft pixels at line ends would count as stray.
  p.setPen(QPen(Qt::white, 2 * slack, Qt::SolidLine, Qt::RoundCap));
  for (const PictureLine& l : lines) p.drawLine(l.From, l.To);
  return mask;
}

/** Lines that hardly show: fewer than 9 in 10 of their samples have ink within two pixels. */
int FaintLines(const QImage& image, const std::vector<PictureLine>& lines, Color paper, int inkLevel) {
  int faint = 0;
  for (const PictureLine& l : lines) {
    const double length = std::hypot(l.To.x() - l.From.x(), l.To.y() - l.From.y());
    // About one sample for 4 pixels of length, so 40 pixels give 10. The minimum of 3 serves very
    // short lines and keeps the division by samples - 1 below from dividing by zero.
    const int samples = std::max(3, static_cast<int>(length / 4));
    int inked = 0;
    for (int s = 0; s < samples; ++s) {
      // Samples run from 5% to 95% of the line, leaving out its ends. With 10 samples, s = 0 falls
      // at 0.05 and s = 9 at 0.95.
      const QPointF p = l.From + (0.05 + 0.9 * s / (samples - 1)) * (l.To - l.From);
      bool hit = false;
      // Looks through the 5 x 5 pixels around the sample and stops at the first ink, which allows
      // for rounding and for small shifts between renderers.
      for (int dy = -2; dy <= 2 && !hit; ++dy)
        for (int dx = -2; dx <= 2 && !hit; ++dx) {
          // Near the picture's border these can fall outside it, so valid() must be asked before
          // pixel().
          const int x = qRound(p.x()) + dx, y = qRound(p.y()) + dy;
          hit = image.valid(x, y) && Difference(image.pixel(x, y), paper) > inkLevel;
        }
      inked += hit ? 1 : 0;
    }
    // Nine tenths in whole numbers: of 10 samples one may miss, since 90 < 90 is false, but of 3
    // samples none may, since 20 < 27 marks the line as faint.
    faint += inked * 10 < samples * 9 ? 1 : 0;
  }
  return faint;
}

/** Inked pixels outside the mask, inside `area`. */
int StrayInk(const QImage& image, const QImage& mask, Color paper, int inkLevel, QRect area) {
  int stray = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence <=. The area must
  // lie within the image and the mask, as pixels are read here without a valid() check.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Difference(image.pixel(x, y), paper) > inkLevel && qGray(mask.pixel(x, y)) == 0) {
        // The first three finds are reported with their place and colour, and the rest are only
        // counted, so a badly wrong picture does not flood the log.
        if (stray++ < 3) ADD_FAILURE() << "stray ink at " << x << ", " << y << ": " << std::hex << image.pixel(x, y);
      }
  return stray;
}

/** Pixels of nearly a line colour that stand away from every line of that colour. */
int MiscolouredInk(const QImage& image, const std::vector<PictureLine>& lines, double slack) {
  // Grouped by colour so that each colour is checked against a mask of its own lines. Ink lying on
  // a line of another colour then still counts as wrong, which StrayInk cannot see with its one
  // mask for all lines.
  std::map<Color, std::vector<PictureLine>> byColour;
  for (const PictureLine& l : lines) byColour[l.Colour].push_back(l);
  int wrong = 0;
  for (const auto& [colour, own] : byColour) {
    const QImage mask = InkMask(own, image.size(), slack);
    // Below 40 a pixel is nearly the pure colour, so blends with the paper are mostly passed over.
    // The colours used here are at least 150 apart, so one pixel cannot be near two of them.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (Difference(image.pixel(x, y), colour) < 40 && qGray(mask.pixel(x, y)) == 0) ++wrong;
  }
  return wrong;
}

// Settings for a picture of w x h pixels. The cancelling tests start from these too and then
// change Format, so the pixel size stays set there for formats that are not pixel pictures.
ExportSettings PngSettings(int w, int h, bool stretch, bool black = false) {
  ExportSettings s;
  s.Format = ExportFormat::Png;
  s.PixelWidth = w;
  s.PixelHeight = h;
  s.Stretch = stretch;
  s.Black = black;
  return s;
}

// Settings for a drawing of w x h millimetres, the unit in which the SVG's coordinates are
// compared with the model.
ExportSettings SvgSettings(double w, double h, bool stretch, bool black = false) {
  ExportSettings s;
  s.Format = ExportFormat::Svg;
  s.DrawingMm = QSizeF(w, h);
  s.Stretch = stretch;
  s.Black = black;
  return s;
}

// RGB32 gives the pixel checks one layout whatever depth the file was written in. A failed read
// gives a null image, whose size is 0 x 0, so callers check size or isNull() before they look at
// pixels.
QImage ReadPng(const QString& file) {
  QImageReader reader(file, "png");
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Shared by TEST_P and TEST_F tests. The TEST_F ones have no parameter and so must not call
// GetParam().
class ExportTest : public ::testing::TestWithParam<ExportCase> {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder that
  // was not made.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // Removed with its contents when the fixture goes, so files need no clean-up in the tests.
  QTemporaryDir dir;
};

// --- SVG --------------------------------------------------------------------------------

struct SvgLayer {
  // Kept as the text of the attributes. Stroke is used twice: searched for in Label as written,
  // and parsed for the layer's colour.
  QString Id, Label, GroupMode, Stroke;
  std::vector<PictureLine> Lines;
};

// What ParseSvg returns. An empty Error means the file was opened, parsed and had paths of the
// expected form; tests check it first, because the other fields may be incomplete when it is set.
struct SvgDocument {
  QString Width, Height, ViewBox;
  std::vector<QString> RectFills;
  std::vector<SvgLayer> Layers;
  QString Error;
};

// Takes the notations QColor knows, such as #rrggbb. A name it cannot read comes out as black,
// since an invalid QColor has zero channels.
Color ParseColour(const QString& name) {
  const QColor c(name);
  return MakeColor(c.red(), c.green(), c.blue());
}

/** The document as Qt's XML reader sees it: the root's size, rectangles, layers and their lines. */
SvgDocument ParseSvg(const QString& file) {
  SvgDocument doc;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    doc.Error = QStringLiteral("cannot open");
    return doc;
  }
  // The label and groupmode attributes are looked up by this namespace and not by a prefix, so the
  // file may bind any prefix to it.
  const QString inkscape = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");
  QXmlStreamReader xml(&f);
  // One move and one line make one match with four captures: x and y of the start, then of the
  // end. It is static so that the pattern is built once for all calls.
  static const QRegularExpression move(QStringLiteral("M(-?[\\d.]+) (-?[\\d.]+)L(-?[\\d.]+) (-?[\\d.]+)"));
  while (!xml.atEnd()) {
    // End tags are skipped, so group nesting is not followed: a path belongs to the group opened
    // last before it.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    // A view into the reader's own data, valid until the next readNext(), so it is used within
    // this turn of the loop and not stored.
    const QStringView name = xml.name();
    if (name == QStringLiteral("svg")) {
      doc.Width = a.value(QStringLiteral("width")).toString();
      doc.Height = a.value(QStringLiteral("height")).toString();
      doc.ViewBox = a.value(QStringLiteral("viewBox")).toString();
    } else if (name == QStringLiteral("rect")) {
      doc.RectFills.push_back(a.value(QStringLiteral("fill")).toString());
    } else if (name == QStringLiteral("g")) {
      doc.Layers.push_back({a.value(QStringLiteral("id")).toString(), a.value(inkscape, QStringLiteral("label")).toString(),
                            a.value(inkscape, QStringLiteral("groupmode")).toString(),
                            a.value(QStringLiteral("stroke")).toString(), {}});
    } else if (name == QStringLiteral("path") && !doc.Layers.empty()) {
      SvgLayer& layer = doc.Layers.back();
      const QString d = a.value(QStringLiteral("d")).toString();
      // End of the last match, so that nothing between or after the matches goes unnoticed. For
      // "M0 0L1 1M2 2L3 3" the matches are 0 to 8 and 8 to 16, the whole text. "M0 0L1 1L2 2"
      // stops at 8 of 12 characters and is reported as an error.
      qsizetype consumed = 0;
      for (auto it = move.globalMatch(d); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() != consumed) doc.Error = QStringLiteral("path data not of M x y L x y form");
        consumed = m.capturedEnd();
        layer.Lines.push_back({QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                               ParseColour(layer.Stroke)});
      }
      if (consumed != d.size()) doc.Error = QStringLiteral("path data not of M x y L x y form");
    }
  }
  // A malformed document ends the loop too, as atEnd() turns true on an error, so the reader has
  // to be asked how it ended. Its message replaces an earlier one about path data.
  if (xml.hasError()) doc.Error = xml.errorString();
  return doc;
}

TEST_P(ExportTest, SvgHoldsTheModelsLinesInColourLayers) {
  const ExportCase& c = GetParam();
  const ElementState state = PatternOf(c.Type);
  const QString file = File("pattern.svg");
  const ExportResult result = ExportPattern(state, SvgSettings(150.0, 100.0, c.Stretch), file);
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  // Shows that the file is complete on disk when ExportPattern returns and that the reported size
  // is the true one.
  EXPECT_EQ(result.Bytes, QFile(file).size());

  const SvgDocument doc = ParseSvg(file);
  ASSERT_TRUE(doc.Error.isEmpty()) << doc.Error.toStdString();
  EXPECT_EQ(doc.Width, QStringLiteral("150mm"));
  EXPECT_EQ(doc.Height, QStringLiteral("100mm"));
  // With a width of 150mm and a view box 150 wide, one user unit is one millimetre. The path
  // coordinates can therefore be compared with the model without scaling.
  EXPECT_EQ(doc.ViewBox, QStringLiteral("0 0 150 100"));
  ASSERT_EQ(doc.RectFills.size(), 1u);
  EXPECT_EQ(ParseColour(doc.RectFills[0]), kPaleYellow);

  // The layers take the colours in the order they first appear; each keeps its lines' order.
  const std::vector<PictureLine> model = ModelLines(state, 150.0, 100.0, 25.4, c.Stretch, false);
  // Guards against an empty comparison: with no model lines there would be nothing for the loops
  // below to find wrong.
  ASSERT_GT(model.size(), 20u);
  std::vector<Color> order;
  for (const PictureLine& l : model)
    if (std::find(order.begin(), order.end(), l.Colour) == order.end()) order.push_back(l.Colour);
  ASSERT_EQ(doc.Layers.size(), order.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const SvgLayer& layer = doc.Layers[i];
    EXPECT_EQ(layer.GroupMode, QStringLiteral("layer"));
    EXPECT_FALSE(layer.Id.isEmpty());
    EXPECT_TRUE(layer.Label.contains(layer.Stroke)) << layer.Label.toStdString();
    EXPECT_EQ(ParseColour(layer.Stroke), order[i]) << "layer " << i;
    std::vector<PictureLine> want;
    for (const PictureLine& l : model)
      if (l.Colour == order[i]) want.push_back(l);
    ASSERT_EQ(layer.Lines.size(), want.size()) << "layer " << i;
    for (std::size_t k = 0; k < want.size(); ++k) {
      const PictureLine &got = layer.Lines[k], &w = want[k];
      // The largest of the four coordinate differences, in mm. From is compared with From and To
      // with To, so a line drawn backwards fails as well.
      const double err = std::max({std::abs(got.From.x() - w.From.x()), std::abs(got.From.y() - w.From.y()),
                                   std::abs(got.To.x() - w.To.x()), std::abs(got.To.y() - w.To.y())});
      ASSERT_LT(err, 0.01) << "layer " << i << " line " << k;
    }
    total += want.size();
  }
  EXPECT_EQ(total, model.size());
}

TEST_P(ExportTest, SvgAsQtsRendererDrawsItLooksLikeThePngExport) {
  const ExportCase& c = GetParam();
  const ElementState state = PatternOf(c.Type);
  const int w = 900, h = 450;  // 6 pixels to the millimetre
  ASSERT_TRUE(ExportPattern(state, SvgSettings(150.0, 75.0, c.Stretch), File("p.svg")).Ok());
  ASSERT_TRUE(ExportPattern(state, PngSettings(w, h, c.Stretch), File("p.png")).Ok());
  QSvgRenderer renderer(File("p.svg"));
  ASSERT_TRUE(renderer.isValid());
  QImage svg(w, h, QImage::Format_RGB32);
  // Black stands for places the SVG leaves bare. Black is 690 away from the pale yellow, so a bare
  // place counts as ink that the PNG lacks and raises `unmatched`.
  svg.fill(Qt::black);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&svg);
    renderer.render(&p, QRectF(0, 0, w, h));
  }
  const QImage png = ReadPng(File("p.png"));
  ASSERT_EQ(png.size(), QSize(w, h));
  // Ink in either picture has ink of the other nearby.
  int unmatched = 0;
  // The level differs by use: 120 picks out clear ink that needs a partner, while `near` accepts
  // 20, so a faint antialiased edge in the other picture is partner enough.
  const auto inked = [](const QImage& img, int x, int y, int level) {
    return img.valid(x, y) && Difference(img.pixel(x, y), kPaleYellow) > level;
  };
  const auto near = [&](const QImage& img, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (inked(img, x + dx, y + dy, 20)) return true;
    return false;
  };
  int svgInk = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_LT(Difference(svg.pixel(x, y), kBlack), 700) << "the background covers the drawing";
      if (inked(svg, x, y, 120)) ++svgInk;
      if ((inked(svg, x, y, 120) && !near(png, x, y)) || (inked(png, x, y, 120) && !near(svg, x, y))) ++unmatched;
    }
  // Two blank pictures would match perfectly, so a minimum of ink is asked for as well.
  EXPECT_GT(svgInk, 2000);
  EXPECT_EQ(unmatched, 0);
}

// Qt's SVG reader gives up on a path of more than 32,767 parts (a move and a line
// each) and keeps only its start: a pattern drawn in one colour throughout, 10 x 10
// cells of 50 lines to an area, must still read whole there.
TEST_F(ExportTest, AOneColourPatternReadsWholeInQtsRenderer) {
  Design d = LargestDesign();
  d.ElementType = 0;
  d.Fills.clear();
  // Replaces the fills with one blue fill at kMaxLineCount lines for every area, so that a single
  // colour collects as many lines as the design allows.
  for (int a = 0; a < AreaCountOf(d); ++a) d.Fills.push_back({static_cast<std::int16_t>(a), kBlue, kMaxLineCount});
  d.BackColor = kPaleYellow;
  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  const int w = 1000, h = 1000;
  ASSERT_TRUE(ExportPattern(state, SvgSettings(200.0, 200.0, true), File("one.svg")).Ok());
  ASSERT_TRUE(ExportPattern(state, PngSettings(w, h, true), File("one.png")).Ok());
  QImage svg(w, h, QImage::Format_RGB32);
  svg.fill(Qt::white);
  {
    // Made before the renderer, because Qt reports trouble with a file while loading it and those
    // warnings must be caught too.
    const QtWarnings warnings;
    QSvgRenderer renderer(File("one.svg"));
    QPainter p(&svg);
    renderer.render(&p, QRectF(0, 0, w, h));
    EXPECT_TRUE(warnings.Empty()) << warnings.Text().toStdString();
  }
  // The last cells drawn have their ink in Qt's picture as in the PNG export.
  const QImage png = ReadPng(File("one.png"));
  ASSERT_EQ(png.size(), QSize(w, h));
  int pngInk = 0, svgInk = 0;
  // Looks at the last tenth of the rows, 900 to 999. A path that was cut short keeps its start, so
  // missing lines would show here first.
  for (int y = h * 9 / 10; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      pngInk += Difference(png.pixel(x, y), kBlue) < 200;
      svgInk += Difference(svg.pixel(x, y), kBlue) < 200;
    }
  // The band has 100,000 pixels, of which more than 10,000 must be blue. The SVG then needs more
  // than half the PNG's count, which leaves room for two renderers drawing lines of different
  // weight.
  EXPECT_GT(pngInk, w * h / 100);
  EXPECT_GT(svgInk, pngInk / 2);
}

TEST_F(ExportTest, BlackSvgHasOneBlackLayerAndNoBackground) {
  // This pattern has a pale yellow background and several line colours, so the black setting has
  // something to override in both respects.
  const ElementState state = PatternOf(0);
  ASSERT_TRUE(ExportPattern(state, SvgSettings(210.0, 297.0, true, true), File("black.svg")).Ok());
  const SvgDocument doc = ParseSvg(File("black.svg"));
  ASSERT_TRUE(doc.Error.isEmpty());
  EXPECT_TRUE(doc.RectFills.empty());
  ASSERT_EQ(doc.Layers.size(), 1u);
  EXPECT_EQ(ParseColour(doc.Layers[0].Stroke), kBlack);
  EXPECT_EQ(doc.Layers[0].Lines.size(), ModelLines(state, 210.0, 297.0, 25.4, true, true).size());
}

// --- PNG --------------------------------------------------------------------------------

TEST_P(ExportTest, PngInksEveryModelLineAndNothingElse) {
  const ExportCase& c = GetParam();
  const ElementState state = PatternOf(c.Type);
  const int w = 640, h = 480;
  const ExportResult result = ExportPattern(state, PngSettings(w, h, c.Stretch), File("p.png"));
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  const QImage png = ReadPng(File("p.png"));
  ASSERT_EQ(png.size(), QSize(w, h));
  // At 96 units to the inch and the PNG's own size, the model's coordinates are pixels of the
  // picture.
  const std::vector<PictureLine> lines = ModelLines(state, w, h, 96.0, c.Stretch, false);
  // The three checks complete each other: no line missing, no ink elsewhere, no line in a wrong
  // colour. Level 120 asks for clear ink before a line counts as drawn, while level 8 lets hardly
  // a tint pass outside the mask.
  EXPECT_EQ(FaintLines(png, lines, kPaleYellow, 120), 0);
  EXPECT_EQ(StrayInk(png, InkMask(lines, png.size(), 1.5), kPaleYellow, 8, png.rect()), 0);
  EXPECT_EQ(MiscolouredInk(png, lines, 1.5), 0);
}

TEST_F(ExportTest, BlackPngIsBlackOnWhiteAtAnySize) {
  const ElementState state = PatternOf(12);
  // A tiny picture and a long strip. Both go to the same name, so the second export also has to
  // replace an existing file.
  for (const QSize size : {QSize(16, 16), QSize(1000, 90)}) {
    ASSERT_TRUE(ExportPattern(state, PngSettings(size.width(), size.height(), true, true), File("b.png")).Ok());
    const QImage png = ReadPng(File("b.png"));
    ASSERT_EQ(png.size(), size);
    int ink = 0;
    for (int y = 0; y < png.height(); ++y)
      for (int x = 0; x < png.width(); ++x) {
        const QRgb p = png.pixel(x, y);
        EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "grey only";
        ink += qRed(p) < 128 ? 1 : 0;
      }
    EXPECT_GT(ink, 0);
  }
}

// --- PDF --------------------------------------------------------------------------------

TEST_P(ExportTest, PdfIsOnePageOfTheChosenSizeWithTheModelsLines) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
    GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh test)";
  const ExportCase& c = GetParam();
  const ElementState state = PatternOf(c.Type);
  ExportSettings s;
  s.Format = ExportFormat::Pdf;
  s.Page = QPageSize(QPageSize::A5);
  s.Orientation = QPageLayout::Portrait;  // 148 x 210 mm
  // Left, top, right, bottom. On the 148 x 210 mm page they leave 148 - 25 = 123 mm by 210 - 25 =
  // 185 mm for the drawing, the size given to ModelLines below.
  s.MarginsMm = QMarginsF(20.0, 10.0, 5.0, 15.0);
  s.Stretch = c.Stretch;
  const QString file = File("p.pdf");
  ASSERT_TRUE(ExportPattern(state, s, file).Ok());

  const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {file});
  ASSERT_EQ(info.ExitCode, 0) << info.Output.toStdString();
  // The newline in the pattern matters: without it a document of 10 pages would match too.
  EXPECT_TRUE(info.Output.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.Output.toStdString();
  const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info.Output);
  ASSERT_TRUE(size.hasMatch()) << info.Output.toStdString();
  // A5 is 419.53 x 595.28 points. The tolerance lets a size in whole points pass: 420 is 0.47
  // away.
  EXPECT_NEAR(size.captured(1).toDouble(), 148.0 / 25.4 * 72.0, 0.5);
  EXPECT_NEAR(size.captured(2).toDouble(), 210.0 / 25.4 * 72.0, 0.5);

  constexpr int kDpi = 150;
  const QString prefix = File("raster");
  // With -singlefile, pdftoppm adds just ".png" to the prefix and no page number, so the name read
  // below is known beforehand.
  const ToolRun raster = RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                                           QStringLiteral("-singlefile"), file, prefix});
  ASSERT_EQ(raster.ExitCode, 0) << raster.Output.toStdString();
  const QImage page = ReadPng(prefix + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  const double k = kDpi / 25.4;  // raster pixels per millimetre
  const QRectF area(20.0 * k, 10.0 * k, (148.0 - 25.0) * k, (210.0 - 25.0) * k);
  const std::vector<PictureLine> lines =
      ModelLines(state, 123.0, 185.0, 25.4, c.Stretch, false, k, area.topLeft());
  // The ink level is half that used for the PNG, so that a thin line still counts when the PDF
  // rasteriser draws it paler.
  EXPECT_EQ(FaintLines(page, lines, kPaleYellow, 60), 0);
  // Inside the margins, the background box and the lines; outside, white paper.
  const QRect inside = area.toAlignedRect().adjusted(2, 2, -2, -2);
  EXPECT_EQ(StrayInk(page, InkMask(lines, page.size(), 3.0), kPaleYellow, 30, inside), 0);
  // A point 10 mm from the left edge, in the middle of the 20 mm margin, at half the page's
  // height. The next check takes a point 4 mm down in the 10 mm top margin. Both must be pure
  // white.
  EXPECT_EQ(Difference(page.pixel(qRound(10 * k), qRound(105 * k)), kWhite), 0) << "the left margin is bare";
  EXPECT_EQ(Difference(page.pixel(qRound(74 * k), qRound(4 * k)), kWhite), 0) << "the top margin is bare";
}

// Runs each of the four TEST_P tests for five elements, with both stretched and kept proportions
// among them. The last argument turns Name into the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Elements, ExportTest,
                         ::testing::Values(ExportCase{"SquareSides", 0, true}, ExportCase{"SquareKeptShape", 2, false},
                                           ExportCase{"Circle", kCircleType, true}, ExportCase{"HexStar", 12, false},
                                           ExportCase{"Pentagon", 13, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- failing and cancelling -------------------------------------------------------------

TEST_F(ExportTest, ACancelledOrFailedExportLeavesNoFileAndKeepsTheOldOne) {
  const ElementState state = PatternOf(12);
  const QString file = File("kept.png");
  {
    // The inner block closes the file, so its text is on disk before the first export starts.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the earlier file");
  }
  // All three formats aim at the same file, so its old text has to survive three cancelled exports
  // in a row.
  for (ExportFormat format : {ExportFormat::Png, ExportFormat::Svg, ExportFormat::Pdf}) {
    ExportSettings s = PngSettings(800, 600, true);
    s.Format = format;
    ExportProgress progress;
    // Set before the export starts, so it must be noticed without help from a checkpoint callback.
    progress.Cancel = true;
    const ExportResult result = ExportPattern(state, s, file, &progress);
    EXPECT_EQ(result.Outcome, ExportResult::Status::Cancelled);
  }
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("the earlier file"));
  // Hidden files are listed too, so a temporary file left behind under a dotted name would be
  // found.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.png")});

  const ExportResult missing = ExportPattern(state, PngSettings(64, 64, true), File("no/such/folder/p.png"));
  EXPECT_EQ(missing.Outcome, ExportResult::Status::Failed);
  EXPECT_TRUE(missing.Error.contains(QStringLiteral("p.png"))) << missing.Error.toStdString();

  // One pixel over the limit of 16384 that the message must name. The refusal must not leave a
  // file either.
  const ExportResult tooBig = ExportPattern(state, PngSettings(16385, 64, true), File("big.png"));
  EXPECT_EQ(tooBig.Outcome, ExportResult::Status::Failed);
  EXPECT_TRUE(tooBig.Error.contains(QStringLiteral("16384"))) << tooBig.Error.toStdString();
  EXPECT_FALSE(QFile::exists(File("big.png")));
}

// A cancel that comes while the file is half made: each format stops at its next
// checkpoint, and the old file stays as it was.
TEST_F(ExportTest, ACancelMidwayLeavesTheOldFile) {
  Design d = StartDesign();  // the largest pattern: 10 x 10 hex stars, every area at 50 lines
  d.ElementType = 12;
  d.PatternRows = d.PatternCols = 10;
  d.Cells = std::vector<bool>(100, true);
  for (int a = 0; a < AreaCountOf(d); ++a) d.Fills.push_back({static_cast<std::int16_t>(a), kBlue, 50});
  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  for (ExportFormat format : {ExportFormat::Png, ExportFormat::Svg, ExportFormat::Pdf}) {
    // Each format has a file of its own here, which makes three files to count at the end.
    const QString file = dir.filePath(QStringLiteral("kept.") + SuffixOf(format));
    {
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("the earlier file");
    }
    ExportSettings s = PngSettings(2048, 2048, true);
    s.Format = format;
    ExportProgress progress;
    // Atomic because checkpoints may be reached from several drawing threads. fetch_add returns 0
    // to exactly one caller, which then sets Cancel. The callback holds references to both locals,
    // which outlive the export.
    std::atomic<int> checkpoints{0};
    progress.Checkpoint = [&] {
      if (checkpoints.fetch_add(1) == 0) progress.Cancel = true;
    };
    const ExportResult result = ExportPattern(state, s, file, &progress);
    EXPECT_EQ(result.Outcome, ExportResult::Status::Cancelled) << SuffixOf(format).toStdString();
    // Proves that the export got as far as a checkpoint, and so that it was stopped on the way and
    // not before it began.
    EXPECT_GT(checkpoints.load(), 0) << SuffixOf(format).toStdString();
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the earlier file")) << SuffixOf(format).toStdString();
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(ExportTest, APngWithNothingToDrawIsThePlainBackground) {
  ElementState state = PatternOf(12);
  // Changed after PatternOf has applied a valid design, so the rest of the state is still that of
  // a filled pattern.
  state.ElementType = -1;  // no element: no cells, no lines
  ASSERT_TRUE(ExportPattern(state, PngSettings(300, 200, true, true), File("plain.png")).Ok());
  const QImage png = ReadPng(File("plain.png"));
  ASSERT_EQ(png.size(), QSize(300, 200));
  // Counts pixels that are not white. The mask drops the top byte, which is alpha and says nothing
  // about the colour.
  int other = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) other += (png.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
  EXPECT_EQ(other, 0) << "black export: white paper only";
}

/** Holds the process to what it uses now and `headroom` bytes more of address space while it lives. */
class AddressSpaceLimit {
 public:
  // The first number in statm is the process's total size in pages. With 50,000 pages of 4096
  // bytes and 4 MiB of headroom the limit becomes 204,800,000 + 4,194,304 = 208,994,304 bytes.
  explicit AddressSpaceLimit(rlim_t headroom) {
    ok_ = getrlimit(RLIMIT_AS, &saved_) == 0;
    QFile statm(QStringLiteral("/proc/self/statm"));
    const rlim_t used = statm.open(QIODevice::ReadOnly)
                            ? statm.readAll().split(' ').value(0).toULongLong() * static_cast<rlim_t>(sysconf(_SC_PAGESIZE))
                            : 0;
    rlimit tight = saved_;
    // Only the soft limit is lowered. The hard one stays as saved, so an ordinary process may
    // raise the soft limit again in the destructor.
    tight.rlim_cur = used + headroom;
    // The conditions are tested in order, so no limit is set when the old one or the size in use
    // could not be read.
    ok_ = ok_ && used > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  // Must be checked after construction: when it is false the process may be running without the
  // limit, and a test of low memory would prove nothing.
  bool Ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

TEST_F(ExportTest, APosterNeedsLittleMemoryAndAnExportShortOfItKeepsTheOldFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limits here allow";
#else
  const ElementState state = PatternOf(12);
  const QString file = File("kept.png");
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the earlier file");
  }
  // Too little even for the threads and the rooms they draw in. A process that
  // has exported before keeps that memory for the next export, so this part runs
  // in a fresh process of its own (the test binary started again for this test).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The fresh process runs this test from its start, so it makes its own folder and old file
  // before it gets here. The limit ends with its block, so the checks that follow have memory
  // again. Exit code 0 needs all five conditions; the line on stderr tells which one failed.
  EXPECT_EXIT(
      {
        ExportResult result;
        bool limited = false;
        {
          AddressSpaceLimit limit(rlim_t{4} << 20);
          limited = limit.Ok();
          if (limited) result = ExportPattern(state, PngSettings(16384, 16384, true), file);
        }
        QFile old(file);
        const bool kept = old.open(QIODevice::ReadOnly) && old.readAll() == QByteArray("the earlier file");
        const bool alone =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("kept.png")};
        const bool failed = result.Outcome == ExportResult::Status::Failed;
        const bool named = result.Error.contains(file);
        std::fprintf(stderr, "limited %d, failed %d, error names the file %d, old file kept %d, no other file %d: %s\n",
                     limited, failed, named, kept, alone, qPrintable(result.Error));
        std::fflush(stderr);
        std::_Exit(limited && failed && named && kept && alone ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The whole 16384 x 16384 picture would be a gigabyte; drawn band by band, it fits in a quarter of that.
  ExportResult result;
  {
    // The limit counts from what the process uses at this moment, so memory held from earlier
    // tests is not charged against the 256 MiB.
    AddressSpaceLimit limit(rlim_t{256} << 20);
    ASSERT_TRUE(limit.Ok());
    result = ExportPattern(state, PngSettings(16384, 16384, true), file);
  }
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  // Asking for the size reads the header alone, so the picture is not decoded into a gigabyte of
  // memory here.
  QImageReader reader(file, "png");
  EXPECT_EQ(reader.size(), QSize(16384, 16384));
  EXPECT_GT(result.Bytes, 1'000'000);
#endif
}

TEST_F(ExportTest, APngInAFolderKeptInMemoryHoldsNoMoreRoomThanItsSize) {
  // The writer takes the file's room ahead of its writes there: what it did not write must be given back.
  struct statfs info {};
  // The order matters: `info` is filled only if statfs succeeds. Free room is blocks times block
  // size, and at least 64 MiB is asked for.
  if (::statfs("/dev/shm", &info) != 0 || static_cast<long>(info.f_type) != TMPFS_MAGIC ||
      static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_bsize) < (qint64{64} << 20))
    GTEST_SKIP() << "no roomy tmpfs at /dev/shm";
  // Not the fixture's folder, which may lie on a disk. Qt replaces the XXXXXX with a unique ending
  // and removes the folder at the end of the test.
  QTemporaryDir ram(QStringLiteral("/dev/shm/vantrel-test-XXXXXX"));
  ASSERT_TRUE(ram.isValid());
  const QString file = ram.filePath(QStringLiteral("poster.png"));
  const ExportResult result = ExportPattern(PatternOf(12), PngSettings(3000, 2400, true), file);
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_GT(st.st_size, 100'000);
  EXPECT_EQ(st.st_size, result.Bytes);
  const qint64 page = 4096;
  // st_blocks counts units of 512 bytes, and the file may fill up its last page. A size of 100,001
  // bytes rounds up to 25 pages, or 102,400 bytes; room beyond that was taken and not given back.
  EXPECT_LE(static_cast<qint64>(st.st_blocks) * 512, (static_cast<qint64>(st.st_size) + page - 1) / page * page);
  // Reading the whole picture shows that giving back the spare room did not cut off data.
  QImage back;
  ASSERT_TRUE(back.load(file, "PNG"));
  EXPECT_EQ(back.size(), QSize(3000, 2400));
}

TEST_F(ExportTest, ProgressRunsToTheEnd) {
  const ElementState state = PatternOf(12);
  ExportProgress progress;
  ASSERT_TRUE(ExportPattern(state, SvgSettings(100.0, 100.0, true), File("p.svg"), &progress).Ok());
  EXPECT_EQ(progress.Permille.load(), 1000);
  // The count worked out without an export must agree with the number of lines that drawing really
  // gives.
  EXPECT_EQ(CountPatternLines(state), ModelLines(state, 100.0, 100.0, 25.4, true, false).size());
}

}  // namespace
}  // namespace vantrel
