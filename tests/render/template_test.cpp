// The stitching template through the render layer alone: the PDF read back by
// pdfinfo and pdftoppm, the SVG by Qt's renderer.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "model/design/design.h"
#include "model/stitching/stitch_template.h"
#include "render/painter_surface.h"
#include "render/template_document.h"
#include "render/template_size.h"
#include "pdf_words.h"
#include "qt_warnings.h"
#include "tool_run.h"

namespace vantrel {
namespace {

Design FilledSquare() {
  Design d = StartDesign();
  d.Fills = {{0, kBlack, 12}, {2, 0xFF0000, 8}};
  return d;
}

/** The template's PDF, written to `file` for the readers to read. */
void WriteTemplatePdf(const StitchTemplate& t, const TemplateSettings& settings, const QString& file) {
  QString error;
  const QByteArray pdf = TemplatePdf(t, settings, &error);
  ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  ASSERT_EQ(out.write(pdf), pdf.size());
}

TEST(RenderTemplateTest, PdfAndSvgReadBackWithTheirHolesAndPages) {
  const StitchTemplate t = BuildStitchTemplate(FilledSquare(), StitchOptions{});
  ASSERT_FALSE(t.Stitches.empty());
  TemplateSettings settings;
  settings.Stitching = t.Options;

  QTemporaryDir dir;
  const QString pdfName = dir.filePath(QStringLiteral("t.pdf"));
  WriteTemplatePdf(t, settings, pdfName);
  if (HasFatalFailure()) return;
  const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {pdfName});
  if (info.ExitCode == -1) GTEST_SKIP() << "pdfinfo is not installed";
  ASSERT_EQ(info.ExitCode, 0) << info.Output.toStdString();
  const QRegularExpressionMatch pages =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.Output);
  ASSERT_TRUE(pages.hasMatch()) << info.Output.toStdString();
  EXPECT_EQ(pages.captured(1).toInt(), TemplatePageCount(t, settings));

  // The first page is a hole sheet: drawn, not blank.
  const ToolRun page = RunTool(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfName,
                                dir.filePath(QStringLiteral("p"))});
  ASSERT_EQ(page.ExitCode, 0) << page.Output.toStdString();
  QImage first(dir.filePath(QStringLiteral("p.png")));
  ASSERT_FALSE(first.isNull());
  int dark = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) dark += qGray(first.pixel(x, y)) < 128;
  EXPECT_GT(dark, 20);

  QSvgRenderer svg(TemplateSvg(t));
  ASSERT_TRUE(svg.isValid());
  QImage drawn(200, 200, QImage::Format_ARGB32);
  drawn.fill(Qt::white);
  QPainter painter(&drawn);
  svg.render(&painter);
  painter.end();
  int inked = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) inked += qGray(drawn.pixel(x, y)) < 200;
  EXPECT_GT(inked, 20);
}

// The hole sheet marks where each thread first comes up: a ring in the thread's
// colour round its first hole and its number beside it, read back by pdftotext
// and pdftoppm; the instructions name the hole. Hole 1 is no longer called the start.
// Four cells with two areas in two colours: threads of both start in shared holes.
Design TwoByTwoInTwoColours() {
  Design d = StartDesign();
  d.PatternRows = d.PatternCols = 2;
  d.Cells.assign(4, true);
  d.Fills = {{0, 0x0000FF, 6}, {2, 0xFF0000, 5}};
  return d;
}

