// The stitching template's pages read back by independent readers: pdfinfo and
// pdftotext for the pages and labels, pdftoppm for true positions in mm, Qt's XML
// reader and SVG renderer for the hole sheet; the dialog through real clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <pwd.h>
#include <unistd.h>

#include "ui/app/unit_maker.h"
#include "model/design/design.h"
#include "ui/stitching/template_dialog.h"
#include "render/template_document.h"
#include "render/template_size.h"
#include "ui/stitching/template_print.h"
#include "full_cell_design.h"
#include "pdf_words.h"
#include "small_disk.h"

namespace vantrel {
namespace {

// Runs a command line tool to its end and hands back its standard output. The status is the tool's
// exit code, or -1 when it can't start, crashes or is still running after 120 seconds. The output
// is returned in each of these cases too, so a caller that must tell failure from empty output has
// to pass `status`.
QString RunTool(const QString& program, const QStringList& args, int* status = nullptr) {
  QProcess process;
  process.start(program, args);
  const bool done = process.waitForFinished(120000);
  if (status) *status = done && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The three poppler programs are looked up in the search path. Tests that read a PDF back skip
// without them, so a machine lacking poppler doesn't report failures that have nothing to do with
// the template.
bool HavePoppler() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

int PdfPages(const QString& file) {
  // The multiline option lets ^ match at the start of the "Pages:" line, which stands somewhere
  // inside pdfinfo's output. With no such line the result is -1, which no expected page count can
  // equal.
  const auto m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                     .match(RunTool(QStringLiteral("pdfinfo"), {file}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Renders one page, counted from 1, to grey pixels by way of a PNG beside the PDF. With
// -singlefile pdftoppm adds no page number of its own, so the image is exactly prefix + ".png".
// Any failure gives a null image, which callers must check before they read pixels.
QImage PdfPage(const QString& file, int page, int dpi) {
  const QString prefix = file + QStringLiteral(".p%1").arg(page);
  int status = -1;
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
           QStringLiteral("-l"), QString::number(page), QStringLiteral("-gray"), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), file, prefix},
          &status);
  QImage image(prefix + QStringLiteral(".png"));
  // The image is already in memory, so its file can go at once. The page number in the prefix
  // keeps renderings of different pages apart.
  QFile::remove(prefix + QStringLiteral(".png"));
  return status == 0 ? image.convertToFormat(QImage::Format_Grayscale8) : QImage();
}

// The start design's 4 x 4 squares with three areas filled, on a 400 mm piece.
Design SquaresDesign() {
  Design d = StartDesign();
  // Each entry starts with the area and its colour. Red sits in the lowest byte of the colour:
  // 0x0000FF is the one the dialog's facts name "#FF0000 (red)", and 0xFF0000 the one they name
  // "#0000FF (blue)".
  d.Fills = {{0, 0x0000FF, 12}, {5, 0x00A000, 12}, {9, 0xFF0000, 12}};
  return d;
}

// Builds one 400 mm template and writes its PDF to a temporary folder that goes with the test. The
// tests compare that file with values computed from the same `t_` and `settings_`, so neither may
// be changed after SetUp without writing the PDF again. A skip or a failed assertion in SetUp
// keeps the test body from running.
class TemplatePdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh test)";
    settings_.Stitching.WidthMm = 400.0;
    t_ = BuildStitchTemplate(SquaresDesign(), settings_.Stitching);
    file_ = dir_.filePath(QStringLiteral("template.pdf"));
    QString error;
    const QByteArray pdf = TemplatePdf(t_, settings_, &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    QFile out(file_);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file object closes at the end of SetUp, which flushes it. The poppler tools therefore
    // find the whole PDF when the test body starts them.
    out.write(pdf);
  }
  QTemporaryDir dir_;
  TemplateSettings settings_;
  StitchTemplate t_;
  QString file_;
};

TEST_F(TemplatePdfTest, TilesTheSheetOverA4PagesWithLabels) {
  const SheetLayout sheets = SheetsFor(t_, settings_);
  // Each column after the first adds 190 - 15 = 175 mm. Two columns reach 365 mm, short of the 416
  // mm of card, while three reach 540 mm.
  ASSERT_EQ(sheets.Cols, 3);  // 416 mm of card on a 190 mm window, 15 mm overlap
  ASSERT_EQ(sheets.Rows, 2);
  const int pages = PdfPages(file_);
  EXPECT_EQ(pages, TemplatePageCount(t_, settings_));
  EXPECT_GT(pages, 6);  // six sheets, then the summary and instructions
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {file_}).contains(QStringLiteral("(A4)")));
  const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file_, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("row 2, column 3 of 2 x 3")));
  EXPECT_TRUE(text.contains(QStringLiteral("row 1, column 1 of 2 x 3")));
  EXPECT_TRUE(text.contains(QStringLiteral("Stitching order")));
  // The first stitches as the instructions list them.
  const Stitch& s0 = t_.Stitches[0];
  const Stitch& s1 = t_.Stitches[1];
  EXPECT_TRUE(text.contains(QStringLiteral("%1 - %2, %3 - %4").arg(s0.From + 1).arg(s0.To + 1).arg(s1.From + 1).arg(s1.To + 1)));
}

