/*
 * Checks that a design survives the trip from an element's state and back, and that validation
 * rejects broken designs with a telling message. The round trip fills areas of an element,
 * captures it, applies the capture to an empty state and compares the state, the drawing order and
 * the drawn lines. The validation test breaks one field of a fresh start design at a time and
 * looks for a phrase in the message.
 */
#include "model/design/design.h"

#include <gtest/gtest.h>

#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "pattern_test_support.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

// Fills every other area, then refills the first, in two colours: the capture
// must hold the drawing order and applying it must give the same state and lines.
class DesignRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(DesignRoundTrip, ApplyingACaptureRebuildsTheSameStateAndLines) {
  const int type = GetParam();
  ElementState state = PatternState(type, 4, 3, {{2, 3}});
  RecordingSurface area;
  state.BackColor = 0x00FFFF;
  state.OutlineColor = state.BackColor ^ 0x808080u;
  RebuildElement(state, area, 14);
  const int areas = state.LastArea + 1;
  ASSERT_GT(areas, 1);
  // With eight areas this fills 7, 5, 3 and 1 with 6, 11, 9 and 7 lines, so colour and count vary
  // between neighbouring fills.
  for (int k = areas - 1; k >= 0; k -= 2) {
    state.LineColor = k % 4 == 1 ? 0x0000FFu : 0x008000u;
    FillArea(state, area, static_cast<std::int16_t>(k), static_cast<std::int16_t>(6 + k % 7));
  }
  state.LineColor = 0x800080u;
  // The area filled first is filled again and must now be captured last, with the new colour and
  // count.
  FillArea(state, area, static_cast<std::int16_t>(areas - 1), 9);
  state.ColorPrint = kFalse;

  const Design captured = CaptureDesign(state, 21, false);
  ASSERT_EQ(ValidateDesign(captured), std::nullopt);
  EXPECT_EQ(captured.Fills.back().Area, areas - 1);

  ElementState reopened;
  RecordingSurface reopenedArea;
  ApplyDesign(captured, reopened, reopenedArea);
  // The same two extra arguments are passed again, so a difference can come only from the reopened
  // state.
  EXPECT_EQ(CaptureDesign(reopened, 21, false), captured);
  EXPECT_EQ(reopened.AreaFills, state.AreaFills);
  EXPECT_EQ(reopened.DrawOrder, state.DrawOrder);

  RecordingSurface before, after;
  DrawPattern(state, before, captured.Stretch, ColorMode::Recorded);
  DrawPattern(reopened, after, captured.Stretch, ColorMode::Recorded);
  EXPECT_EQ(after.Lines(), before.Lines());
  // Two empty recordings would also compare equal, so the comparison above means something only if
  // lines were drawn.
  EXPECT_FALSE(before.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryType, DesignRoundTrip, ::testing::Range(0, kElementTypeCount),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

TEST(DesignValidation, NamesTheFirstBrokenRule) {
  struct Case {
    const char* what;
    void (*mutate)(Design&);
    const char* needle;
  };
  // In a fill the first number is the area and the third its line count, as the expected messages
  // show. 0x1000000 is the first value past 0xFFFFFF, the largest that fits in 24 bits.
  const Case cases[] = {
      {"type", [](Design& d) { d.ElementType = 20; }, "element type"},
      {"lines", [](Design& d) { d.LineCount = 3; }, "line count"},
      {"colour", [](Design& d) { d.BackColor = 0x1000000; }, "24 bits"},
      {"outline", [](Design& d) { d.OutlineColor = 0x123456; }, "outline"},
      {"size", [](Design& d) { d.PatternRows = 11; }, "pattern size"},
      {"cells", [](Design& d) { d.Cells.pop_back(); }, "cells"},
      {"area", [](Design& d) { d.Fills.push_back({16, 0, 12}); }, "area 16"},
      {"twice", [](Design& d) { d.Fills = {{1, 0, 12}, {1, 0, 12}}; }, "twice"},
      {"fill lines", [](Design& d) { d.Fills = {{1, 0, 51}}; }, "line count of area 1"},
      {"rim", [](Design& d) { d.RimPoints = 12; }, "rim"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new design, so breakages don't add up.
    Design d = StartDesign();
    c.mutate(d);
    const auto message = ValidateDesign(d);
    // This must be an ASSERT, because the next line dereferences the message.
    ASSERT_TRUE(message.has_value()) << c.what;
    EXPECT_NE(message->find(c.needle), std::string::npos) << c.what << ": " << *message;
  }
  // The untouched design passes, which ties each rejection above to its mutation.
  EXPECT_EQ(ValidateDesign(StartDesign()), std::nullopt);
}

}  // namespace
}  // namespace vantrel