TEST(RenderTemplateTest, MarksWhereEachThreadFirstComesUp) {
  StitchOptions options;
  options.WidthMm = 150.0;
  const StitchTemplate t = BuildStitchTemplate(TwoByTwoInTwoColours(), options);
  TemplateSettings settings;
  settings.Stitching = options;
  const SheetLayout layout = SheetsFor(t, settings);
  ASSERT_EQ(layout.Tiles.size(), 1u) << "the piece fits one page";
  QTemporaryDir dir;
  const QString pdfName = dir.filePath(QStringLiteral("t.pdf"));
  WriteTemplatePdf(t, settings, pdfName);
  if (HasFatalFailure()) return;

  const ToolRun sheet = RunTool(QStringLiteral("pdftotext"),
                                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                 pdfName, QStringLiteral("-")});
  if (sheet.ExitCode == -1) GTEST_SKIP() << "pdftotext is not installed";
  ASSERT_EQ(sheet.ExitCode, 0) << sheet.Output.toStdString();
  EXPECT_FALSE(sheet.Output.contains(QStringLiteral("start"))) << sheet.Output.toStdString();
  const std::vector<ThreadStart> starts = ThreadStarts(t);
  ASSERT_EQ(starts.size(), t.Families.size());
  const QStringList words = sheet.Output.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  for (std::size_t i = 0, atHole = 0; i < starts.size(); ++i) {
    atHole = i > 0 && starts[i - 1].Hole == starts[i].Hole ? atHole + 1 : 0;
    if (atHole < 3) {
      EXPECT_TRUE(words.contains(QStringLiteral("T%1").arg(starts[i].Thread))) << starts[i].Thread;
    }
  }
  const ToolRun all = RunTool(QStringLiteral("pdftotext"), {pdfName, QStringLiteral("-")});
  ASSERT_EQ(all.ExitCode, 0);
  const QString flat = QString(all.Output).replace(QLatin1Char('\n'), QLatin1Char(' '));
  for (const ThreadStart& s : starts)
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Thread %1 \\(.*?up first at hole %2\\b").arg(s.Thread).arg(s.Hole + 1))
                    .match(flat)
                    .hasMatch())
        << "thread " << s.Thread << " at hole " << s.Hole + 1;

  // The first ring round each start hole is in that thread's colour.
  constexpr int kDpi = 150;
  const ToolRun page = RunTool(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), QStringLiteral("1"),
                                QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdfName,
                                dir.filePath(QStringLiteral("p"))});
  ASSERT_EQ(page.ExitCode, 0) << page.Output.toStdString();
  const QImage shot(dir.filePath(QStringLiteral("p-1.png")));
  ASSERT_FALSE(shot.isNull());
  const double pxPerMm = kDpi / 25.4;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (i > 0 && starts[i - 1].Hole == starts[i].Hole) continue;
    const MmPoint& q = t.Holes[static_cast<std::size_t>(starts[i].Hole)];
    const QPointF centre((layout.WindowLeftOnPaper() + q.X - layout.Tiles[0].Left) * pxPerMm,
                         (layout.WindowTopOnPaper() + q.Y - layout.Tiles[0].Top) * pxPerMm);
    const QColor want = ToQColor(t.Families[static_cast<std::size_t>(starts[i].Family)].LineColor);
    int matched = 0;
    for (int a = 0; a < 16; ++a) {
      bool seen = false;
      for (double r = 1.5; r <= 2.1 && !seen; r += 0.1) {
        const QPoint p = (centre + QPointF(std::cos(a * M_PI / 8), std::sin(a * M_PI / 8)) * r * pxPerMm).toPoint();
        const QColor c = shot.pixelColor(p);
        seen = std::abs(c.red() - want.red()) < 60 && std::abs(c.green() - want.green()) < 60 &&
               std::abs(c.blue() - want.blue()) < 60;
      }
      matched += seen;
    }
    EXPECT_GE(matched, 8) << "thread " << starts[i].Thread << " at hole " << starts[i].Hole + 1;
  }
}

// The SVG marks the threads' starts as the PDF does, in a layer of their own: read
// back by Qt's XML reader (each ring's colour and the "T3" beside it) and its SVG
// renderer (each ring round its hole), on the front and mirrored for the back.
TEST(RenderTemplateTest, TheSvgMarksWhereEachThreadFirstComesUp) {
  StitchOptions options;
  options.WidthMm = 150.0;
  const StitchTemplate t = BuildStitchTemplate(TwoByTwoInTwoColours(), options);
  const std::vector<ThreadStart> starts = ThreadStarts(t);
  ASSERT_EQ(starts.size(), t.Families.size());
  for (const bool mirrored : {false, true}) {
    const QByteArray svg = TemplateSvg(mirrored ? MirroredForBack(t) : t);
    auto holeAt = [&](int hole) {
      const MmPoint& h = t.Holes[static_cast<std::size_t>(hole)];
      return QPointF(mirrored ? t.WidthMm - h.X : h.X, h.Y);
    };
    struct Ring {
      QPointF Centre;
      QString Stroke;
    };
    std::map<QString, Ring> rings;
    std::map<QString, std::pair<QString, double>> labels;  // text and x by id
    QString layer;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const QXmlStreamAttributes a = xml.attributes();
      const QString id = a.value(QStringLiteral("id")).toString();
      if (xml.name() == QLatin1String("g")) layer = id;
      if (layer != QLatin1String("starts")) continue;
      if (xml.name() == QLatin1String("circle"))
        rings[id] = {{a.value(QStringLiteral("cx")).toDouble(), a.value(QStringLiteral("cy")).toDouble()},
                     a.value(QStringLiteral("stroke")).toString()};
      if (xml.name() == QLatin1String("text"))
        labels[id] = {xml.readElementText(), a.value(QStringLiteral("x")).toDouble()};
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    std::size_t shown = 0;
    for (std::size_t i = 0, atHole = 0; i < starts.size(); ++i) {
      atHole = i > 0 && starts[i - 1].Hole == starts[i].Hole ? atHole + 1 : 0;
      if (atHole >= 3) continue;
      ++shown;
      const ThreadStart& st = starts[i];
      const QString id = QStringLiteral("start-T%1").arg(st.Thread);
      ASSERT_EQ(rings.count(id), 1u) << id.toStdString();
      const QPointF hole = holeAt(st.Hole);
      EXPECT_NEAR(rings[id].Centre.x(), hole.x(), 0.001) << id.toStdString();
      EXPECT_NEAR(rings[id].Centre.y(), hole.y(), 0.001) << id.toStdString();
      EXPECT_EQ(rings[id].Stroke.toLower(),
                ToQColor(t.Families[static_cast<std::size_t>(st.Family)].LineColor).name())
          << id.toStdString();
      const QPointF drawn = renderer.boundsOnElement(id).center();
      EXPECT_NEAR(drawn.x(), hole.x(), 0.01) << id.toStdString();
      EXPECT_NEAR(drawn.y(), hole.y(), 0.01) << id.toStdString();
      const auto label = labels.find(QStringLiteral("start-at-%1").arg(st.Hole + 1));
      ASSERT_NE(label, labels.end()) << "hole " << st.Hole + 1;
      EXPECT_TRUE(label->second.first.split(QLatin1Char(' ')).contains(QStringLiteral("T%1").arg(st.Thread)))
          << label->second.first.toStdString();
      // Beside the start ring, outside it: left of the hole where there is room.
      const QRectF box = renderer.boundsOnElement(QStringLiteral("start-at-%1").arg(st.Hole + 1));
      const double dx = std::max({box.left() - hole.x(), 0.0, hole.x() - box.right()});
      const double dy = std::max({box.top() - hole.y(), 0.0, hole.y() - box.bottom()});
      EXPECT_GE(std::hypot(dx, dy), 1.8) << "hole " << st.Hole + 1;
    }
    EXPECT_EQ(rings.size(), shown);
  }
}