TEST_F(TemplatePdfTest, HolesStandAtTheirTruePositionsAndTheScaleBarIs50Mm) {
  constexpr int kDpi = 200;
  const SheetLayout sheets = SheetsFor(t_, settings_);
  // 200 dpi gives about 7.87 pixels per mm. Pixel p covers the span from p to p + 1, so the
  // samples below subtract 0.5 before rounding: 10 mm is 78.74 pixels, 78.24 after the shift, and
  // lands in pixel 78.
  const double pxPerMm = kDpi / 25.4;
  const std::vector<int> sheetPages = HoleSheetPages(t_, settings_);
  // Sheet 1 is a corner of the 2 x 3 layout, and sheet 5 lies in the second row, so an offset
  // wrong in either direction shows on the second of them. Sheets count from 1 here, the vectors
  // from 0.
  for (const int sheet : {1, 5}) {
    // The sheets stand together, their key pages after the last.
    const int page = sheetPages[static_cast<std::size_t>(sheet - 1)];
    const QImage image = PdfPage(file_, page, kDpi);
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.width() / pxPerMm, 210.0, 0.5);
    const SheetTile& tile = sheets.Tiles[static_cast<std::size_t>(sheet - 1)];
    int checked = 0;
    for (std::size_t k = 0; k < t_.Holes.size(); ++k) {
      const MmPoint& h = t_.Holes[k];
      // From piece to paper: take off the tile's origin, then add the place of the window on the
      // page. A hole 30 mm right of tile.Left stands 30 mm right of the window's left edge,
      // whichever sheet it is on. The other sheet tests use the same mapping.
      const double x = sheets.WindowLeftOnPaper() + h.X - tile.Left;
      const double y = sheets.WindowTopOnPaper() + h.Y - tile.Top;
      // Holes outside the window or within 1 mm of its edge are left out, because their marks may
      // be cut off or missing on this sheet.
      if (h.X < tile.Left + 1 || h.X > tile.Left + sheets.WindowWidthMm - 1 || h.Y < tile.Top + 1 ||
          h.Y > tile.Top + sheets.WindowHeightMm - 1)
        continue;
      // The pricking dot is black at the hole's centre; half way to the ring the card is white
      // at least in one of the four diagonal directions (the guide lines run straight).
      EXPECT_LT(qGray(image.pixel(qRound(x * pxPerMm - 0.5), qRound(y * pxPerMm - 0.5))), 100) << "hole " << k + 1;
      // The sample points lie 0.42 mm away on both axes, which is 0.59 mm from the centre. They
      // tell a small dot from a filled disc: a blot over the whole hole would pass the dark check
      // above but leave none of the four points white.
      int white = 0;
      for (const auto& [dx, dy] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
        white += qGray(image.pixel(qRound((x + dx * 0.42) * pxPerMm - 0.5), qRound((y + dy * 0.42) * pxPerMm - 0.5))) > 200;
      EXPECT_GE(white, 1) << "hole " << k + 1;
      ++checked;
    }
    // The loop skips holes, so without this count a wrong tile origin could skip them all and the
    // test would pass having checked nothing.
    EXPECT_GT(checked, 50) << "page " << page;

    // The scale bar: one dark run along its middle row, 50 mm long.
    const int row = qRound((sheets.PaperHeightMm - sheets.MarginMm - kSheetFooterMm + 4.0 + 0.75) * pxPerMm);
    // The scan goes from the page's left edge to the first dark pixel, then on while the pixels
    // stay dark. With no dark pixel `first` ends at the image width, and the assertion below stops
    // the test before a length is judged.
    int first = 0;
    while (first < image.width() && qGray(image.pixel(first, row)) >= 128) ++first;
    int last = first;
    while (last + 1 < image.width() && qGray(image.pixel(last + 1, row)) < 128) ++last;
    ASSERT_LT(first, image.width());
    EXPECT_NEAR(first / pxPerMm, sheets.MarginMm, 0.3);
    // Both end pixels belong to the bar, hence the + 1. A bar of 50 mm is about 394 pixels, and
    // 0.3 mm allows a little over two of them for edges that fall between pixels.
    EXPECT_NEAR((last - first + 1) / pxPerMm, 50.0, 0.3) << "page " << page;
  }
}

// The alignment crosses stand where the sheet layout puts them, two or more on every seam.
TEST_F(TemplatePdfTest, AlignmentCrossesStandOnEverySeam) {
  constexpr int kDpi = 200;
  const double pxPerMm = kDpi / 25.4;
  const SheetLayout sheets = SheetsFor(t_, settings_);
  const std::vector<int> sheetPages = HoleSheetPages(t_, settings_);
  for (const int sheet : {1, 2}) {
    const int page = sheetPages[static_cast<std::size_t>(sheet - 1)];
    const QImage image = PdfPage(file_, page, kDpi);
    ASSERT_FALSE(image.isNull());
    const SheetTile& tile = sheets.Tiles[static_cast<std::size_t>(sheet - 1)];
    // The layout's own marks give the expected places, and the rendered page shows whether they
    // were really drawn there. At least two are required, since one cross alone can't show that a
    // neighbouring sheet is turned.
    const std::vector<SheetPoint> marks = AlignmentMarks(sheets, tile);
    ASSERT_GE(marks.size(), 2u);
    for (const SheetPoint& m : marks) {
      const double x = sheets.WindowLeftOnPaper() + m.X - tile.Left;
      const double y = sheets.WindowTopOnPaper() + m.Y - tile.Top;
      int dark = 0;
      // One point on each arm, 3.5 mm from the centre, is sampled instead of the centre itself.
      // That proves four arms of some length and not just a dark spot.
      for (const auto& [dx, dy] : {std::pair{3.5, 0.0}, {-3.5, 0.0}, {0.0, 3.5}, {0.0, -3.5}})
      {
        // The darkest pixel round the arm's point: a 0.2 mm line can fall between two pixels.
        const int px = qRound((x + dx) * pxPerMm - 0.5), py = qRound((y + dy) * pxPerMm - 0.5);
        // At this resolution a 0.2 mm line is about 1.6 pixels wide and may be spread as grey over
        // two. The search takes the darkest of a 3 x 3 block and accepts anything below 160, where
        // a solid black mark would come out much darker.
        int darkest = 255;
        for (int i = -1; i <= 1; ++i)
          for (int j = -1; j <= 1; ++j) darkest = std::min(darkest, qGray(image.pixel(px + i, py + j)));
        dark += darkest < 160;
      }
      // A hole number's clear ground may hide the end of one arm.
      EXPECT_GE(dark, 3) << "page " << page << ", cross at " << m.X << ", " << m.Y;
    }
  }
}

