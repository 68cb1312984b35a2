// Plotter files read back by readers of their own: the plotter SVG by Qt's XML
// reader, Qt's renderer and rsvg-convert, HPGL by a small parser and by hp2xx,
// G-code by a small parser; every line of the picture once (twice where kept) at
// its place, pens and layers named and numbered, the sheet and margins exact.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "model/design/design.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"
#include "render/pattern_export.h"
#include "render/plotter/plotter_export.h"
#include "tool_run.h"

namespace vantrel {
namespace {

// Exports a pattern with shared edges as plotter SVG, HPGL and G-code and checks that the files
// draw its lines. The readers turn their formats into a common ReadPlot in sheet millimetres with
// y down, which ExpectEveryLineOnce compares with ModelSegments, the lines a RecordingSurface
// records for the area inside the margins. Pens are numbered from 1 in the order in which the
// model first uses their colours, and the tests rely on that to get from a pen number to a colour.
// Further tests compare rendered pictures with the PNG export and cover options, refused settings
// and cancelling.
constexpr Color kRed = MakeColor(220, 0, 0);
constexpr Color kBlue = MakeColor(0, 0, 230);
constexpr Color kGreen = MakeColor(0, 150, 0);

/** A 3 x 2 grid of the Sides square, every area filled in three colours: neighbouring cells share edges. */
ElementState SharedEdgePattern() {
  Design d = StartDesign();
  d.PatternRows = 2;
  d.PatternCols = 3;
  d.Cells = std::vector<bool>(6, true);
  // Red stands at both ends, so areas 0 and 3 share a pen: with four areas there are three pens,
  // and one of them has lines from two areas.
  const Color colours[] = {kRed, kBlue, kGreen, kRed};
  // Line counts grow with the area, 8, 9, 10 and so on, so that the areas differ in their lines as
  // well as in colour.
  for (int a = 0; a < AreaCountOf(d); ++a)
    d.Fills.push_back({static_cast<std::int16_t>(a), colours[a % 4], static_cast<std::int16_t>(8 + a)});
  EXPECT_FALSE(ValidateDesign(d).has_value());
  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  return state;
}

// Ends in sheet millimetres, y down. The direction is kept as drawn, but SegmentBag ignores it
// when matching, since a plotter may draw a line from either end.
struct Segment {
  double X1, Y1, X2, Y2;
};

/** The pattern's lines by colour, the colours in the order they first appear (pen 1, 2, ...). */
struct Segments {
  // Needed beside the map, which sorts by colour value and so loses the order of appearance. Pen n
  // has the colour at index n - 1.
  std::vector<Color> Order;
  std::map<Color, std::vector<Segment>> Lines;
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& [c, l] : Lines) n += l.size();
    return n;
  }
};

/** The pattern's lines as the drawing code gives them, on the sheet inside the margins. */
Segments ModelSegments(const ElementState& state, double w, double h, double margin, bool black = false) {
  ElementState copy = state;
  // The drawing area is the sheet less a margin on both sides: a 297 x 210 sheet with 12 mm
  // margins leaves 273 x 186.
  RecordingSurface surface(w - 2 * margin, h - 2 * margin, 25.4);  // a pixel is a millimetre
  surface.SetScaleModeTwips();
  DrawPattern(copy, surface, true, black ? ColorMode::Black : ColorMode::Recorded);
  Segments out;
  for (const auto& op : surface.Lines()) {
    // Must be asked before the next statement, whose operator[] creates the entry; afterwards a
    // colour would not look new.
    if (!out.Lines.count(op.color)) out.Order.push_back(op.color);
    // Moves the line from the drawing area onto the sheet: its corner (0, 0) becomes (margin,
    // margin).
    out.Lines[op.color].push_back({op.dx1 + margin, op.dy1 + margin, op.dx2 + margin, op.dy2 + margin});
  }
  return out;
}

/** Segments in buckets of 0.5 mm, matched within a tolerance either way round. */
class SegmentBag {
 public:
  // The tolerance is in mm for each coordinate and has to stay well below the bucket size of 0.5,
  // because Find looks no further than the neighbouring buckets.
  explicit SegmentBag(double tolerance) : tol_(tolerance) {}
  /** Adds a segment; with `once`, not when one like it is in already. */
  void Add(const Segment& s, bool once) {
    // This is how expected lines lose their duplicates: a shared edge drawn by two cells is kept
    // once, even if the second cell draws it the other way round.
    if (once && Find(s, false)) return;
    bucket_[KeyOf(s)].push_back(s);
    ++size_;
  }
  /** Finds a segment like `s`, and takes it out when `take`. */
  bool Find(const Segment& s, bool take) {
    const auto [kx, ky] = KeyOf(s);
    // Two matching segments can have midpoints on either side of a bucket border, so the eight
    // buckets around the segment's own are searched too.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        auto it = bucket_.find({kx + dx, ky + dy});
        if (it == bucket_.end()) continue;
        for (auto e = it->second.begin(); e != it->second.end(); ++e)
          if (Same(*e, s)) {
            if (take) {
              // Erasing makes the iterator invalid, which does no harm because the function
              // returns straight after. One call takes out one segment, so a line expected twice
              // has to be found twice.
              it->second.erase(e);
              --size_;
            }
            return true;
          }
      }
    return false;
  }
  // What is left after the plotted lines were taken out, that is the number of expected lines that
  // were not drawn.
  std::size_t Size() const { return size_; }

 private:
  // The key comes from the midpoint, which is the same in both directions. From (10, 20) to (14,
  // 20) the midpoint is (12, 20) and the key (24, 40), and so it is for the line drawn back.
  std::pair<long, long> KeyOf(const Segment& s) const {
    return {std::lround((s.X1 + s.X2) / 2 / 0.5), std::lround((s.Y1 + s.Y2) / 2 / 0.5)};
  }
  bool Same(const Segment& a, const Segment& b) const {
    // Compares single coordinates. Segments that merely share a midpoint land in one bucket, and
    // this test of their ends tells them apart.
    const auto near = [this](double u, double v) { return std::abs(u - v) <= tol_; };
    return (near(a.X1, b.X1) && near(a.Y1, b.Y1) && near(a.X2, b.X2) && near(a.Y2, b.Y2)) ||
           (near(a.X1, b.X2) && near(a.Y1, b.Y2) && near(a.X2, b.X1) && near(a.Y2, b.Y1));
  }
  double tol_;
  std::size_t size_ = 0;
  std::map<std::pair<long, long>, std::vector<Segment>> bucket_;
};