// The largest pattern at the size a template starts at: on every hole sheet, the
// numbers that pdftotext reads from the PDF touch no other number and no ring.
TEST(RenderTemplateTest, TheLargestPatternsNumbersTouchNothingAtTheStartSize) {
  const Design d = LargestDesign();
  TemplateSettings settings;
  settings.Instructions = settings.Summary = false;
  settings.Stitching.WidthMm = DefaultTemplateSize(d, settings).WidthMm;
  const StitchTemplate t = BuildStitchTemplate(d, settings.Stitching);
  const SheetLayout layout = SheetsFor(t, settings);
  QTemporaryDir dir;
  const QString pdfName = dir.filePath(QStringLiteral("largest.pdf"));
  WriteTemplatePdf(t, settings, pdfName);
  if (HasFatalFailure()) return;
  const ToolRun text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfName, QStringLiteral("-")});
  if (text.ExitCode == -1) GTEST_SKIP() << "pdftotext is not installed";
  ASSERT_EQ(text.ExitCode, 0);

  const std::vector<std::vector<PdfWord>> pages = PdfWordsByPage(text.Output);
  // The sheets one after another, then the key pages, then the page key.
  ASSERT_EQ(static_cast<int>(pages.size()), TemplatePageCount(t, settings));
  const std::vector<int> sheetPages = HoleSheetPages(t, settings);
  ASSERT_EQ(sheetPages.size(), layout.Tiles.size());
  const std::size_t sheets = layout.Tiles.size();
  const auto keyPages = static_cast<std::size_t>(KeyPageCount(t, settings));
  ASSERT_EQ(pages.size(), sheets + keyPages + 1);
  auto pageText = [&](std::size_t p) {
    QString all;
    for (const PdfWord& w : pages[p]) all += w.Text + QLatin1Char(' ');
    return all;
  };
  for (std::size_t n = 0; n < sheets; ++n) ASSERT_EQ(sheetPages[n], static_cast<int>(n) + 1);
  for (std::size_t p = sheets; p < sheets + keyPages; ++p)
    ASSERT_TRUE(pageText(p).startsWith(QStringLiteral("Key to the hole sheets"))) << "page " << p + 1;
  ASSERT_TRUE(pageText(pages.size() - 1).contains(QStringLiteral("Page key")));
  static const QRegularExpression integer(QStringLiteral("^[0-9]+$"));
  static const QRegularExpression decimal(QStringLiteral("^[0-9]+\\.[0-9]$"));
  const double wx = layout.WindowLeftOnPaper(), wy = layout.WindowTopOnPaper();
  long long numbers = 0, keyed = 0, touching = 0, onRing = 0, keyTouching = 0, missing = 0, twice = 0, astray = 0;
  long long unheaded = 0, unnamed = 0;
  int keysOnSheets = 0, keysInPart = 0;
  std::vector<QPointF> firstKey;
  struct Entry {
    int Hole;
    double X, Y;
  };
  // A page's key entries, "number x y": pdftotext reads a table by columns, so an
  // entry's parts are found by their line.
  auto readKey = [&](const std::vector<PdfWord>& words, std::vector<bool>& inKey) {
    std::vector<Entry> entries;
    inKey.assign(words.size(), false);
    std::multimap<long, std::size_t> decimals;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (decimal.match(words[i].Text).hasMatch()) decimals.emplace(std::lround(words[i].Top * 10), i);
    auto rightOf = [&](const PdfWord& w) -> std::size_t {
      std::size_t best = words.size();
      for (long line = std::lround(w.Top * 10) - 2; line <= std::lround(w.Top * 10) + 2; ++line)
        for (auto [it, last] = decimals.equal_range(line); it != last; ++it) {
          const PdfWord& c = words[it->second];
          if (c.Left > w.Right && c.Left < w.Right + 4.0 && (best == words.size() || c.Left < words[best].Left))
            best = it->second;
        }
      return best;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!integer.match(words[i].Text).hasMatch()) continue;
      const std::size_t xi = rightOf(words[i]);
      if (xi == words.size()) continue;
      const std::size_t yi = rightOf(words[xi]);
      if (yi == words.size()) continue;
      inKey[i] = inKey[xi] = inKey[yi] = true;
      entries.push_back({words[i].Text.toInt() - 1, words[xi].Text.toDouble(), words[yi].Text.toDouble()});
    }
    return entries;
  };
  auto fits = [&](const Entry& e, const SheetTile& tile) {
    const MmPoint& h = t.Holes.at(static_cast<std::size_t>(e.Hole));
    return std::hypot(e.X - (h.X - tile.Left), e.Y - (h.Y - tile.Top)) <= 0.5;
  };
  std::vector<std::map<int, int>> seen(sheets);
  // The key pages each sheet's entries were found on.
  std::vector<std::set<std::size_t>> foundOn(sheets);
  std::vector<bool> keyedOnSheet(sheets, false);
  for (std::size_t n = 0; n < sheets; ++n) {
    const SheetTile& tile = layout.Tiles[n];
    const std::size_t first = n;
    // The threads' start labels ("T3", "+2") with the numbers.
    const SheetLabelCount count = CountSheetLabels(pages[first], layout, tile, t.Holes, true);
    touching += count.Touching;
    onRing += count.OnRing;
    // The key's table on its sheet touches no hole, ring or number.
    keyTouching += count.KeyTouching;
    const std::vector<PdfWord>& words = pages[first];
    std::vector<bool> inKey;
    const std::vector<Entry> here = readKey(words, inKey);
    for (const Entry& e : here) {
      ++seen[n][e.Hole];
      ++keyed;
      astray += !fits(e, tile);
      if (n == 0) firstKey.emplace_back(e.X, e.Y);
    }
    auto inWindow = [&](const PdfWord& w) {
      return w.Left >= wx && w.Top >= wy && w.Right <= wx + layout.WindowWidthMm && w.Bottom <= wy + layout.WindowHeightMm;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (inKey[i] || !integer.match(words[i].Text).hasMatch() || !inWindow(words[i])) continue;
      const int hole = words[i].Text.toInt() - 1;
      ++seen[n][hole];
      ++numbers;
      // Beside its hole: within a leader's reach of it, from a thread's start ring too.
      const MmPoint& h = t.Holes.at(static_cast<std::size_t>(hole));
      const double x = wx + h.X - tile.Left, y = wy + h.Y - tile.Top;
      const double dx = std::max({words[i].Left - x, 0.0, x - words[i].Right});
      const double dy = std::max({words[i].Top - y, 0.0, y - words[i].Bottom});
      astray += std::hypot(dx, dy) > 7.0;
    }
    keyedOnSheet[n] = !here.empty();
  }
  // On the key pages each entry is its sheet's by its position (the sheets' windows
  // lie more than 100 mm apart), under that sheet's heading on the same page.
  for (std::size_t p = sheets; p < sheets + keyPages; ++p) {
    std::vector<bool> inKey;
    const QString all = pageText(p);
    for (const Entry& e : readKey(pages[p], inKey)) {
      std::size_t owner = sheets;
      for (std::size_t n = 0; n < sheets && owner == sheets; ++n)
        if (fits(e, layout.Tiles[n])) owner = n;
      if (owner == sheets) {
        ++astray;
        continue;
      }
      ++seen[owner][e.Hole];
      ++keyed;
      if (foundOn[owner].insert(p).second)
        unheaded += !all.contains(
            QStringLiteral(" row %1, column %2 ").arg(layout.Tiles[owner].Row).arg(layout.Tiles[owner].Col));
    }
  }
  static const QRegularExpression note(
      QStringLiteral("number in the key on (?:this page(?: and on )?)?(?:pages? ([0-9]+)(?: to ([0-9]+))?)?"));
  for (std::size_t n = 0; n < sheets; ++n) {
    keysOnSheets += keyedOnSheet[n] && foundOn[n].empty();
    keysInPart += keyedOnSheet[n] && !foundOn[n].empty();
    // The sheet's note names the key pages its entries are on.
    const QRegularExpressionMatch m = note.match(pageText(n));
    if (foundOn[n].empty()) {
      unnamed += m.hasMatch() && !m.captured(1).isEmpty();
      continue;
    }
    if (!m.hasMatch() || m.captured(1).isEmpty()) {
      ++unnamed;
      continue;
    }
    const std::size_t from = m.captured(1).toULongLong();
    const std::size_t to = m.captured(2).isEmpty() ? from : m.captured(2).toULongLong();
    unnamed += *foundOn[n].begin() + 1 != from || *foundOn[n].rbegin() + 1 != to;
  }
  for (std::size_t n = 0; n < sheets; ++n) {
    const SheetTile& tile = layout.Tiles[n];
    for (std::size_t k = 0; k < t.Holes.size(); ++k) {
      const double x = t.Holes[k].X - tile.Left, y = t.Holes[k].Y - tile.Top;
      const bool here = x >= 0 && y >= 0 && x <= layout.WindowWidthMm && y <= layout.WindowHeightMm;
      const auto it = seen[n].find(static_cast<int>(k));
      const int times = it == seen[n].end() ? 0 : it->second;
      if (here) {
        missing += times == 0;
        twice += times > 1;
      } else {
        astray += times;
      }
    }
  }
  // On the first sheet as pdftoppm draws it, each key position falls on its hole's
  // dot, the black middle of a white square 1 mm across.
  constexpr int kDpi = 300;
  const double pxPerMm = kDpi / 25.4;
  const QString first = QString::number(sheetPages[0]);
  const ToolRun drawn = RunTool(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), first, QStringLiteral("-l"),
                                 first, QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfName,
                                 dir.filePath(QStringLiteral("sheet"))});
  ASSERT_EQ(drawn.ExitCode, 0) << drawn.Output.toStdString();
  const QImage sheet(dir.filePath(QStringLiteral("sheet.png")));
  ASSERT_FALSE(sheet.isNull());
  ASSERT_GT(firstKey.size(), 100u);
  // A thread's start rings, drawn over the holes round it, hide the dots they cross.
  std::vector<QPointF> startRings;
  for (const ThreadStart& start : ThreadStarts(t)) {
    const MmPoint& h = t.Holes[static_cast<std::size_t>(start.Hole)];
    startRings.emplace_back(h.X - layout.Tiles[0].Left, h.Y - layout.Tiles[0].Top);
  }
  long long offDot = 0, checked = 0;
  for (const QPointF& at : firstKey) {
    if (std::any_of(startRings.begin(), startRings.end(),
                    [&](const QPointF& c) { return std::hypot(at.x() - c.x(), at.y() - c.y()) < 3.3; }))
      continue;
    ++checked;
    const int px = qRound((wx + at.x()) * pxPerMm - 0.5), py = qRound((wy + at.y()) * pxPerMm - 0.5);
    int darkest = 255;
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j) darkest = std::min(darkest, qGray(sheet.pixel(px + i, py + j)));
    offDot += darkest > 96;
  }
  EXPECT_GT(checked * 2, static_cast<long long>(firstKey.size()));
  EXPECT_EQ(offDot, 0) << "of " << checked << " key positions on the first sheet";
  EXPECT_EQ(missing, 0) << "holes of a sheet whose number is neither beside them nor in the sheet's key";
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(astray, 0) << "numbers far from their holes, or key positions off by more than 0.5 mm";
  EXPECT_EQ(touching, 0);
  EXPECT_EQ(onRing, 0);
  EXPECT_EQ(keyTouching, 0) << "words of a key's table on a sheet touching a number or a ring";
  EXPECT_EQ(unheaded, 0) << "key pages holding a sheet's entries without its heading";
  EXPECT_EQ(unnamed, 0) << "sheets whose note does not name the key pages their entries are on";
  EXPECT_GT(keysOnSheets + keysInPart, 0) << "no sheet holds any of its key";
  EXPECT_GT(numbers, 0);
  EXPECT_GT(keyed, 0);
  std::cout << t.Holes.size() << " holes at " << settings.Stitching.WidthMm << " mm on " << layout.Tiles.size()
            << " sheets and " << KeyPageCount(t, settings) << " key pages; " << numbers << " numbers beside their holes, "
            << keyed << " in the keys; " << keysOnSheets << " sheets hold their whole key, " << keysInPart
            << " a part of it\n";
}

