// The size a template starts at: legible where the pages allow, the largest size
// within the page bound otherwise, and the note that says what legibility takes.
#include <gtest/gtest.h>

#include <ostream>

#include "model/design/design.h"
#include "model/stitching/sheet_layout.h"
#include "model/stitching/stitch_template.h"
#include "render/template_document.h"
#include "render/template_size.h"

namespace vantrel {
namespace {

Design Filled(int type, int rows, int cols, int lines) {
  Design d = StartDesign();
  d.ElementType = static_cast<std::int16_t>(type);
  d.PatternRows = static_cast<std::int16_t>(rows);
  d.PatternCols = static_cast<std::int16_t>(cols);
  d.Cells.assign(static_cast<std::size_t>(rows * cols), true);
  d.LineCount = static_cast<std::int16_t>(lines);
  d.Fills.clear();
  for (int a = 0; a < AreaCountOf(d); ++a)
    d.Fills.push_back({static_cast<std::int16_t>(a), a % 2 ? 0xFF0000u : 0x0000FFu, static_cast<std::int16_t>(lines)});
  return d;
}

struct SizeCase {
  const char* Name;
  Design Pattern;
  bool Legible;
};
std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.Name; }

class TemplateSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TemplateSizeTest, StartsLegibleOrAsLargeAsThePagesAllow) {
  const SizeCase& c = GetParam();
  const TemplateSettings settings;
  const TemplateSize size = DefaultTemplateSize(c.Pattern, settings);
  StitchOptions options;
  options.WidthMm = size.WidthMm;
  const StitchTemplate t = BuildStitchTemplate(c.Pattern, options);
  ASSERT_FALSE(t.Stitches.empty());
  // The page key counts in the bound.
  EXPECT_LE(SheetPageCount(SheetsFor(t, settings)), kSheetPageBound);
  EXPECT_LE(std::max(t.WidthMm, t.HeightMm), kLargestPieceMm + 1e-6);
  EXPECT_EQ(size.BelowLegible, !c.Legible);
  EXPECT_EQ(LegibilityNote(size).isEmpty(), c.Legible);
  if (c.Legible) {
    EXPECT_GE(t.SmallestSpacingMm, kLegibleSpacingMm - 1e-6);
    EXPECT_GE(size.WidthMm, kUsualWidthMm);
    // Never larger than the numbers need, past the usual width.
    if (size.WidthMm > kUsualWidthMm) {
      EXPECT_NEAR(t.SmallestSpacingMm, kLegibleSpacingMm, 1e-3);
    }
  } else {
    EXPECT_LT(t.SmallestSpacingMm, kLegibleSpacingMm);
    // The legible size is what the note says, and it takes more pages than allowed.
    StitchOptions legible;
    legible.SpacingMm = kLegibleSpacingMm;
    const StitchTemplate big = BuildStitchTemplate(c.Pattern, legible);
    EXPECT_NEAR(big.WidthMm, size.LegibleWidthMm, 0.01 * size.LegibleWidthMm);
    EXPECT_GT(size.LegiblePages, kSheetPageBound);
    EXPECT_TRUE(LegibilityNote(size).contains(QString::number(size.LegibleWidthMm, 'f', 0)));
    // A little wider and the pages would pass the bound.
    options.WidthMm = size.WidthMm + 1.0;
    EXPECT_GT(SheetPageCount(SheetsFor(BuildStitchTemplate(c.Pattern, options), settings)), kSheetPageBound);
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, TemplateSizeTest,
                         ::testing::Values(SizeCase{"OneSquareFewLines", Filled(0, 1, 1, 4), true},
                                           SizeCase{"HexagonsThreeByFour", Filled(6, 3, 4, 12), true},
                                           SizeCase{"LargestPattern", Filled(0, 10, 10, 50), false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TemplateSizeTest, NothingToStitchStartsAtTheUsualWidth) {
  const TemplateSize size = DefaultTemplateSize(StartDesign(), TemplateSettings{});
  EXPECT_EQ(size.WidthMm, kUsualWidthMm);
  EXPECT_FALSE(size.BelowLegible);
  EXPECT_TRUE(LegibilityNote(size).isEmpty());
}

}  // namespace
}  // namespace vantrel