/** What a reader found in a plotter file. */
struct ReadPlot {
  /** Pen numbers in the order they plot, with their colours where the file names them. */
  std::vector<std::pair<int, Color>> Pens;
  /** Segments drawn by each pen number. */
  std::map<int, std::vector<Segment>> Lines;
  // Strokes in the file: polylines in the SVG, changes from pen down to pen up in HPGL and G-code.
  // A repeated pen-up does not count.
  int PenLifts = 0;
  // Empty when the reader understood the whole file. A later problem replaces an earlier one, so
  // it names the last one met.
  QString Error;
};

// A name that QColor cannot read gives black, as an invalid QColor has zero channels.
Color ColourNamed(const QString& name) {
  const QColor c(name);
  return MakeColor(c.red(), c.green(), c.blue());
}

// A file that cannot be opened reads as empty, so a comparison with expected text fails without a
// separate check.
QByteArray Contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- readers --------------------------------------------------------------------------------

struct SvgFacts {
  QString Width, Height, ViewBox;
  struct Layer {
    // Kept as written in the file, since a test compares the exact spelling of id, label and pen
    // width.
    QString Id, Label, Mode, Stroke, StrokeWidth;
  };
  std::vector<Layer> Layers;
  ReadPlot Plot;
};

SvgFacts ReadPlotterSvg(const QString& file) {
  SvgFacts facts;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    facts.Plot.Error = QStringLiteral("cannot open");
    return facts;
  }
  const QString inkscape = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");
  QXmlStreamReader xml(&f);
  // The pen of the group opened last. Polylines met before the first group would go to pen 0, a
  // number the model does not have.
  int pen = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QStringLiteral("svg")) {
      facts.Width = a.value(QStringLiteral("width")).toString();
      facts.Height = a.value(QStringLiteral("height")).toString();
      facts.ViewBox = a.value(QStringLiteral("viewBox")).toString();
    } else if (xml.name() == QStringLiteral("g")) {
      facts.Layers.push_back({a.value(QStringLiteral("id")).toString(), a.value(inkscape, QStringLiteral("label")).toString(),
                              a.value(inkscape, QStringLiteral("groupmode")).toString(),
                              a.value(QStringLiteral("stroke")).toString(),
                              a.value(QStringLiteral("stroke-width")).toString()});
      // A label starts with the pen number: "3 #dc0000" gives 3. Text that is not a number gives
      // 0, which ExpectEveryLineOnce refuses because pens run from 1.
      pen = facts.Layers.back().Label.section(QLatin1Char(' '), 0, 0).toInt();
      facts.Plot.Pens.push_back({pen, ColourNamed(facts.Layers.back().Stroke)});
    } else if (xml.name() == QStringLiteral("polyline")) {
      // Points are written "x,y x,y": a space parts the points and a comma the two numbers.
      // Anything else shows up as a bad point.
      const QStringList points = a.value(QStringLiteral("points")).toString().split(QLatin1Char(' '));
      std::vector<QPointF> at;
      for (const QString& p : points) {
        bool okX = false, okY = false;
        at.emplace_back(p.section(QLatin1Char(','), 0, 0).toDouble(&okX), p.section(QLatin1Char(','), 1, 1).toDouble(&okY));
        if (!okX || !okY) facts.Plot.Error = QStringLiteral("bad point '%1'").arg(p);
      }
      // Neighbouring points are joined, so "0,0 10,0 10,5" gives two segments. The whole polyline
      // still counts as one lift, because the pen stays down along it.
      for (std::size_t i = 1; i < at.size(); ++i)
        facts.Plot.Lines[pen].push_back({at[i - 1].x(), at[i - 1].y(), at[i].x(), at[i].y()});
      ++facts.Plot.PenLifts;
    } else if (xml.name() == QStringLiteral("path") || xml.name() == QStringLiteral("line")) {
      // The reader takes lines from polylines alone, so these elements are reported and not
      // silently left out of the comparison.
      facts.Plot.Error = QStringLiteral("a path or line where polylines were expected");
    }
  }
  if (xml.hasError()) facts.Plot.Error = xml.errorString();
  return facts;
}

/** HPGL: IN; SP n; PU x,y; PD x,y,...; in plotter units, read back to sheet mm (y down) on a sheet `heightMm` high. */
ReadPlot ReadHpgl(const QByteArray& text, double heightMm, QString* firstCommand = nullptr) {
  ReadPlot plot;
  int pen = 0;
  bool down = false;
  double x = 0, y = 0;
  bool first = true;
  for (QByteArray command : text.split(';')) {
    command = command.trimmed();
    if (command.isEmpty()) continue;
    const QByteArray op = command.left(2);
    // Lets the caller check the opening command, which must be IN for a plotter to start from a
    // known state.
    if (first && firstCommand) *firstCommand = QString::fromLatin1(op);
    first = false;
    // A bare "PU" needs an empty list. Splitting empty text would give one empty item, an odd
    // number of coordinates, and so a false error.
    const QList<QByteArray> numbers = command.mid(2).isEmpty() ? QList<QByteArray>() : command.mid(2).split(',');
    if (op == "IN") continue;
    if (op == "SP") {
      pen = numbers.value(0).toInt();
      // SP0 puts the pen away and is not listed as a pen. HPGL names no colours, so 0 is stored,
      // which tells ExpectEveryLineOnce to skip the colour check.
      if (pen > 0) plot.Pens.push_back({pen, 0});
      continue;
    }
    if (op != "PU" && op != "PD") {
      plot.Error = QStringLiteral("unknown command ") + QString::fromLatin1(command);
      continue;
    }
    // Counted at the change from down to up and before `down` is updated, so the last stroke is
    // counted only if the file lifts the pen at its end.
    if (op == "PU" && down) ++plot.PenLifts;
    down = op == "PD";
    if (numbers.size() % 2 != 0) plot.Error = QStringLiteral("odd coordinates in ") + QString::fromLatin1(command);
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
      // There are 40 units to the mm, and HPGL's y runs up from the sheet's bottom edge. On a
      // sheet 210 mm high, y = 8400 is 210 mm up and so 0 from the top.
      const double nx = numbers[i].toDouble() / 40.0, ny = heightMm - numbers[i + 1].toDouble() / 40.0;
      // The segment starts where the last command left the pen, which is why the position is also
      // followed while the pen is up.
      if (down) plot.Lines[pen].push_back({x, y, nx, ny});
      x = nx;
      y = ny;
    }
  }
  return plot;
}