// The SVG's groups are Inkscape layers, and every reader still draws the file.
TEST(RenderTemplateTest, TheSvgsGroupsAreInkscapeLayers) {
  const StitchTemplate t = BuildStitchTemplate(FilledSquare(), StitchOptions{});
  const QByteArray svg = TemplateSvg(t);
  const QString inkscape = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");
  QStringList layers;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("g")) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (a.value(inkscape, QStringLiteral("groupmode")) == QLatin1String("layer"))
      layers << a.value(inkscape, QStringLiteral("label")).toString() + QLatin1Char('=') +
                    a.value(QStringLiteral("id")).toString();
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(layers, (QStringList{QStringLiteral("lines=lines"), QStringLiteral("holes=holes"),
                                 QStringLiteral("thread starts=starts"), QStringLiteral("numbers=numbers")}));
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("t.svg")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(svg);
  file.close();
  const ToolRun rsvg = RunTool(QStringLiteral("rsvg-convert"),
                               {QStringLiteral("-o"), dir.filePath(QStringLiteral("t.png")), file.fileName()});
  if (rsvg.ExitCode == -1) GTEST_SKIP() << "rsvg-convert is not installed";
  EXPECT_EQ(rsvg.ExitCode, 0) << rsvg.Output.toStdString();
  EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("t.png"))).isNull());
}