// The hole numbers are text the PDF carries, each beside its own hole: pdftotext's
// word boxes (in points) put number k just right of hole k with its baseline just
// above the hole's centre, the plain and the emphasised (every 10th) alike.
TEST_F(TemplatePdfTest, HoleNumbersAreTextBesideTheirHolesAndTouchNoOtherNumberOrRing) {
  const SheetLayout sheets = SheetsFor(t_, settings_);
  // pdftotext gives its boxes in points of 1/72 inch, measured from the page's top left corner
  // with y growing downwards. One factor therefore turns them into the paper coordinates used for
  // the holes: 72 points become 25.4 mm.
  const double mmPerPt = 25.4 / 72.0;
  const std::vector<int> sheetPages = HoleSheetPages(t_, settings_);
  for (const int sheet : {1, 5}) {
    const int page = sheetPages[static_cast<std::size_t>(sheet - 1)];
    const QString html = RunTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), file_, QStringLiteral("-")});
    struct Box {
      double Left, Top, Right, Bottom;
    };
    // The same text can stand on a page more than once, a hole number and a figure in a label for
    // instance, so every box is kept under its word and the search below tries each of them.
    std::multimap<QString, Box> words;
    // Captures 1 to 4 are the box's left, top, right and bottom, and capture 5 is the word. The
    // pattern relies on the attribute order of pdftotext's -bbox output. If that changed, no word
    // would match and the searches for the numbers would fail.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
      const auto m = it.next();
      words.insert({m.captured(5), {m.captured(1).toDouble() * mmPerPt, m.captured(2).toDouble() * mmPerPt,
                                    m.captured(3).toDouble() * mmPerPt, m.captured(4).toDouble() * mmPerPt}});
    }
    const SheetTile& tile = sheets.Tiles[static_cast<std::size_t>(sheet - 1)];
    // Inside the page's window of the piece, no number touches another number, nor
    // any hole's ring (0.9 mm round its centre).
    const double windowRight = sheets.WindowLeftOnPaper() + sheets.WindowWidthMm;
    const double windowBottom = sheets.WindowTopOnPaper() + sheets.WindowHeightMm;
    // Words made of digits alone that lie wholly inside the window count as hole numbers. Figures
    // in the labels around the window are kept out of the overlap checks this way.
    std::vector<Box> numbers;
    for (const auto& [text, box] : words)
      if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }) &&
          box.Left >= sheets.WindowLeftOnPaper() && box.Right <= windowRight &&
          box.Top >= sheets.WindowTopOnPaper() && box.Bottom <= windowBottom)
        numbers.push_back(box);
    // Two boxes overlap when each begins before the other ends, on both axes. The comparisons are
    // strict, so boxes that merely share an edge don't count, and j starts after i so that a pair
    // is counted once and no box meets itself.
    int touching = 0, onRing = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i)
      for (std::size_t j = i + 1; j < numbers.size(); ++j)
        touching += numbers[i].Left < numbers[j].Right && numbers[j].Left < numbers[i].Right &&
                    numbers[i].Top < numbers[j].Bottom && numbers[j].Top < numbers[i].Bottom;
    // All holes take part, including those just outside the window, whose rings can still reach
    // into it. Holes further away are too distant from every box to count.
    for (const MmPoint& h : t_.Holes) {
      const double x = sheets.WindowLeftOnPaper() + h.X - tile.Left;
      const double y = sheets.WindowTopOnPaper() + h.Y - tile.Top;
      for (const Box& b : numbers) {
        // The distance from the hole's centre to the nearest point of the box; an axis on which
        // the centre lies within the box adds 0. With a box from 12 to 14 mm and a hole at 10 mm
        // on the same height, dx is 2 and dy is 0, so the 0.9 mm ring stays clear.
        const double dx = std::max({b.Left - x, 0.0, x - b.Right});
        const double dy = std::max({b.Top - y, 0.0, y - b.Bottom});
        onRing += std::hypot(dx, dy) < 0.9;
      }
    }
    EXPECT_EQ(touching, 0) << "page " << page;
    EXPECT_EQ(onRing, 0) << "page " << page;
    // Holes where a thread starts carry a further ring, which pushes their number outwards. They
    // are collected by index so that the search below can allow them 7.5 mm instead of 5.
    std::set<int> startHoles;
    for (const ThreadStart& start : ThreadStarts(t_)) startHoles.insert(start.Hole);
    int checked = 0, emphasised = 0;
    for (std::size_t k = 1; k < t_.Holes.size(); ++k) {
      const MmPoint& h = t_.Holes[k];
      // The strip left out is wider on the right, 6 mm against 3 mm, because a number goes to the
      // right of its hole where there is room and needs that space inside the window.
      if (h.X < tile.Left + 3 || h.X > tile.Left + sheets.WindowWidthMm - 6 || h.Y < tile.Top + 3 ||
          h.Y > tile.Top + sheets.WindowHeightMm - 3)
        continue;
      const double x = sheets.WindowLeftOnPaper() + h.X - tile.Left;
      const double y = sheets.WindowTopOnPaper() + h.Y - tile.Top;
      // Where there is room, right of the hole on a baseline 1 mm above it; where
      // not, elsewhere round it or at the end of a short leader, outside a thread's
      // start ring where it has one.
      const auto [first, last] = words.equal_range(QString::number(k + 1));
      const double reach = startHoles.count(static_cast<int>(k)) > 0 ? 7.5 : 5.0;
      const bool found = std::any_of(first, last, [&](const auto& w) {
        const Box& b = w.second;
        const double dx = std::max({b.Left - x, 0.0, x - b.Right});
        const double dy = std::max({b.Top - y, 0.0, y - b.Bottom});
        return std::hypot(dx, dy) < reach;
      });
      EXPECT_TRUE(found) << "hole " << k + 1 << " on page " << page;
      ++checked;
      emphasised += (k + 1) % 10 == 0;
    }
    // These two counts prove that the search had something to do. The second covers the emphasised
    // numbers 10, 20, 30 and so on, which could go missing while the plain ones are still found.
    EXPECT_GT(checked, 50) << "page " << page;
    EXPECT_GT(emphasised, 3) << "page " << page;
    // Holes beyond the window's right edge or above its top are drawn in part on
    // this page, their numbers not at all: the page's text holds what it shows.
    int beyond = 0;
    // The check starts at hole 100 because it counts a word anywhere on the page. A small number
    // such as 2 or 3 would also be found in a label like "row 2, column 3 of 2 x 3".
    for (std::size_t k = 99; k < t_.Holes.size(); ++k) {
      const MmPoint& h = t_.Holes[k];
      // The holes of interest lie between 0.5 and 3 mm outside the window, near enough to be drawn
      // in part. The first half millimetre is left out so that rounding at the edge doesn't decide
      // the result.
      const bool right = h.X > tile.Left + sheets.WindowWidthMm + 0.5 && h.X < tile.Left + sheets.WindowWidthMm + 3;
      const bool above = h.Y < tile.Top - 0.5 && h.Y > tile.Top - 3;
      if (!right && !above) continue;
      ++beyond;
      EXPECT_EQ(words.count(QString::number(k + 1)), 0u) << "hole " << k + 1 << " outside page " << page;
    }
    if (page == 5) {
      EXPECT_GT(beyond, 5) << "page 5 has neighbours to its right and above";
    }
  }
}