// What ReadGcode found beside the lines: how the file is set up, where it pauses and at which
// speeds it moves.
struct GcodeFacts {
  ReadPlot Plot;
  // True only if G21 G90 came before the first line was drawn; a later one would leave earlier
  // coordinates open to another unit or mode.
  bool MillimetresAbsolute = false;
  int Pauses = 0;
  std::vector<QString> PenComments;
  // F words sorted by the move they stand on, G1 or G0. An F inside a pen command is not among
  // them, because those lines are matched whole.
  std::vector<double> DrawFeeds, TravelFeeds;
};

/**
 * G-code as a controller runs it: G21 G90 first, the pen lowered and lifted by
 * the two commands given, G0 travel and G1 drawing with X, Y and F words; sheet
 * positions from machine ones by `toSheet`.
 */
GcodeFacts ReadGcode(const QByteArray& text, const QString& penUp, const QString& penDown,
                     const std::function<QPointF(double, double)>& toSheet) {
  GcodeFacts facts;
  bool down = false;
  double x = 0, y = 0;
  int pen = 0;
  static const QRegularExpression penComment(QStringLiteral("^; pen (\\d+): (#[0-9a-f]{6})$"));
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty()) continue;
    // Has to come before comments are stripped, since the pen's number and colour stand in nothing
    // but a comment.
    if (const auto m = penComment.match(line); m.hasMatch()) {
      pen = m.captured(1).toInt();
      facts.Plot.Pens.push_back({pen, ColourNamed(m.captured(2))});
      facts.PenComments.push_back(line);
      continue;
    }
    // Pen commands are compared as whole lines before moves are parsed. A command such as "G0 Z5"
    // would otherwise be taken for travel and its Z word reported as unknown.
    if (line == penDown) {
      down = true;
      continue;
    }
    if (line == penUp) {
      if (down) ++facts.Plot.PenLifts;
      down = false;
      continue;
    }
    // Drops a comment at the end of a line; a line that was just a comment is then empty and
    // skipped.
    const QString code = line.section(QLatin1Char(';'), 0, 0).trimmed();
    if (code.isEmpty()) continue;
    if (code == QStringLiteral("G21 G90")) {
      // Lines is still empty if nothing was drawn yet, so its emptiness records whether the
      // setting came in time.
      facts.MillimetresAbsolute = facts.Plot.Lines.empty();
      continue;
    }
    if (code == QStringLiteral("M0")) {
      ++facts.Pauses;
      continue;
    }
    const QStringList words = code.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString g = words.value(0);
    if (g != QStringLiteral("G0") && g != QStringLiteral("G1")) {
      facts.Plot.Error = QStringLiteral("unknown line ") + line;
      continue;
    }
    // A coordinate that is not named keeps its last value, as on a controller: after X10 Y20, a
    // line "G1 X15" ends at (15, 20).
    double nx = x, ny = y;
    for (const QString& w : words.mid(1)) {
      const double v = w.mid(1).toDouble();
      if (w.startsWith(QLatin1Char('X'))) nx = v;
      else if (w.startsWith(QLatin1Char('Y'))) ny = v;
      else if (w.startsWith(QLatin1Char('F'))) (g == QStringLiteral("G0") ? facts.TravelFeeds : facts.DrawFeeds).push_back(v);
      else facts.Plot.Error = QStringLiteral("unknown word ") + w;
    }
    // Pen state and kind of move must agree: drawing moves need the pen down and travel needs it
    // up, or a line would be missing or an extra one drawn.
    if (g == QStringLiteral("G1") && !down) facts.Plot.Error = QStringLiteral("G1 with the pen up");
    if (g == QStringLiteral("G0") && down) facts.Plot.Error = QStringLiteral("G0 with the pen down");
    if (g == QStringLiteral("G1")) {
      // Both ends are converted just for the stored segment, while x and y stay in machine
      // coordinates for the next move.
      const QPointF a = toSheet(x, y), b = toSheet(nx, ny);
      facts.Plot.Lines[pen].push_back({a.x(), a.y(), b.x(), b.y()});
    }
    x = nx;
    y = ny;
  }
  return facts;
}

/**
 * Every line of the model is drawn by the pen of its colour once (as often as the
 * pattern draws it, when kept), within `tolerance` mm of its place; nothing else is drawn.
 */
