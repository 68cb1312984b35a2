// vantrel --template with no size given, run as a real process: the piece of one
// full element of every type, and of a 10 x 10 pattern, starts at a size whose hole
// numbers can be read, read back from the PDF by pdftotext: the closest holes at
// least the legible spacing apart, and no label on another label or on a ring.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "full_cell_design.h"
#include "io/design_file.h"
#include "model/stitching/stitch_template.h"
#include "pdf_words.h"
#include "program_run.h"
#include "render/template_document.h"
#include "render/template_size.h"
#include "tool_run.h"

namespace vantrel {
namespace {

struct LegibleCase {
  std::string Name;
  Design Pattern;
};
std::ostream& operator<<(std::ostream& os, const LegibleCase& c) { return os << c.Name; }

std::vector<LegibleCase> LegibleCases() {
  std::vector<LegibleCase> cases;
  for (int type = 0; type < kElementTypeCount; ++type) cases.push_back({"Type" + std::to_string(type), FullCell(type)});
  Design tenByTen = FullCell(0);
  tenByTen.PatternRows = tenByTen.PatternCols = 10;
  tenByTen.Cells.assign(100, true);
  cases.push_back({"TenByTenSquares", tenByTen});
  return cases;
}

class TemplateLegibilityTest : public ::testing::TestWithParam<LegibleCase> {};

TEST_P(TemplateLegibilityTest, WithoutASizeTheHolesStandApartAndNoLabelTouchesAnother) {
  const Design& design = GetParam().Pattern;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString designFile = dir.filePath(QStringLiteral("design.vantrel"));
  const QString pdf = dir.filePath(QStringLiteral("template.pdf"));
  QString error;
  ASSERT_TRUE(WriteDesignFile(designFile, design, &error)) << error.toStdString();
  const ProgramRun run = RunProgram({QStringLiteral("--template"), pdf, designFile}, dir.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  // Neither a note that legibility would take more nor a warning of close holes.
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  const ToolRun text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  if (text.ExitCode == -1) GTEST_SKIP() << "pdftotext is not installed";
  ASSERT_EQ(text.ExitCode, 0) << text.Output.left(400).toStdString();

  // The holes as the program places them at the size it chose.
  const TemplateSettings settings;
  StitchOptions options;
  options.WidthMm = DefaultTemplateSize(design, settings).WidthMm;
  const StitchTemplate t = BuildStitchTemplate(design, options);
  const SheetLayout layout = SheetsFor(t, settings);
  const std::vector<std::vector<PdfWord>> pages = PdfWordsByPage(text.Output);
  ASSERT_EQ(static_cast<int>(pages.size()), TemplatePageCount(t, settings));
  const std::vector<int> sheetPages = HoleSheetPages(t, settings);
  ASSERT_EQ(sheetPages.size(), layout.Tiles.size());
  QString words;
  for (const std::vector<PdfWord>& page : pages)
    for (const PdfWord& w : page) words += w.Text + QLatin1Char(' ');
  const QRegularExpressionMatch piece =
      QRegularExpression(QStringLiteral("Finished piece: ([0-9.]+) mm")).match(words);
  ASSERT_TRUE(piece.hasMatch()) << words.left(400).toStdString();
  ASSERT_NEAR(piece.captured(1).toDouble(), t.WidthMm, 0.051);
  const QRegularExpressionMatch spacing =
      QRegularExpression(QStringLiteral("smallest hole spacing: ([0-9.]+) mm")).match(words);
  ASSERT_TRUE(spacing.hasMatch()) << words.left(400).toStdString();
  EXPECT_GE(spacing.captured(1).toDouble(), kLegibleSpacingMm);
  EXPECT_GE(t.SmallestSpacingMm, kLegibleSpacingMm - 1e-6);

  // The hole numbers and the threads' "T3" alike.
  std::set<int> numbered;
  for (std::size_t n = 0; n < layout.Tiles.size(); ++n) {
    const auto page = static_cast<std::size_t>(sheetPages[n] - 1);
    ASSERT_LT(page, pages.size());
    const SheetLabelCount count = CountSheetLabels(pages[page], layout, layout.Tiles[n], t.Holes);
    EXPECT_EQ(count.Touching, 0) << "page " << page + 1 << ": " << count.Faults.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(count.OnRing, 0) << "page " << page + 1 << ": " << count.Faults.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(count.KeyTouching, 0) << "page " << page + 1 << ": " << count.Faults.join(QStringLiteral("; ")).toStdString();
    numbered.insert(count.Numbers.begin(), count.Numbers.end());
  }
  // Nine holes in ten or more have their number beside them or on a leader; the
  // others, too crowded, are left to the key.
  EXPECT_GE(numbered.size() * 10, t.Holes.size() * 9) << numbered.size() << " of " << t.Holes.size();
}

INSTANTIATE_TEST_SUITE_P(Designs, TemplateLegibilityTest, ::testing::ValuesIn(LegibleCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace vantrel