/** Measures the scale bar of a page: the length in mm of the dark run along its middle row. */
double ScaleBarMm(const QImage& image, const SheetLayout& sheets, int dpi) {
  const double pxPerMm = dpi / 25.4;
  const int row = qRound((sheets.PaperHeightMm - sheets.MarginMm - kSheetFooterMm + 4.0 + 0.75) * pxPerMm);
  int first = 0;
  while (first < image.width() && qGray(image.pixel(first, row)) >= 128) ++first;
  int last = first;
  while (last + 1 < image.width() && qGray(image.pixel(last + 1, row)) < 128) ++last;
  // A row without a dark pixel gives 0, so a page that lacks the bar fails a comparison with 50 mm
  // instead of yielding a chance length.
  return first < image.width() ? (last - first + 1) / pxPerMm : 0.0;
}

// Printing through the real spooler, on a cups-pdf queue of this test's own that
// only this process takes for its default (LPDEST): every page arrives, at 100 %.
TEST(TemplateSpoolerTest, PrintsEveryPageAtTrueSize) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  // Adding and removing a queue with lpadmin changes the machine's print setup, which is why other
  // users skip the test here instead of failing at the first lpadmin call.
  if (geteuid() != 0) GTEST_SKIP() << "only root may set up a print queue of its own";
  int status = -1;
  RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status);
  if (status != 0 || !RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QStringLiteral("is running")))
    GTEST_SKIP() << "no CUPS spooler is running (scripts/cups.sh start)";
  // The process id in the queue's name, and in the job title further down, keeps two runs on one
  // machine from using each other's queue or picking up each other's file.
  const QString queue = QStringLiteral("VantrelTemplate%1").arg(QCoreApplication::applicationPid());
  RunTool(QStringLiteral("lpadmin"),
          {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
           QStringLiteral("-m"), QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")},
          &status);
  ASSERT_EQ(status, 0);
  const QByteArray oldDest = qgetenv("LPDEST");
  qputenv("LPDEST", queue.toUtf8());
  // Undoes the setup in its destructor, so the queue goes and LPDEST comes back even when a failed
  // assertion leaves the test early. It is made after the queue exists, so there is something to
  // remove. An LPDEST that was set but empty counts as unset.
  struct Cleanup {
    QString Queue;
    QByteArray Old;
    ~Cleanup() {
      if (Old.isEmpty()) qunsetenv("LPDEST"); else qputenv("LPDEST", Old);
      RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Queue});
    }
  } cleanup{queue, oldDest};

  TemplateSettings settings;
  settings.Stitching.WidthMm = 150.0;
  const StitchTemplate t = BuildStitchTemplate(SquaresDesign(), settings.Stitching);
  const QString title = QStringLiteral("vantrel_template_test_%1").arg(QCoreApplication::applicationPid());
  PrintHooks hooks;
  hooks.JobTitle = title;
  QStringList messages;
  // Stands in for the question the user would be asked, so a printing problem can't leave the test
  // waiting for a click. Its message is kept for the failure text, and Cancel ends the attempt.
  hooks.AskWhatToDo = [&](QWidget*, PrintProblem, const QString& m) {
    messages << m;
    return PrintChoice::Cancel;
  };
  ASSERT_EQ(PrintTemplate(t, settings, nullptr, hooks), PrintOutcome::Printed) << messages.join(QLatin1Char(' ')).toStdString();

  // The finished file is expected in the PDF folder of the effective user's home, as given by the
  // password database and not by HOME, which a caller may have changed.
  const passwd* pw = getpwuid(geteuid());
  const QDir folder(QDir(QString::fromLocal8Bit(pw ? pw->pw_dir : "/root")).filePath(QStringLiteral("PDF")));
  QString file;
  QElapsedTimer clock;
  clock.start();
  // The spooler works in the background, so the file is polled for up to two minutes. It is taken
  // once it has a size, the queue holds no more jobs and pdfinfo can read its page count; a file
  // still being written fails one of these.
  while (clock.elapsed() < 120000) {
    const QFileInfoList found = folder.entryInfoList({QStringLiteral("*") + title + QStringLiteral("*.pdf")}, QDir::Files);
    if (!found.isEmpty() && found.front().size() > 0 &&
        RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).trimmed().isEmpty() &&
        PdfPages(found.front().filePath()) > 0) {
      file = found.front().filePath();
      break;
    }
    QTest::qWait(200);
  }
  ASSERT_FALSE(file.isEmpty()) << "no " << title.toStdString() << "*.pdf in " << folder.path().toStdString();
  // The spooler names the file after the job, which says what it is.
  EXPECT_TRUE(QFileInfo(file).fileName().contains(QStringLiteral("stitching_template"))) << file.toStdString();
  EXPECT_EQ(PdfPages(file), TemplatePageCount(t, settings));
  const QImage page = PdfPage(file, 1, 200);
  ASSERT_FALSE(page.isNull());
  // The tolerance is 1 % of the bar. A page shrunk to fit the printer's margins, say to 97 %,
  // would give 48.5 mm and fail.
  EXPECT_NEAR(ScaleBarMm(page, SheetsFor(t, settings), 200), 50.0, 0.5);
  // This file lies in the user's home and not in a temporary folder, so the test has to remove it
  // itself.
  QFile::remove(file);
}