void ExpectEveryLineOnce(const ReadPlot& plot, const Segments& model, double tolerance, bool kept) {
  // A fatal failure here leaves this function and not the test that called it. The colours and
  // lines are not compared when the reader had trouble.
  ASSERT_TRUE(plot.Error.isEmpty()) << plot.Error.toStdString();
  std::vector<int> numbers;
  for (const auto& [n, colour] : plot.Pens) {
    numbers.push_back(n);
    // The range is checked before indexing. A pen number outside it is not lost: the comparison of
    // the sorted numbers below fails on it.
    if (colour != 0 && n >= 1 && n <= static_cast<int>(model.Order.size())) {
      EXPECT_EQ(colour, model.Order[static_cast<std::size_t>(n - 1)]) << "pen " << n;
    }
  }
  // Sorted because the plotting order is free here and other tests check it. A pen listed twice
  // makes the list too long and a missing one too short, so both fail.
  std::sort(numbers.begin(), numbers.end());
  std::vector<int> all(model.Order.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i) + 1;
  ASSERT_EQ(numbers, all) << "every pen once";
  std::size_t drawnTwice = 0;
  for (int n : all) {
    const Color colour = model.Order[static_cast<std::size_t>(n - 1)];
    // Starts with the lines that should be drawn. Plotted lines are taken out as they are found,
    // so an extra line finds no partner and an undrawn one remains.
    SegmentBag want(tolerance);
    // Holds each line once, with a tight tolerance, so that the difference in size from `want`
    // tells how many lines are repeats.
    SegmentBag unique(0.002);
    for (const Segment& s : model.Lines.at(colour)) {
      want.Add(s, !kept);
      unique.Add(s, true);
    }
    drawnTwice += want.Size() - unique.Size();
    int added = 0;
    // A pen without lines has no entry. That is no error at this point, because its expected lines
    // then remain in `want` and are reported below.
    const auto found = plot.Lines.find(n);
    if (found != plot.Lines.end())
      for (const Segment& s : found->second)
        if (!want.Find(s, true) && added++ < 3)
          ADD_FAILURE() << "pen " << n << " draws a line the pattern has not: " << s.X1 << "," << s.Y1 << " - " << s.X2
                        << "," << s.Y2;
    EXPECT_EQ(added, 0) << "pen " << n;
    EXPECT_EQ(want.Size(), 0u) << "lines of pen " << n << " not drawn";
  }
  if (kept) {
    // Without repeated lines in the pattern, keeping duplicates and dropping them would give the
    // same file and the kept cases would test nothing.
    EXPECT_GT(drawnTwice, 0u) << "the pattern draws shared edges twice";
  }
}

ExportSettings PlotSettings(ExportFormat format, double w, double h, double margin) {
  ExportSettings s;
  s.Format = format;
  // ExactMatch keeps the sheet as given. A policy that also matches across orientations could take
  // 297 x 210 for an upright A4 and swap its sides. For the same reason the orientation stays
  // Portrait even when the sheet is wider than high.
  s.Page = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  s.Orientation = QPageLayout::Portrait;
  s.MarginsMm = QMarginsF(margin, margin, margin, margin);
  return s;
}

// Base of all plotter tests and free of parameters, so suites with different parameter types can
// be derived from it.
class PlotterFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir;
};

// A format with the choice to keep duplicates. Name becomes part of the test's name and must be
// unique in the list.
struct FormatCase {
  const char* Name;
  ExportFormat Format;
  bool Keep;
};
std::ostream& operator<<(std::ostream& os, const FormatCase& c) { return os << c.Name; }

// Adds the parameter to the shared fixture; GetParam() comes from the second base.
class EveryLineOnce : public PlotterFiles, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(EveryLineOnce, ReadBackFromTheFile) {
  const FormatCase& c = GetParam();
  const ElementState state = SharedEdgePattern();
  ExportSettings s = PlotSettings(c.Format, 297.0, 210.0, 12.0);
  s.Plotter.KeepDuplicates = c.Keep;
  const QString file = File(c.Format == ExportFormat::Hpgl ? "p.hpgl" : c.Format == ExportFormat::Gcode ? "p.gcode" : "p.svg");
  const ExportResult result = ExportPattern(state, s, file);
  ASSERT_TRUE(result.Ok()) << result.Error.toStdString();
  EXPECT_EQ(result.Bytes, QFileInfo(file).size());
  const Segments model = ModelSegments(state, 297.0, 210.0, 12.0);
  // Three pens are needed for the later checks to mean anything: with one colour a mixed-up pen
  // number could not show.
  ASSERT_EQ(model.Order.size(), 3u);
  ReadPlot plot;
  double tolerance = 0.0015;
  if (c.Format == ExportFormat::PlotterSvg) {
    plot = ReadPlotterSvg(file).Plot;
  } else if (c.Format == ExportFormat::Hpgl) {
    QString first;
    plot = ReadHpgl(Contents(file), 210.0, &first);
    EXPECT_EQ(first, QStringLiteral("IN"));
    // HPGL coordinates are whole units of 0.025 mm, so rounding may move one by 0.0125 mm. Added
    // to the tolerance of the other formats that makes 0.014 mm.
    tolerance = 0.5 / 40.0 + 0.0015;  // half a plotter unit
  } else {
    // The plotter settings were left alone, so these are the default pen commands. The default
    // origin is the lower left corner, hence 210 - y to get back to y down.
    const GcodeFacts g = ReadGcode(Contents(file), QStringLiteral("M5"), QStringLiteral("M3 S1000"),
                                   [](double x, double y) { return QPointF(x, 210.0 - y); });
    EXPECT_TRUE(g.MillimetresAbsolute);
    plot = g.Plot;
  }
  ExpectEveryLineOnce(plot, model, tolerance, c.Keep);
  // Each polyline is one lift, as the report counts them.
  QString error;
  // Plans the same plot again with the same settings, so the report describes the file just read.
  const auto job = PlanPlot(state, s, &error);
  ASSERT_TRUE(job);
  EXPECT_EQ(static_cast<std::size_t>(plot.PenLifts), job->Report.Total.Lifts);
}

