#include "model/pattern/fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vantrel {
namespace {

struct FitCase {
  std::string name;
  float a, b;
  int cols, rows, type;
  bool stretch;
  float scaleX, scaleY, offsetX, offsetY;
};

class FitScaleTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitScaleTest, GivesTheLimitingDirectionOneAndCentresTheOther) {
  const FitCase& c = GetParam();
  const FitValues fit = FitScale(c.a, c.b, c.cols, c.rows, c.type, c.stretch);
  EXPECT_NEAR(fit.ScaleX, c.scaleX, 1e-6);
  EXPECT_NEAR(fit.ScaleY, c.scaleY, 1e-6);
  EXPECT_NEAR(fit.OffsetX, c.offsetX, 1e-6);
  EXPECT_NEAR(fit.OffsetY, c.offsetY, 1e-6);
  // The fit never touches the polygon measures.
  EXPECT_EQ(fit.HalfWidth, 0.0f);
  EXPECT_EQ(fit.HexRowSpan, 0.0f);
  EXPECT_EQ(fit.HexOverhang, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitScaleTest,
    ::testing::Values(
        // Wider than high: the offset across is counted in columns.
        FitCase{"WideSquares", 2400, 1800, 4, 4, 0, false, 4.0f / 3, 1, 4.0f / 3, 0},
        FitCase{"WideUsesColumnsNotRows", 3000, 1000, 2, 7, 0, false, 3, 1, 4, 0},
        // Higher than wide: the offset down is counted in rows.
        FitCase{"TallSquares", 2880, 3780, 4, 4, 0, false, 1, 1.3125f, 0, 1.25f},
        FitCase{"TallUsesRowsNotColumns", 1000, 2500, 9, 2, 5, false, 1, 2.5f, 0, 3},
        // Stretch fills the surface for squares and the circle.
        FitCase{"WideStretchedSquare", 2400, 1800, 4, 4, 4, true, 1, 1, 0, 0},
        FitCase{"TallStretchedCircle", 1000, 2500, 9, 2, 5, true, 1, 1, 0, 0},
        // Hexagons and pentagons keep their proportions under stretch.
        FitCase{"HexagonIgnoresStretch", 2400, 1800, 4, 4, 6, true, 4.0f / 3, 1, 4.0f / 3, 0},
        FitCase{"LastHexagonIgnoresStretch", 1800, 2400, 4, 4, 12, true, 1, 4.0f / 3, 0,
                4.0f / 3},
        FitCase{"PentagonIgnoresStretch", 2400, 1800, 3, 2, 13, true, 4.0f / 3, 1, 1, 0},
        FitCase{"LastPentagonIgnoresStretch", 1800, 2400, 3, 2, 19, true, 1, 4.0f / 3, 0,
                2.0f / 3},
        // Both comparisons are strict: equal measures give the neutral fit.
        FitCase{"EqualMeasures", 1800, 1800, 4, 4, 0, false, 1, 1, 0, 0},
        FitCase{"EqualMeasuresStretched", 1800, 1800, 4, 4, 0, true, 1, 1, 0, 0},
        FitCase{"EqualMeasuresHexagon", 7, 7, 3, 5, 8, false, 1, 1, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(FitScale, OneFloatStepApartAlreadyPicksADirection) {
  const float a = 1800.0f;
  const float b = std::nextafter(a, 0.0f);
  const FitValues wide = FitScale(a, b, 4, 4, 0, false);
  EXPECT_GT(wide.ScaleX, 1.0f);
  EXPECT_EQ(wide.ScaleY, 1.0f);
  EXPECT_EQ(wide.OffsetY, 0.0f);
  const FitValues high = FitScale(b, a, 4, 4, 0, false);
  EXPECT_EQ(high.ScaleX, 1.0f);
  EXPECT_GT(high.ScaleY, 1.0f);
  EXPECT_EQ(high.OffsetX, 0.0f);
}

}  // namespace
}  // namespace vantrel