// Reads the SVG twice: the renderer proves that it is valid and has the right view box, then the
// XML reader compares each hole with the template and counts the stitches. The piece's width is
// widened by the border on both sides in each size check.
TEST(TemplateSvgTest, HoleLayerAndLineLayerReadBack) {
  StitchOptions options;
  options.WidthMm = 150.0;
  const StitchTemplate t = BuildStitchTemplate(SquaresDesign(), options);
  const QByteArray svg = TemplateSvg(t);
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_NEAR(renderer.viewBoxF().width(), t.WidthMm + 2 * kSheetBorderMm, 0.01);

  QXmlStreamReader xml(svg);
  // Holds the id of the last group opened. Closing tags aren't followed, so the layer checks below
  // rely on the layers standing one after another and not nested.
  QString layer;
  std::size_t circles = 0;
  int paths = 0;
  QString width;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("svg")) width = a.value(QStringLiteral("width")).toString();
    if (xml.name() == QLatin1String("g")) layer = a.value(QStringLiteral("id")).toString();
    // Beside the holes, only the threads' start rings are circles, in a layer of their own.
    if (xml.name() == QLatin1String("circle") && !a.value(QStringLiteral("id")).startsWith(QLatin1String("hole-"))) {
      EXPECT_EQ(layer, QStringLiteral("starts"));
      EXPECT_TRUE(a.value(QStringLiteral("id")).startsWith(QLatin1String("start-T")));
    } else if (xml.name() == QLatin1String("circle")) {
      EXPECT_EQ(layer, QStringLiteral("holes"));
      // Guards the index before the template's holes are read, in case the sheet has more circles
      // than holes. The circles must also come in the template's hole order, since they are
      // matched by position and not by id.
      ASSERT_LT(circles, t.Holes.size());
      EXPECT_NEAR(a.value(QStringLiteral("cx")).toDouble(), t.Holes[circles].X, 0.001);
      EXPECT_NEAR(a.value(QStringLiteral("cy")).toDouble(), t.Holes[circles].Y, 0.001);
      ++circles;
    }
    if (xml.name() == QLatin1String("path")) {
      EXPECT_EQ(layer, QStringLiteral("lines"));
      const QString d = a.value(QStringLiteral("d")).toString();
      // Each stitch begins with an absolute move, so the capital M's over all paths add up to the
      // number of stitches, however many stitches share one path element.
      paths += static_cast<int>(d.count(QLatin1Char('M')));
    }
  }
  // A parsing error also ends the loop, so this check is what tells a complete sheet from one that
  // breaks off.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(circles, t.Holes.size());
  EXPECT_EQ(paths, static_cast<int>(t.Stitches.size()));
  EXPECT_EQ(width, QString::number(t.WidthMm + 2 * kSheetBorderMm, 'f', 3) + QStringLiteral("mm"));
}

// Drives the real dialog by clicks and keys, with hooks in place of every window that would wait
// for a person. The hooks read `answer_` and `goOn_` when they are called, so a test sets these
// before the click, and they record names, errors, questions and printing problems for it to check
// afterwards.
class TemplateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = std::make_unique<TemplateDialog>(SquaresDesign(), QStringLiteral("squares"));
    TemplateDialog::Hooks hooks;
    hooks.AskSaveName = [this](QWidget*, const QString&, const QString& suggested, const QString&) {
      suggested_ = suggested;
      return answer_;
    };
    hooks.ShowError = [this](QWidget*, const QString& message) { errors_ << message; };
    hooks.AskToGoOn = [this](QWidget*, const QString& question) {
      questions_ << question;
      return goOn_;
    };
    // A null pointer stands for a machine without a printer. Printing then asks what to do, is
    // told to save as PDF and gets printed.pdf as the file name, so no test of this fixture
    // reaches a real printer.
    hooks.Print.OpenPrinter = [] { return std::unique_ptr<QPrinter>(); };
    hooks.Print.AskWhatToDo = [this](QWidget*, PrintProblem problem, const QString&) {
      problems_.push_back(problem);
      return PrintChoice::SaveAsPdf;
    };
    hooks.Print.AskFileName = [this](QWidget*, const QString&) { return dir_.filePath(QStringLiteral("printed.pdf")); };
    dialog_->SetHooks(hooks);
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  }
  /** Waits until the facts have followed the controls: their text is no longer `before`. */
  void Settle(const QString& before) {
    // The facts follow the controls with a delay, so the event loop has to run until they change.
    // The caller must take `before` ahead of its input. A change that leaves the text the same
    // would wait the full 10 seconds and fail.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog_->Facts()->text() != before; }, 10000))
        << "the facts stay " << before.toStdString();
  }
  QTemporaryDir dir_;
  std::unique_ptr<TemplateDialog> dialog_;
  QString answer_;
  QString suggested_;
  QStringList errors_;
  QStringList questions_;
  // The answer to a question about many pages is no, unless a test sets this first.
  bool goOn_ = false;
  std::vector<PrintProblem> problems_;
};

TEST_F(TemplateDialogTest, ShowsTheFactsAtOnceAndWarnsOfCloseHoles) {
  // Built here with the default options, apart from the dialog, so the facts are compared with
  // independent figures and not with the dialog's own template.
  const StitchTemplate t = BuildStitchTemplate(SquaresDesign(), StitchOptions{});
  const QString facts = dialog_->Facts()->text();
  EXPECT_TRUE(facts.contains(QStringLiteral("Holes: %1").arg(CountText(static_cast<long long>(t.Holes.size())))))
      << facts.toStdString();
  EXPECT_TRUE(facts.contains(QStringLiteral("Stitches: %1").arg(CountText(t.Total.Stitches))));
  // Each colour named beside its code, as the instructions name it.
  const std::map<Color, QString> names{{0x0000FF, QStringLiteral("#FF0000 (red)")},
                                       {0x00A000, QStringLiteral("#00A000 (green)")},
                                       {0xFF0000, QStringLiteral("#0000FF (blue)")}};
  ASSERT_EQ(t.Colors.size(), names.size());
  // The name and the thread length go into one arg call, which replaces both markers in a single
  // pass, so the text of one can't be taken for a marker of the other.
  for (std::size_t c = 0; c < t.Colors.size(); ++c)
    EXPECT_TRUE(facts.contains(QStringLiteral("Colour %1 %2: %3")
                                   .arg(c + 1)
                                   .arg(names.at(t.Colors[c]), QString::fromStdString(FormatThread(t.Thread[c].TotalMm)))))
        << facts.toStdString();
  EXPECT_TRUE(facts.contains(QStringLiteral("Pages: %1 (hole sheets: 2 x 3)").arg(TemplatePageCount(t, dialog_->Settings()))));
  EXPECT_FALSE(dialog_->SpacingWarning()->isVisibleTo(dialog_.get()));

  // A 40 mm piece puts the holes about a millimetre apart.
  dialog_->WidthBox()->selectAll();
  QTest::keyClicks(dialog_->WidthBox(), QStringLiteral("40"));
  Settle(facts);
  EXPECT_TRUE(dialog_->SpacingWarning()->isVisibleTo(dialog_.get()));
  EXPECT_TRUE(dialog_->Facts()->text().contains(QStringLiteral("(hole sheets: 1 x 1)")))
      << dialog_->Facts()->text().toStdString();

  // By hole spacing: 5 mm between the closest holes.
  const QString byWidth = dialog_->Facts()->text();
  QTest::mouseClick(dialog_->BySpacing(), Qt::LeftButton);
  dialog_->SpacingBox()->selectAll();
  QTest::keyClicks(dialog_->SpacingBox(), QStringLiteral("5"));
  Settle(byWidth);
  EXPECT_NEAR(dialog_->Template().SmallestSpacingMm, 5.0, 0.01);
  EXPECT_FALSE(dialog_->SpacingWarning()->isVisibleTo(dialog_.get()));
}

