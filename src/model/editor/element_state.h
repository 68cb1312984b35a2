#pragma once
// The one element that exists at a time, its fills and the editor settings that
// every other piece of the program reads. One instance lives for the whole run,
// owned by the application and passed by reference.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/surface.h"

namespace vantrel {

/** 16-bit booleans as the program keeps them: -1 true, 0 false. */
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;

/** One fillable angle: edge 1 runs Start -> Corner, edge 2 Corner -> End. */
struct AreaShape {
  Point Start;
  Point Corner;
  Point End;
  friend bool operator==(const AreaShape&, const AreaShape&) = default;
};

/** What the user put into one area; unfilled records are all zero. */
struct AreaFill {
  std::int16_t Filled = kFalse;
  vantrel::Color Color = 0;
  std::int16_t Lines = 0;
  friend bool operator==(const AreaFill&, const AreaFill&) = default;
};

/** Values of one fit computation; every display and print computes them afresh. */
struct FitValues {
  float ScaleX = 0.0f;
  float ScaleY = 0.0f;
  float OffsetX = 0.0f;
  float OffsetY = 0.0f;
  float HalfWidth = 0.0f;
  float HexRowSpan = 0.0f;
  float HexOverhang = 0.0f;
  friend bool operator==(const FitValues&, const FitValues&) = default;
};

constexpr int kMaxPatternSize = 10;
constexpr int kMinLineCount = 4;
constexpr int kMaxLineCount = 50;

struct ElementState {
  std::int16_t ElementType = 0;
  std::int16_t LastArea = -1;
  std::vector<AreaShape> Areas;
  /** Hit target and number position per area; for the circle, the rim points. */
  std::vector<Point> Markers;
  std::array<Point, 7> Vertices{};
  std::vector<AreaFill> AreaFills;
  std::vector<std::int16_t> DrawOrder;
  std::int16_t LineCount = 12;
  Color LineColor = kBlack;
  Color BackColor = kWhite;
  Color OutlineColor = kBlack;
  /** The area a click on a marker drew last; a replay draws from its own copy. */
  AreaShape CurrentArea{};
  double Pi = 3.14159265358979323846;

  // The pattern grid: rows and columns count from 1; index 0 is unused.
  std::int16_t PatternRows = 4;
  std::int16_t PatternCols = 4;
  std::array<std::array<std::int16_t, kMaxPatternSize + 1>, kMaxPatternSize + 1> PatternCells{};
  /** Which size label opened the size popup: "Height" or "Width". */
  std::string PatternDataTarget;

  std::int16_t ColorPrint = kTrue;
  /** Kept only by a caller that wants the last fit; drawing returns its fit in its plan. */
  FitValues Fit;
  std::string VersionText;
  friend bool operator==(const ElementState&, const ElementState&) = default;
};

/** How a replay colours the lines: as recorded, or all black (black print). */
enum class ColorMode { Recorded, Black };

}  // namespace vantrel