// A crowded piece's SVG: every hole has its number once, in the numbers layer or
// in the key layer's table ("number x y", mm from the piece's corner, which finds
// the hole's circle), and each keyed hole a square in the key layer.
TEST(RenderTemplateTest, TheSvgKeysTheNumbersThatFindNoRoom) {
  StitchOptions options;
  options.WidthMm = 1000.0;
  const StitchTemplate t = BuildStitchTemplate(LargestDesign(), options);
  const QByteArray svg = TemplateSvg(t);
  std::map<int, QPointF> holes;
  std::map<int, int> numbered;
  std::set<int> squares;
  QString layer;
  int keyed = 0, beside = 0, astray = 0;
  // What the card shows: rings (centre, radius), the numbers' boxes, and the key's entries on it.
  std::vector<std::pair<QPointF, double>> rings;
  std::vector<QRectF> numberBoxes;
  QStringList onCard;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const QString id = a.value(QStringLiteral("id")).toString();
    if (xml.name() == QLatin1String("g")) layer = id;
    if (layer == QLatin1String("holes") && xml.name() == QLatin1String("circle"))
      holes[id.mid(5).toInt()] = QPointF(a.value(QStringLiteral("cx")).toDouble(), a.value(QStringLiteral("cy")).toDouble());
    if (layer == QLatin1String("key") && xml.name() == QLatin1String("rect")) squares.insert(id.mid(9).toInt());
    if (xml.name() == QLatin1String("circle"))
      rings.emplace_back(QPointF(a.value(QStringLiteral("cx")).toDouble(), a.value(QStringLiteral("cy")).toDouble()),
                         a.value(QStringLiteral("r")).toDouble());
    if (xml.name() != QLatin1String("text")) continue;
    const double x = a.value(QStringLiteral("x")).toDouble(), y = a.value(QStringLiteral("y")).toDouble();
    const double size = a.value(QStringLiteral("font-size")).toDouble();
    const QString words = xml.readElementText();
    if (layer == QLatin1String("numbers")) {
      ++numbered[words.toInt()];
      ++beside;
      // Digits are 0.556 of the type's size wide; the box from the ascent to the descent.
      numberBoxes.emplace_back(x, y - 0.95 * size, 0.556 * size * words.size(), 1.2 * size);
    }
    if (layer == QLatin1String("key") && id.startsWith(QLatin1String("key-")) && y < t.HeightMm + kSheetBorderMm)
      onCard << id;
    if (layer != QLatin1String("key") || !id.startsWith(QLatin1String("key-"))) continue;
    const QStringList parts = words.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3) << words.toStdString();
    const int hole = parts[0].toInt();
    ++numbered[hole];
    ++keyed;
    const QPointF at = holes.at(hole);
    astray += std::hypot(parts[1].toDouble() - at.x(), parts[2].toDouble() - at.y()) > 0.075;
    EXPECT_TRUE(squares.count(hole)) << "hole " << hole << " has no square";
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  ASSERT_EQ(holes.size(), t.Holes.size());
  int missing = 0, twice = 0;
  for (const auto& [hole, at] : holes) {
    const auto it = numbered.find(hole);
    missing += it == numbered.end();
    twice += it != numbered.end() && it->second > 1;
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(astray, 0);
  EXPECT_GT(keyed, 0);
  EXPECT_GT(beside, 0);
  EXPECT_EQ(squares.size(), static_cast<std::size_t>(keyed));
  // Qt's reader takes every path whole (it keeps only the start of one it finds too long).
  const QtWarnings warnings;
  QSvgRenderer renderer(svg);
  EXPECT_TRUE(renderer.isValid());
  EXPECT_TRUE(warnings.Empty()) << warnings.Text().toStdString();
  // Part of the key stands on the card, where its drawn entries meet no ring,
  // number or stitch; the rest under the card.
  EXPECT_GT(onCard.size(), 100) << "of " << keyed;
  EXPECT_LT(onCard.size(), keyed);
  constexpr double kBucketMm = 5.0;
  std::map<std::pair<int, int>, std::vector<QRectF>> buckets;
  for (const QString& id : onCard) {
    const QRectF r = renderer.boundsOnElement(id);
    ASSERT_FALSE(r.isEmpty()) << id.toStdString();
    for (int i = static_cast<int>(std::floor(r.left() / kBucketMm)); i <= static_cast<int>(std::floor(r.right() / kBucketMm)); ++i)
      for (int j = static_cast<int>(std::floor(r.top() / kBucketMm)); j <= static_cast<int>(std::floor(r.bottom() / kBucketMm)); ++j)
        buckets[{i, j}].push_back(r);
  }
  auto near = [&](QPointF at) -> const std::vector<QRectF>* {
    const auto it = buckets.find({static_cast<int>(std::floor(at.x() / kBucketMm)), static_cast<int>(std::floor(at.y() / kBucketMm))});
    return it == buckets.end() ? nullptr : &it->second;
  };
  long long onRing = 0, onNumber = 0, onLine = 0;
  // The key's entries near a box: those in the buckets it spans.
  auto within = [&](const QRectF& box) {
    std::set<const QRectF*> found;
    for (int i = static_cast<int>(std::floor(box.left() / kBucketMm)); i <= static_cast<int>(std::floor(box.right() / kBucketMm)); ++i)
      for (int j = static_cast<int>(std::floor(box.top() / kBucketMm)); j <= static_cast<int>(std::floor(box.bottom() / kBucketMm)); ++j)
        if (const auto it = buckets.find({i, j}); it != buckets.end())
          for (const QRectF& k : it->second) found.insert(&k);
    return found;
  };
  for (const auto& [c, r] : rings)
    for (const QRectF* k : within(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r))) {
      const double ex = std::max({k->left() - c.x(), 0.0, c.x() - k->right()});
      const double ey = std::max({k->top() - c.y(), 0.0, c.y() - k->bottom()});
      onRing += std::hypot(ex, ey) < r;
    }
  for (const QRectF& box : numberBoxes)
    for (const QRectF* k : within(box)) onNumber += k->intersects(box);
  for (const Stitch& st : t.Stitches) {
    const MmPoint& p = t.Holes[static_cast<std::size_t>(st.From)];
    const MmPoint& q = t.Holes[static_cast<std::size_t>(st.To)];
    const int steps = static_cast<int>(std::hypot(q.X - p.X, q.Y - p.Y) / 0.25) + 1;
    for (int i = 0; i <= steps; ++i) {
      const QPointF at(p.X + (q.X - p.X) * i / steps, p.Y + (q.Y - p.Y) * i / steps);
      if (const auto* rects = near(at))
        for (const QRectF& k : *rects) onLine += k.contains(at);
    }
  }
  EXPECT_EQ(onRing, 0);
  EXPECT_EQ(onNumber, 0);
  EXPECT_EQ(onLine, 0);
  std::cout << onCard.size() << " of " << keyed << " key entries on the card\n";
}