TEST_F(TemplateDialogTest, SavesEachFormatWholeAndReportsAFailedSave) {
  answer_ = dir_.filePath(QStringLiteral("out"));  // no suffix: the button's format is added
  QTest::mouseClick(dialog_->SaveCsvButton(), Qt::LeftButton);
  EXPECT_EQ(suggested_, QStringLiteral("squares-template.csv"));
  QFile csv(answer_ + QStringLiteral(".csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_TRUE(csv.readLine().startsWith("step,colour,from_hole,to_hole"));

  answer_ = dir_.filePath(QStringLiteral("sheet.svg"));
  QTest::mouseClick(dialog_->SaveSvgButton(), Qt::LeftButton);
  EXPECT_TRUE(QSvgRenderer(answer_).isValid());

  answer_ = dir_.filePath(QStringLiteral("missing/folder/t.pdf"));
  QTest::mouseClick(dialog_->SavePdfButton(), Qt::LeftButton);
  // The folder in the path doesn't exist, so the save must fail. One error naming the file is
  // expected, with nothing written and the dialog still open for another try.
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("t.pdf")));
  EXPECT_FALSE(QFile::exists(answer_));
  EXPECT_TRUE(errors_.size() == 1 && dialog_->isVisible());
}

TEST_F(TemplateDialogTest, AsksBeforeManySheetPagesAndShowsTheProgressOfALongOne) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const QString facts = dialog_->Facts()->text();
  dialog_->WidthBox()->selectAll();
  QTest::keyClicks(dialog_->WidthBox(), QStringLiteral("1500"));
  Settle(facts);
  const int sheets = static_cast<int>(SheetsFor(dialog_->Template(), dialog_->Settings()).Tiles.size());
  // The question depends on passing this bound, so a width that no longer did would make the rest
  // of the test meaningless.
  ASSERT_GT(sheets, kSheetPageBound);

  answer_ = dir_.filePath(QStringLiteral("large.pdf"));
  QTest::mouseClick(dialog_->SavePdfButton(), Qt::LeftButton);
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_TRUE(questions_[0].contains(QStringLiteral("take %1 pages").arg(sheets))) << questions_[0].toStdString();
  EXPECT_FALSE(QFile::exists(answer_));
  // Printing asks the same question. With the answer no, `problems_` stays empty: the missing
  // printer is reported after the question, not before it.
  QTest::mouseClick(dialog_->PrintButton(), Qt::LeftButton);
  EXPECT_EQ(questions_.size(), 2);
  EXPECT_TRUE(problems_.empty());

  // Yes: the pages are made, with a progress window that counts them.
  goOn_ = true;
  int shownMaximum = 0, shownValue = 0;
  // The click on Save returns when the PDF is done, so the progress window has to be observed
  // meanwhile. A timer with interval 0 fires whenever the save lets events through, finds the
  // window by its object name and keeps the highest value seen.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* progress = dialog_->findChild<QProgressDialog*>(QStringLiteral("TemplateProgress"))) {
      shownMaximum = progress->maximum();
      shownValue = std::max(shownValue, progress->value());
    }
  });
  watch.start(0);
  QTest::mouseClick(dialog_->SavePdfButton(), Qt::LeftButton);
  watch.stop();
  const int pages = TemplatePageCount(dialog_->Template(), dialog_->Settings());
  EXPECT_EQ(PdfPages(answer_), pages);
  EXPECT_EQ(shownMaximum, pages);
  EXPECT_GT(shownValue, 0);
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(TemplateDialogTest, TheNeedlesSpacingDecidesTheWarning) {
  ASSERT_FALSE(dialog_->SpacingWarning()->isVisibleTo(dialog_.get()));
  const double closest = dialog_->Template().SmallestSpacingMm;
  dialog_->MinSpacingBox()->selectAll();
  // Rounding up gives a whole number above the real spacing: 3.2 mm would become 5. Without a
  // decimal point the typed text doesn't depend on the number format of the locale.
  QTest::keyClicks(dialog_->MinSpacingBox(), QString::number(std::ceil(closest + 1.0)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog_->SpacingWarning()->isVisibleTo(dialog_.get()); }, 10000));
  EXPECT_TRUE(dialog_->SpacingWarning()->text().contains(QStringLiteral("a needle can pierce")));
  // The CSV says so too.
  answer_ = dir_.filePath(QStringLiteral("warned.csv"));
  QTest::mouseClick(dialog_->SaveCsvButton(), Qt::LeftButton);
  QFile csv(answer_);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // The warning takes the place of the first line, which is the column header when the spacing is
  // wide enough.
  EXPECT_TRUE(csv.readLine().startsWith("# Warning"));
  dialog_->MinSpacingBox()->selectAll();
  QTest::keyClicks(dialog_->MinSpacingBox(), QStringLiteral("0.5"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog_->SpacingWarning()->isVisibleTo(dialog_.get()); }, 10000));
}