// Each format runs twice, with shared edges drawn once and with the duplicates kept.
INSTANTIATE_TEST_SUITE_P(Formats, EveryLineOnce,
                         ::testing::Values(FormatCase{"PlotterSvg", ExportFormat::PlotterSvg, false},
                                           FormatCase{"PlotterSvgKeepingDuplicates", ExportFormat::PlotterSvg, true},
                                           FormatCase{"Hpgl", ExportFormat::Hpgl, false},
                                           FormatCase{"HpglKeepingDuplicates", ExportFormat::Hpgl, true},
                                           FormatCase{"Gcode", ExportFormat::Gcode, false},
                                           FormatCase{"GcodeKeepingDuplicates", ExportFormat::Gcode, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- pictures: hp2xx, rsvg-convert and Qt's renderer against the PNG export ------------------

bool Inked(const QImage& image, int x, int y) { return image.valid(x, y) && qGray(image.pixel(x, y)) < 160; }

// Looks through a square of 2r + 1 pixels, 5 x 5 for r = 2. Places outside the picture count as
// bare, as Inked checks them.
bool InkNear(const QImage& image, int x, int y, int r) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (Inked(image, x + dx, y + dy)) return true;
  return false;
}

/** Compares the ink of two pictures of one drawing: each inked pixel has ink within two pixels in the other. */
void ExpectSameInk(const QImage& got, const QImage& png, const char* reader) {
  // Only the common part is compared. The reader's picture may be up to 2 pixels smaller than the
  // PNG, which allows for rounding of the sheet's size.
  const int w = std::min(got.width(), png.width()), h = std::min(got.height(), png.height());
  ASSERT_GE(w, png.width() - 2);
  ASSERT_GE(h, png.height() - 2);
  int ink = 0, unmatched = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Both directions are needed: ink in `got` alone is something extra, ink in `png` alone is
      // something missing.
      const bool a = Inked(got, x, y), b = Inked(png, x, y);
      ink += a ? 1 : 0;
      if ((a && !InkNear(png, x, y, 2)) || (b && !InkNear(got, x, y, 2))) ++unmatched;
    }
  // Blank pictures must not pass for equal ones. The next limit is under one in a hundred: with
  // 6,000 inked pixels up to 59 may lack a partner.
  EXPECT_GT(ink, 5000) << reader;
  EXPECT_LT(unmatched, ink / 100) << reader << ": " << unmatched << " of " << ink << " inked pixels unmatched";
}

/** The PNG export of the pattern in black on white, w x h pixels. */
QImage PngExport(const ElementState& state, int w, int h, const QString& file) {
  // Margins and stretching stay at their defaults, so the picture is comparable with a plot that
  // has no margins and leaves stretching alone as well.
  ExportSettings s;
  s.Format = ExportFormat::Png;
  s.PixelWidth = w;
  s.PixelHeight = h;
  s.Black = true;
  EXPECT_TRUE(ExportPattern(state, s, file).Ok());
  return QImageReader(file, "png").read().convertToFormat(QImage::Format_RGB32);
}

TEST_F(PlotterFiles, HpglAsHp2xxDrawsItLooksLikeThePngExport) {
  const QString hp2xx = QStandardPaths::findExecutable(QStringLiteral("hp2xx"));
  if (hp2xx.isEmpty()) GTEST_SKIP() << "hp2xx is not installed (scripts/setup.sh test)";
  const ElementState state = SharedEdgePattern();
  // 254 x 127 mm at 100 dpi: 1000 x 500 pixels, with no margin, as the PNG fills its picture.
  ExportSettings s = PlotSettings(ExportFormat::Hpgl, 254.0, 127.0, 0.0);
  s.Black = true;
  ASSERT_TRUE(ExportPattern(state, s, File("p.hpgl")).Ok());
  // The window is given in plotter units: 254 x 40 = 10160 across and 127 x 40 = 5080 up. Fixing
  // it keeps the sheet's empty edges in the picture, which would otherwise depend on the ink. At
  // 100 dots to the inch, 10 inches become 1000 pixels.
  const ToolRun run = RunTool(hp2xx, {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("png"), QStringLiteral("-f"),
                                      File("hp2xx.png"), QStringLiteral("-t"), QStringLiteral("-x"), QStringLiteral("0"),
                                      QStringLiteral("-X"), QStringLiteral("10160"), QStringLiteral("-y"), QStringLiteral("0"),
                                      QStringLiteral("-Y"), QStringLiteral("5080"), QStringLiteral("-d"), QStringLiteral("100"),
                                      QStringLiteral("-p"), QStringLiteral("1"), File("p.hpgl")});
  ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  QImage drawn = QImageReader(File("hp2xx.png"), "png").read().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(drawn.isNull());
  // hp2xx puts its picture's bottom edge on the last row.
  drawn = drawn.copy(0, drawn.height() - 500, std::min(1000, drawn.width()), 500);
  ExpectSameInk(drawn, PngExport(state, 1000, 500, File("p.png")), "hp2xx");
}

TEST_F(PlotterFiles, PlotterSvgAsQtAndRsvgDrawItLooksLikeThePngExport) {
  const ElementState state = SharedEdgePattern();
  ExportSettings s = PlotSettings(ExportFormat::PlotterSvg, 150.0, 75.0, 0.0);
  s.Black = true;
  // At 6 pixels to the mm this pen is 0.6 pixels wide, thin enough to compare with the PNG's lines
  // within two pixels.
  s.Plotter.PenWidthMm = 0.1;
  ASSERT_TRUE(ExportPattern(state, s, File("p.svg")).Ok());
  const QImage png = PngExport(state, 900, 450, File("p.png"));  // 6 pixels to the millimetre

  QSvgRenderer renderer(File("p.svg"));
  ASSERT_TRUE(renderer.isValid());
  QImage qt(900, 450, QImage::Format_RGB32);
  // White stands for the paper under the drawing; ink is found by darkness, so an unfilled image
  // could pass for ink.
  qt.fill(Qt::white);
  {
    QPainter p(&qt);
    renderer.render(&p);
  }
  ExpectSameInk(qt, png, "Qt's SVG renderer");

  // Looked up after the comparison with Qt's renderer, so that half of the test runs on machines
  // without rsvg-convert too.
  const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
  if (rsvg.isEmpty()) GTEST_SKIP() << "rsvg-convert is not installed (scripts/setup.sh test)";
  // 152.4 is 6 x 25.4, so sizes in mm come out at 6 pixels to the mm and 150 x 75 mm becomes 900 x
  // 450.
  const ToolRun run = RunTool(rsvg, {QStringLiteral("--dpi-x"), QStringLiteral("152.4"), QStringLiteral("--dpi-y"),
                                     QStringLiteral("152.4"), QStringLiteral("--background-color"), QStringLiteral("white"),
                                     QStringLiteral("-o"), File("rsvg.png"), File("p.svg")});
  ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  const QImage drawn = QImageReader(File("rsvg.png"), "png").read().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(drawn.size(), QSize(900, 450)) << "the sheet's size in mm at 6 pixels to the mm";
  ExpectSameInk(drawn, png, "rsvg-convert");
}

TEST_F(PlotterFiles, PlotterSvgNamesItsPensAndKeepsToTheSheetAndMargins) {
  const ElementState state = SharedEdgePattern();
  ExportSettings s = PlotSettings(ExportFormat::PlotterSvg, 420.0, 297.0, 15.0);  // A3 on its side
  s.Plotter.PenWidthMm = 0.45;
  // Changes the order of plotting and not the numbers: the first layer is still called pen 3 and
  // has the model's third colour.
  s.Plotter.PenOrder = {3, 1, 2};
  ASSERT_TRUE(ExportPattern(state, s, File("p.svg")).Ok());
  const SvgFacts facts = ReadPlotterSvg(File("p.svg"));
  ASSERT_TRUE(facts.Plot.Error.isEmpty()) << facts.Plot.Error.toStdString();
  EXPECT_EQ(facts.Width, QStringLiteral("420mm"));
  EXPECT_EQ(facts.Height, QStringLiteral("297mm"));
  EXPECT_EQ(facts.ViewBox, QStringLiteral("0 0 420 297"));
  const Segments model = ModelSegments(state, 420.0, 297.0, 15.0);
  ASSERT_EQ(facts.Layers.size(), 3u);
  const int order[] = {3, 1, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& layer = facts.Layers[i];
    const Color colour = model.Order[static_cast<std::size_t>(order[i] - 1)];
    EXPECT_EQ(layer.Mode, QStringLiteral("layer"));
    EXPECT_EQ(layer.Id, QStringLiteral("pen-%1").arg(order[i]));
    // The number, then the colour in six hex digits. The padding matters for small channels: 220,
    // 0, 0 must give dc0000 and not dc00.
    EXPECT_EQ(layer.Label, QStringLiteral("%1 #%2%3%4")
                               .arg(order[i])
                               .arg(RedOf(colour), 2, 16, QLatin1Char('0'))
                               .arg(GreenOf(colour), 2, 16, QLatin1Char('0'))
                               .arg(BlueOf(colour), 2, 16, QLatin1Char('0')));
    EXPECT_EQ(ColourNamed(layer.Stroke), colour);
    EXPECT_EQ(layer.StrokeWidth, QStringLiteral("0.45"));
  }
  // Inside the margins on every side, and reaching them where the pattern stretches to fit.
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  // Finds the box around everything drawn. The starting values lie far outside the sheet, so the
  // first line replaces them.
  for (const auto& [pen, lines] : facts.Plot.Lines)
    for (const Segment& l : lines) {
      minX = std::min({minX, l.X1, l.X2});
      maxX = std::max({maxX, l.X1, l.X2});
      minY = std::min({minY, l.Y1, l.Y2});
      maxY = std::max({maxY, l.Y1, l.Y2});
    }
  EXPECT_GE(minX, 15.0);
  EXPECT_GE(minY, 15.0);
  // The far limits are the sheet less its margin: 420 - 15 = 405 and 297 - 15 = 282.
  EXPECT_LE(maxX, 405.0);
  EXPECT_LE(maxY, 282.0);
  // Reaching within 2 mm of the left and right margins shows that the pattern fills its width; a
  // small drawing in the middle would pass the limits above.
  EXPECT_LT(minX, 17.0);
  EXPECT_GT(maxX, 403.0);
}

TEST_F(PlotterFiles, PlainSvgKeepsItsMarginsOnEverySide) {
  const ElementState state = SharedEdgePattern();
  ExportSettings s;
  s.Format = ExportFormat::Svg;
  s.DrawingMm = QSizeF(200.0, 100.0);
  s.SvgMarginsMm = QMarginsF(20.0, 10.0, 20.0, 10.0);
  ASSERT_TRUE(ExportPattern(state, s, File("plain.svg")).Ok());
  const QString text = QString::fromUtf8(Contents(File("plain.svg")));
  EXPECT_TRUE(text.contains(QStringLiteral("width=\"200mm\"")));
  // Takes the point after each M and L, so both ends of a line are measured. The text is searched
  // without an XML reader, as just the extent of the drawing is wanted.
  static const QRegularExpression number(QStringLiteral("[ML](-?[\\d.]+) (-?[\\d.]+)"));
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  int count = 0;
  for (auto it = number.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    ++count;
  }
  // Makes sure that points were found; with none, the starting values would pass the four limits
  // that follow.
  ASSERT_GT(count, 100);
  EXPECT_GE(minX, 20.0);
  EXPECT_LE(maxX, 180.0);
  EXPECT_GE(minY, 10.0);
  EXPECT_LE(maxY, 90.0);
  // The margins are the drawing's own: the same pattern as on a 160 x 80 mm drawing, moved.
  const Segments inner = ModelSegments(state, 160.0, 80.0, 0.0);
  // The margins take 200 - 40 = 160 and 100 - 20 = 80 mm, so the leftmost x less its 20 mm must be
  // that of the smaller drawing. This shows that the pattern is fitted to the inner area and not
  // cut at the margins.
  EXPECT_NEAR(minX - 20.0, [&] {
    double m = 1e9;
    for (const auto& [c, lines] : inner.Lines)
      for (const Segment& l : lines) m = std::min({m, l.X1, l.X2});
    return m;
  }(), 0.002);
}

// ZPair replaces the default pen commands by two moves of the Z axis, which look like ordinary
// motion lines to a reader.
struct GcodeCase {
  const char* Name;
  GcodeOrigin Origin;
  bool Mirror;
  bool ZPair;
};
std::ostream& operator<<(std::ostream& os, const GcodeCase& c) { return os << c.Name; }

class GcodeOptions : public PlotterFiles, public ::testing::WithParamInterface<GcodeCase> {};

TEST_P(GcodeOptions, OriginMirrorPenCommandsAndPauses) {
  const GcodeCase& c = GetParam();
  const ElementState state = SharedEdgePattern();
  ExportSettings s = PlotSettings(ExportFormat::Gcode, 210.0, 297.0, 10.0);
  s.Plotter.Origin = c.Origin;
  s.Plotter.Mirror = c.Mirror;
  // Settings are per second and feed rates per minute, so 20 mm/s must appear as F1200 and 100
  // mm/s as F6000.
  s.Plotter.Speeds.DrawMmPerSecond = 20.0;
  s.Plotter.Speeds.TravelMmPerSecond = 100.0;
  if (c.ZPair) {
    // The pen-down command has a feed rate of its own. A controller keeps the last one given, so
    // the first drawing move after it must set F1200 again or would run at 600.
    s.Plotter.PenUp = QStringLiteral("G0 Z5");
    s.Plotter.PenDown = QStringLiteral("G1 Z0 F600");
  }
  ASSERT_TRUE(ExportPattern(state, s, File("p.gcode")).Ok());
  const bool lowerLeft = c.Origin == GcodeOrigin::LowerLeft;
  // Undoes what the options did to the coordinates. With the mirror, x = 200 on the machine is 10
  // on the 210 mm sheet; a lower left origin needs y turned over, while an upper left one already
  // has y down.
  const GcodeFacts g = ReadGcode(Contents(File("p.gcode")), s.Plotter.PenUp, s.Plotter.PenDown, [&](double x, double y) {
    return QPointF(c.Mirror ? 210.0 - x : x, lowerLeft ? 297.0 - y : y);
  });
  EXPECT_TRUE(g.MillimetresAbsolute);
  ExpectEveryLineOnce(g.Plot, ModelSegments(state, 210.0, 297.0, 10.0), 0.0015, false);
  // One for each of the three colours, including the first, so that the pen can be put in before
  // plotting starts.
  EXPECT_EQ(g.Pauses, 3) << "a pause before each pen";
  ASSERT_EQ(g.PenComments.size(), 3u);
  // Feed rates in mm/min, the drawing one after every pen-down.
  ASSERT_FALSE(g.DrawFeeds.empty());
  EXPECT_EQ(std::count(g.DrawFeeds.begin(), g.DrawFeeds.end(), 1200.0), static_cast<long>(g.DrawFeeds.size()));
  // One drawing feed to a stroke: more would be repeats within a stroke, fewer would leave a
  // stroke at the pen command's rate.
  EXPECT_EQ(static_cast<int>(g.DrawFeeds.size()), g.Plot.PenLifts);
  ASSERT_FALSE(g.TravelFeeds.empty());
  EXPECT_EQ(std::count(g.TravelFeeds.begin(), g.TravelFeeds.end(), 6000.0), static_cast<long>(g.TravelFeeds.size()));
}

// Both origins without and with the mirror. The pair of Z commands is tried in the last case
// alone.
INSTANTIATE_TEST_SUITE_P(Choices, GcodeOptions,
                         ::testing::Values(GcodeCase{"LowerLeft", GcodeOrigin::LowerLeft, false, false},
                                           GcodeCase{"UpperLeft", GcodeOrigin::UpperLeft, false, false},
                                           GcodeCase{"LowerLeftMirrored", GcodeOrigin::LowerLeft, true, false},
                                           GcodeCase{"UpperLeftMirroredOnAZPair", GcodeOrigin::UpperLeft, true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlotterFiles, GcodeOneFilePerPenNamesEachAfterItsPen) {
  const ElementState state = SharedEdgePattern();
  ExportSettings s = PlotSettings(ExportFormat::Gcode, 297.0, 210.0, 10.0);
  s.Plotter.OneFilePerPen = true;
  s.Plotter.PenOrder = {2, 3, 1};
  ASSERT_TRUE(ExportPattern(state, s, File("plot.nc")).Ok());
  const Segments model = ModelSegments(state, 297.0, 210.0, 10.0);
  const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
  // Exactly three files also means that none was written under the plain name plot.nc.
  ASSERT_EQ(names.size(), 3) << names.join(QLatin1Char(' ')).toStdString();
  ReadPlot all;
  for (int pen : {2, 3, 1}) {
    const Color colour = model.Order[static_cast<std::size_t>(pen - 1)];
    // The pen's number and colour go between the base name and the ending, so pen 2 in 0000e6
    // makes plot-pen2-0000e6.nc.
    const QString name = QStringLiteral("plot-pen%1-%2%3%4.nc")
                             .arg(pen)
                             .arg(RedOf(colour), 2, 16, QLatin1Char('0'))
                             .arg(GreenOf(colour), 2, 16, QLatin1Char('0'))
                             .arg(BlueOf(colour), 2, 16, QLatin1Char('0'));
    ASSERT_TRUE(names.contains(name)) << name.toStdString();
    const GcodeFacts g = ReadGcode(Contents(dir.filePath(name)), QStringLiteral("M5"), QStringLiteral("M3 S1000"),
                                   [](double x, double y) { return QPointF(x, 210.0 - y); });
    // A file must name a single pen, or the operator would have to change pens in the middle of
    // it.
    ASSERT_EQ(g.Plot.Pens.size(), 1u) << name.toStdString();
    EXPECT_EQ(g.Plot.Pens[0].first, pen);
    // Gathers the files into one plot, so the last check can show that together they draw the
    // whole pattern, with no line in two files or in the wrong one.
    all.Pens.push_back(g.Plot.Pens[0]);
    all.Lines[pen] = g.Plot.Lines.at(pen);
  }
  ExpectEveryLineOnce(all, model, 0.0015, false);
}

TEST_F(PlotterFiles, HpglPensInOrderAndTheQuarterTurn) {
  const ElementState state = SharedEdgePattern();
  ExportSettings s = PlotSettings(ExportFormat::Hpgl, 297.0, 210.0, 10.0);
  s.Plotter.PenOrder = {2, 1, 3};
  ASSERT_TRUE(ExportPattern(state, s, File("flat.plt")).Ok());
  // The settings are otherwise the same as for the flat file, so the turn is the one difference
  // between the two.
  s.Plotter.Rotate = true;
  ASSERT_TRUE(ExportPattern(state, s, File("turned.plt")).Ok());
  const ReadPlot flat = ReadHpgl(Contents(File("flat.plt")), 210.0);
  ASSERT_EQ(flat.Pens.size(), 3u);
  EXPECT_EQ(flat.Pens[0].first, 2);
  EXPECT_EQ(flat.Pens[1].first, 1);
  EXPECT_EQ(flat.Pens[2].first, 3);
  // The file must end with the pen lifted and put away, so it does not rest on the paper.
  EXPECT_TRUE(Contents(File("flat.plt")).endsWith("PU;SP0;\n"));
  // Turned a quarter clockwise onto an upright sheet (210 wide, 297 high): (x, y) lands at (210 - y, x).
  const ReadPlot turned = ReadHpgl(Contents(File("turned.plt")), 297.0);
  ReadPlot back;
  back.Pens = turned.Pens;
  // Turns the lines back: x is the turned Y and y is 210 less the turned X. A point (50, 30) is
  // plotted at (210 - 30, 50) = (180, 50) and comes back as (50, 210 - 180) = (50, 30).
  for (const auto& [pen, lines] : turned.Lines)
    for (const Segment& l : lines) back.Lines[pen].push_back({l.Y1, 210.0 - l.X1, l.Y2, 210.0 - l.X2});
  ExpectEveryLineOnce(back, ModelSegments(state, 297.0, 210.0, 10.0), 0.5 / 40.0 + 0.0015, false);
}

TEST_F(PlotterFiles, RefusedSettingsAndPenOrdersLeaveNoFile) {
  const ElementState state = SharedEdgePattern();
  // A case changes one thing and names words the message must contain. The pattern has three pens,
  // so pen 4 does not exist and two names are too few; margins of 150 + 150 mm exceed the 297 mm
  // sheet.
  const struct {
    const char* Name;
    std::function<void(ExportSettings&)> Change;
    const char* Says;
  } cases[] = {
      {"NoSuchPen", [](ExportSettings& s) { s.Plotter.PenOrder = {1, 2, 4}; }, "no pen 4"},
      {"PenTwice", [](ExportSettings& s) { s.Plotter.PenOrder = {1, 1, 2}; }, "named twice"},
      {"TooFewPens", [](ExportSettings& s) { s.Plotter.PenOrder = {1, 2}; }, "names 2 pens"},
      {"PenTooWide", [](ExportSettings& s) { s.Plotter.PenWidthMm = 9.0; }, "pen width"},
      {"NoSpeed", [](ExportSettings& s) { s.Plotter.Speeds.DrawMmPerSecond = 0.0; }, "speeds"},
      {"TwoLineCommand", [](ExportSettings& s) { s.Plotter.PenUp = QStringLiteral("M5\nM2"); }, "one line"},
      {"MarginsEatTheSheet", [](ExportSettings& s) { s.MarginsMm = QMarginsF(150, 10, 150, 10); }, "margins"},
  };
  for (const auto& c : cases) {
    // Valid settings are made anew for each case, so a refusal can come only from the one change.
    ExportSettings s = PlotSettings(ExportFormat::Gcode, 297.0, 210.0, 10.0);
    c.Change(s);
    const ExportResult result = ExportPattern(state, s, File("refused.gcode"));
    EXPECT_FALSE(result.Ok()) << c.Name;
    EXPECT_TRUE(result.Error.contains(QString::fromLatin1(c.Says))) << c.Name << ": " << result.Error.toStdString();
    // Settings must be refused before the file is created, or an empty or partial plot would be
    // left behind.
    EXPECT_FALSE(QFileInfo::exists(File("refused.gcode"))) << c.Name;
  }
  // A folder that cannot be written: the message names the file.
  const ExportResult result = ExportPattern(state, PlotSettings(ExportFormat::Hpgl, 297.0, 210.0, 10.0), File("no/such/p.hpgl"));
  EXPECT_FALSE(result.Ok());
  EXPECT_TRUE(result.Error.contains(File("no/such/p.hpgl"))) << result.Error.toStdString();
}

TEST_F(PlotterFiles, ACancelledPlotLeavesNoFileAndKeepsTheOldOne) {
  const ElementState state = SharedEdgePattern();
  for (ExportFormat format : {ExportFormat::PlotterSvg, ExportFormat::Hpgl, ExportFormat::Gcode}) {
    const QString file = File(format == ExportFormat::Hpgl ? "old.hpgl" : format == ExportFormat::Gcode ? "old.gcode" : "old.svg");
    {
      // Closed at the end of the block, so the old text is on disk before the export runs.
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    // Cancelled at its second look, after the order is made and before the file is written.
    ExportProgress progress;
    int looks = 0;
    std::vector<int> told;
    progress.Checkpoint = [&] {
      // Counts first and then compares, so the first checkpoint passes and the second one cancels.
      if (++looks == 2) progress.Cancel = true;
    };
    progress.Advanced = [&](int permille) { told.push_back(permille); };
    const ExportResult result = ExportPattern(state, PlotSettings(format, 297.0, 210.0, 10.0), file, &progress);
    EXPECT_EQ(result.Outcome, ExportResult::Status::Cancelled);
    // A third look would mean that the export went on after the cancel.
    EXPECT_EQ(looks, 2);
    // Progress was told once, at 800 of 1000, so the plot was stopped after planning had been
    // reported and before anything further was.
    EXPECT_EQ(told, std::vector<int>{800});
    EXPECT_EQ(Contents(file), QByteArray("old"));
  }
}

}  // namespace
}  // namespace vantrel