// The instructions name each colour beside its code, as the maker asks for thread.
TEST(RenderTemplateTest, ColoursCarryANameInThePdf) {
  const StitchTemplate t = BuildStitchTemplate(FilledSquare(), StitchOptions{});
  TemplateSettings settings;
  settings.HoleSheets = false;
  QTemporaryDir dir;
  const QString pdfFile = dir.filePath(QStringLiteral("t.pdf"));
  WriteTemplatePdf(t, settings, pdfFile);
  if (HasFatalFailure()) return;
  const ToolRun text = RunTool(QStringLiteral("pdftotext"), {pdfFile, QStringLiteral("-")});
  if (text.ExitCode == -1) GTEST_SKIP() << "pdftotext is not installed";
  const QString words = text.Output.simplified();
  EXPECT_TRUE(words.contains(QStringLiteral("Colour 1 #000000 (black):"))) << words.left(600).toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("Colour 2 #0000FF (blue):"))) << words.left(600).toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("#0000FF (blue): stitches")));
}

// True scale: the 50 mm bar of the first hole sheet, measured in the PDF by
// pdftoppm at 9600 dpi at both of its ends, each end found to a fraction of a
// pixel from the ink it covers along the bar's middle row.
TEST(RenderTemplateTest, TheScaleBarIs50MmToATenThousandth) {
  const StitchTemplate t = BuildStitchTemplate(FilledSquare(), StitchOptions{});
  TemplateSettings settings;
  QTemporaryDir dir;
  const QString pdfName = dir.filePath(QStringLiteral("t.pdf"));
  WriteTemplatePdf(t, settings, pdfName);
  if (HasFatalFailure()) return;
  constexpr int kDpi = 9600;
  const double pxPerMm = kDpi / 25.4;
  const SheetLayout sheets = SheetsFor(t, settings);
  const double rowMm = sheets.PaperHeightMm - sheets.MarginMm - kSheetFooterMm + 4.0 + 0.75;
  // The ink, in pixels, along one row of the crop from `fromMm` 1 mm wide.
  auto inkFrom = [&](double fromMm, const char* name) -> double {
    const int x = static_cast<int>(std::floor(fromMm * pxPerMm));
    const int y = static_cast<int>(std::floor(rowMm * pxPerMm));
    const int w = static_cast<int>(pxPerMm);
    const ToolRun crop = RunTool(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"), QStringLiteral("1"),
                                  QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-x"), QString::number(x),
                                  QStringLiteral("-y"), QString::number(y), QStringLiteral("-W"), QString::number(w),
                                  QStringLiteral("-H"), QStringLiteral("1"), QStringLiteral("-gray"),
                                  QStringLiteral("-singlefile"), QStringLiteral("-png"), pdfName,
                                  dir.filePath(QString::fromLatin1(name))});
    if (crop.ExitCode != 0) return -1.0;
    const QImage image(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    if (image.width() != w) return -1.0;
    double ink = 0.0;
    for (int i = 0; i < w; ++i) ink += 1.0 - qGray(image.pixel(i, 0)) / 255.0;
    return ink;
  };
  if (RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}).ExitCode == -1) GTEST_SKIP() << "pdftoppm is not installed";
  const double left = sheets.MarginMm, right = sheets.MarginMm + 50.0;
  // Left crop: the bar covers its right part; right crop: its left part.
  const int x0 = static_cast<int>(std::floor((left - 0.5) * pxPerMm));
  const int x1 = static_cast<int>(std::floor((right - 0.5) * pxPerMm));
  const double inkLeft = inkFrom(left - 0.5, "left");
  const double inkRight = inkFrom(right - 0.5, "right");
  ASSERT_GT(inkLeft, 0.0);
  ASSERT_GT(inkRight, 0.0);
  const double startPx = x0 + static_cast<int>(pxPerMm) - inkLeft;
  const double endPx = x1 + inkRight;
  const double lengthMm = (endPx - startPx) / pxPerMm;
  EXPECT_NEAR(lengthMm, 50.0, 50.0 * 1e-4) << "the bar measures " << lengthMm << " mm";
  EXPECT_NEAR(startPx / pxPerMm, left, 0.01);
}