TEST_F(TemplateDialogTest, TheSpacingFieldShowsTheRealSmallestSpacing) {
  EXPECT_NEAR(dialog_->SpacingBox()->value(), dialog_->Template().SmallestSpacingMm, 0.005);
  const QString facts = dialog_->Facts()->text();
  dialog_->WidthBox()->selectAll();
  QTest::keyClicks(dialog_->WidthBox(), QStringLiteral("40"));
  Settle(facts);
  // Makes sure that the smaller piece really took effect, so the comparison after it isn't made on
  // the values from the start. The 0.005 mm there leaves room for a field rounded to two decimals.
  ASSERT_LT(dialog_->Template().SmallestSpacingMm, 1.5);
  EXPECT_NEAR(dialog_->SpacingBox()->value(), dialog_->Template().SmallestSpacingMm, 0.005);
}

TEST(TemplateStartSizeTest, TheLargestPatternStartsWithinThePagesAndSaysWhatLegibilityTakes) {
  Design d = StartDesign();
  d.PatternRows = d.PatternCols = 10;
  d.Cells.assign(100, true);
  d.LineCount = 50;
  d.Fills.clear();
  // AreaCountOf depends on the design, so the pattern's size, cells and line count are set before
  // this loop. Clearing the old fills first keeps an area from being filled twice.
  for (int a = 0; a < AreaCountOf(d); ++a) d.Fills.push_back({static_cast<std::int16_t>(a), 0x0000FFu, 50});
  TemplateDialog dialog(d, QStringLiteral("largest"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const TemplateSize size = DefaultTemplateSize(d, dialog.Settings());
  // The test needs a pattern that can't reach a legible size at its start. The note is then due,
  // and the number of sheets must still keep within the bound.
  ASSERT_TRUE(size.BelowLegible);
  EXPECT_NEAR(dialog.WidthBox()->value(), size.WidthMm, 0.05);
  EXPECT_TRUE(dialog.Facts()->text().contains(LegibilityNote(size))) << dialog.Facts()->text().toStdString();
  EXPECT_LE(SheetPageCount(SheetsFor(dialog.Template(), dialog.Settings())), kSheetPageBound);
  EXPECT_NEAR(dialog.SpacingBox()->value(), dialog.Template().SmallestSpacingMm, 0.005);
}

// A 10 x 10 pattern in the window: the dialog starts at a legible size, its width and
// spacing fields show it, no warning or note shows, and the PDF its button saves
// reads back with no label on another or on a ring.
TEST(TemplateStartSizeTest, ATenByTenPatternStartsLegibleAndItsSheetsReadBackClear) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  Design d = FullCell(0);
  d.PatternRows = d.PatternCols = 10;
  d.Cells.assign(100, true);
  TemplateDialog dialog(d, QStringLiteral("ten"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("ten.pdf"));
  // Errors and questions go into the same list, so one check for an empty list shows that the save
  // met neither.
  QStringList told;
  TemplateDialog::Hooks hooks;
  hooks.AskSaveName = [&](QWidget*, const QString&, const QString&, const QString&) { return file; };
  hooks.ShowError = [&](QWidget*, const QString& message) { told << message; };
  hooks.AskToGoOn = [&](QWidget*, const QString& question) {
    told << question;
    return false;
  };
  dialog.SetHooks(hooks);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const TemplateSize size = DefaultTemplateSize(d, dialog.Settings());
  ASSERT_FALSE(size.BelowLegible);
  EXPECT_TRUE(dialog.ByWidth()->isChecked());
  EXPECT_NEAR(dialog.WidthBox()->value(), size.WidthMm, 0.05);
  // A width above the usual one shows that legibility set the start size, and the spacing check
  // that follows shows it was enough.
  EXPECT_GT(dialog.WidthBox()->value(), kUsualWidthMm);
  EXPECT_GE(dialog.SpacingBox()->value(), kLegibleSpacingMm - 0.005);
  EXPECT_NEAR(dialog.SpacingBox()->value(), dialog.Template().SmallestSpacingMm, 0.005);
  EXPECT_FALSE(dialog.SpacingWarning()->isVisibleTo(&dialog)) << dialog.SpacingWarning()->text().toStdString();
  EXPECT_FALSE(dialog.Facts()->text().contains(QStringLiteral("can be read"))) << dialog.Facts()->text().toStdString();

  QTest::mouseClick(dialog.SavePdfButton(), Qt::LeftButton);
  EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char(' ')).toStdString();
  const StitchTemplate& t = dialog.Template();
  const TemplateSettings settings = dialog.Settings();
  const SheetLayout layout = SheetsFor(t, settings);
  const std::vector<std::vector<PdfWord>> pages =
      PdfWordsByPage(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
  ASSERT_EQ(static_cast<int>(pages.size()), TemplatePageCount(t, settings));
  const std::vector<int> sheetPages = HoleSheetPages(t, settings);
  ASSERT_EQ(sheetPages.size(), layout.Tiles.size());
  for (std::size_t n = 0; n < layout.Tiles.size(); ++n) {
    // sheetPages holds PDF page numbers from 1, while `pages` is indexed from 0. Key pages and
    // others are passed over, as only the pages listed for the tiles are looked up.
    const SheetLabelCount count =
        CountSheetLabels(pages[static_cast<std::size_t>(sheetPages[n] - 1)], layout, layout.Tiles[n], t.Holes);
    EXPECT_GT(count.Labels, 0) << "sheet " << n + 1;
    EXPECT_EQ(count.Touching + count.OnRing + count.KeyTouching, 0) << count.Faults.join(QStringLiteral("; ")).toStdString();
  }
}

// The keys' pages are paper too: the largest pattern's 48 sheets at its start size
// are asked about, with the key pages that come with them.
TEST(TemplateStartSizeTest, TheKeyPagesCountInTheQuestionBeforeSaving) {
  Design d = StartDesign();
  d.PatternRows = d.PatternCols = 10;
  d.Cells.assign(100, true);
  d.Fills.clear();
  for (int a = 0; a < AreaCountOf(d); ++a) d.Fills.push_back({static_cast<std::int16_t>(a), 0x0000FFu, 50});
  TemplateDialog dialog(d, QStringLiteral("largest"));
  QStringList questions;
  QTemporaryDir dir;
  TemplateDialog::Hooks hooks;
  hooks.AskSaveName = [&](QWidget*, const QString&, const QString&, const QString&) {
    return dir.filePath(QStringLiteral("largest.pdf"));
  };
  hooks.AskToGoOn = [&](QWidget*, const QString& question) {
    questions << question;
    return false;
  };
  dialog.SetHooks(hooks);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const SheetLayout sheets = SheetsFor(dialog.Template(), dialog.Settings());
  // The two assertions fix the case that matters: the sheets alone are within the bound, and the
  // key pages take the total over it. With 48 sheets, a count that left out the keys would raise
  // no question.
  ASSERT_LE(SheetPageCount(sheets), kSheetPageBound);
  const int keyPages = KeyPageCount(dialog.Template(), dialog.Settings());
  ASSERT_GT(SheetPageCount(sheets) + keyPages, kSheetPageBound);
  QTest::mouseClick(dialog.SavePdfButton(), Qt::LeftButton);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains(QStringLiteral("their keys %1 more").arg(keyPages))) << questions[0].toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("largest.pdf"))));
}