// Tiled hole sheets are followed by a page key: read back by pdftotext, each
// sheet's "page N" and "row R, column C" stand inside that sheet's box, the boxes
// laid out as the sheets' windows on the piece, at one scale across and down. A
// piece on one page needs no key.
TEST(RenderTemplateTest, APageKeyShowsWhereEachHoleSheetGoes) {
  const StitchTemplate t = BuildStitchTemplate(FilledSquare(), StitchOptions{});
  TemplateSettings settings;
  settings.Orientation = QPageLayout::Landscape;
  const SheetLayout sheets = SheetsFor(t, settings);
  ASSERT_GT(sheets.Rows, 1);
  ASSERT_GT(sheets.Cols, 1);
  QTemporaryDir dir;
  const QString pdfFile = dir.filePath(QStringLiteral("t.pdf"));
  WriteTemplatePdf(t, settings, pdfFile);
  if (HasFatalFailure()) return;
  // After the hole sheets and their keys.
  const std::vector<int> sheetPages = HoleSheetPages(t, settings);
  const QString keyPage = QString::number(static_cast<int>(sheets.Tiles.size()) + KeyPageCount(t, settings) + 1);
  const ToolRun text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), keyPage,
                                                             QStringLiteral("-l"), keyPage, pdfFile,
                                                             QStringLiteral("-")});
  if (text.ExitCode == -1) GTEST_SKIP() << "pdftotext is not installed";
  const std::vector<std::vector<PdfWord>> pages = PdfWordsByPage(text.Output);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<PdfWord>& words = pages[0];
  auto says = [&](std::size_t i, const QStringList& wanted) {
    for (qsizetype k = 0; k < wanted.size(); ++k)
      if (i + static_cast<std::size_t>(k) >= words.size() || words[i + static_cast<std::size_t>(k)].Text != wanted[k])
        return false;
    return true;
  };
  QString all;
  for (const PdfWord& w : words) all += w.Text + QLatin1Char(' ');
  EXPECT_TRUE(all.contains(QStringLiteral("Page key"))) << all.toStdString();
  // Each sheet's label: the middle of its "page N" and the "row R, column C" under it.
  std::vector<QPointF> named(sheets.Tiles.size());
  const double mapTop = sheets.WindowTopOnPaper();
  for (std::size_t n = 0; n < sheets.Tiles.size(); ++n) {
    const SheetTile& tile = sheets.Tiles[n];
    const QStringList page{QStringLiteral("page"), QString::number(sheetPages[n])};
    const QStringList place{QStringLiteral("row"), QStringLiteral("%1,").arg(tile.Row), QStringLiteral("column"),
                            QString::number(tile.Col)};
    int found = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].Top < mapTop || !says(i, page)) continue;
      ++found;
      named[n] = QPointF((words[i].Left + words[i + 1].Right) / 2, (words[i].Top + words[i].Bottom) / 2);
      ASSERT_TRUE(says(i + 2, place)) << "page " << n + 1 << " is not named as row " << tile.Row << ", column "
                                      << tile.Col;
      EXPECT_GT(words[i + 2].Top, words[i].Top);
      EXPECT_NEAR((words[i + 2].Left + words[i + 5].Right) / 2, named[n].x(), 1.0) << "page " << n + 1;
    }
    EXPECT_EQ(found, 1) << "page " << n + 1;
  }
  // The labels stand as the windows' middles do on the piece, at one scale.
  auto middle = [&](const SheetTile& tile) {
    return QPointF(tile.Left + sheets.WindowWidthMm / 2, tile.Top + sheets.WindowHeightMm / 2);
  };
  const QPointF firstMiddle = middle(sheets.Tiles.front());
  const double scale = (named.back().x() - named.front().x()) / (middle(sheets.Tiles.back()).x() - firstMiddle.x());
  EXPECT_GT(scale, 0.1);
  for (std::size_t n = 0; n < sheets.Tiles.size(); ++n) {
    const QPointF want = named.front() + (middle(sheets.Tiles[n]) - firstMiddle) * scale;
    EXPECT_NEAR(named[n].x(), want.x(), 1.0) << "page " << n + 1;
    EXPECT_NEAR(named[n].y(), want.y(), 1.5) << "page " << n + 1;
  }

  StitchOptions small;
  small.WidthMm = 100.0;
  const StitchTemplate one = BuildStitchTemplate(FilledSquare(), small);
  TemplateSettings sheetsOnly;
  sheetsOnly.Instructions = sheetsOnly.Summary = false;
  ASSERT_EQ(SheetsFor(one, sheetsOnly).Tiles.size(), 1u);
  EXPECT_EQ(TemplatePageCount(one, sheetsOnly), 1);
}

}  // namespace
}  // namespace vantrel