TEST_F(TemplateDialogTest, OneCellAloneIsChosenInTheDialog) {
  const std::size_t whole = dialog_->Template().Stitches.size();
  const QString facts = dialog_->Facts()->text();
  dialog_->CellBox()->setFocus();
  // One step down from the first entry, the whole pattern, reaches the first single cell. The box
  // needs the focus for the key to act on it.
  QTest::keyClick(dialog_->CellBox(), Qt::Key_Down);
  ASSERT_EQ(dialog_->CellBox()->currentText(), QStringLiteral("Row 1, column 1 alone"));
  Settle(facts);
  const StitchTemplate& t = dialog_->Template();
  ASSERT_FALSE(t.Stitches.empty());
  EXPECT_LT(t.Stitches.size(), whole);
  // Fewer stitches alone could come from any cell, so each family's row and column, counted from
  // 1, must name the chosen one.
  for (const StitchFamily& f : t.Families) {
    EXPECT_EQ(f.Row, 1);
    EXPECT_EQ(f.Col, 1);
  }
}

TEST_F(TemplateDialogTest, MirroredSheetsPutEachHoleAtItsMirrorImage) {
  QTest::mouseClick(dialog_->MirroredSheets(), Qt::LeftButton);
  ASSERT_TRUE(dialog_->Settings().MirroredSheets);
  answer_ = dir_.filePath(QStringLiteral("back.svg"));
  QTest::mouseClick(dialog_->SaveSvgButton(), Qt::LeftButton);
  QFile file(answer_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  const StitchTemplate& t = dialog_->Template();
  int checked = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("circle")) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const QString id = a.value(QStringLiteral("id")).toString();
    if (!id.startsWith(QStringLiteral("hole-"))) continue;
    // Cuts "hole-" off the id and turns the number into an index: "hole-12" gives index 11. The
    // template keeps the front side's positions, so on a 300 mm wide piece a hole at 30 mm must
    // appear at 270 mm.
    const MmPoint& front = t.Holes[static_cast<std::size_t>(id.mid(5).toInt() - 1)];
    EXPECT_NEAR(a.value(QStringLiteral("cx")).toDouble(), t.WidthMm - front.X, 0.002) << id.toStdString();
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(t.Holes.size()));
}

// Follows the whole path without a printer: the null printer is reported as NoPrinter, the hook
// chooses to save as PDF, and the file must have as many pages as the print would have had.
TEST_F(TemplateDialogTest, PrintWithoutAPrinterOffersTheSamePagesAsPdf) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  QTest::mouseClick(dialog_->PrintButton(), Qt::LeftButton);
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_EQ(problems_[0], PrintProblem::NoPrinter);
  EXPECT_EQ(PdfPages(dir_.filePath(QStringLiteral("printed.pdf"))),
            TemplatePageCount(dialog_->Template(), dialog_->Settings()));
}

TEST(TemplateMenuTest, FileStitchingTemplateOpensTheDialogOnTheCurrentDesign) {
  ElementState state;
  UnitMaker window(state, UnitMaker::Services{});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.TemplateMenu()->isEnabled());
  // The dialog is looked up after trigger returns, so the menu has to open it without waiting for
  // it to be closed.
  window.TemplateMenu()->trigger();
  auto* dialog = window.findChild<TemplateDialog*>();
  ASSERT_NE(dialog, nullptr);
  // Nothing is filled at the start.
  EXPECT_TRUE(dialog->Facts()->text().contains(QStringLiteral("nothing to stitch")));
  EXPECT_FALSE(dialog->SavePdfButton()->isEnabled());
  dialog->close();
}

// A full disk: each of the three saves says so, naming the file with its folder, and the old file stays.
TEST_F(TemplateDialogTest, AFullDiskIsReportedNamingTheFileAndTheOldFileStays) {
  SmallDisk disk(dir_.filePath(QStringLiteral("disk")));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const std::pair<QPushButton*, const char*> saves[] = {
      {dialog_->SaveCsvButton(), "old.csv"}, {dialog_->SaveSvgButton(), "old.svg"}, {dialog_->SavePdfButton(), "old.pdf"}};
  for (const auto& [button, name] : saves) {
    answer_ = disk.Path(QString::fromLatin1(name));
    {
      // The inner block closes the old file before the click, so its content is on the disk when
      // the save runs out of space.
      QFile old(answer_);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("OLD\n");
    }
    errors_.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(errors_.size(), 1) << name;
    EXPECT_TRUE(errors_[0].contains(answer_ + QStringLiteral(": the disk is full"))) << errors_[0].toStdString();
    EXPECT_TRUE(dialog_->isVisible());
    QFile old(answer_);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("OLD\n")) << name;
    // The folder must hold the old file and nothing else, so a partly written temporary file would
    // show up here.
    EXPECT_EQ(disk.Files(), QStringList{QString::fromLatin1(name)}) << "no temporary file is left";
    // Removing the file leaves the disk empty for the next format, which the exact listing above
    // depends on.
    old.remove();
  }
}

}  // namespace
}  // namespace vantrel
