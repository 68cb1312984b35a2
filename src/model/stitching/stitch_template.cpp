#include "model/stitching/stitch_template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <set>

#include "model/line_surface.h"
#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "model/pattern/tiling.h"

namespace vantrel {
namespace {

// The pattern is laid out on a large square surface and then mapped to the piece's
// millimetres; without stretch, the surface's shape does not change the picture's.
constexpr double kLayoutPx = 20000.0;
// Width the geometry is first laid out at when the piece is sized by its hole spacing.
constexpr double kSpacingProbeMm = 1000.0;

struct LaidLine {
  double X1, Y1, X2, Y2;
  Color LineColor;
};

/** Keeps the straight lines in device pixels and drops everything else. */
class LineCollector : public LineSurface {
 public:
  double WidthTwips() const override { return kLayoutPx * 15.0; }
  double HeightTwips() const override { return kLayoutPx * 15.0; }
  double DeviceWidth() const override { return kLayoutPx; }
  double DeviceHeight() const override { return kLayoutPx; }
  std::vector<LaidLine> Lines;

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override {
    Lines.push_back({x1, y1, x2, y2, c});
  }
};

/** A discarding surface for building an element out of a design. */
class NullSurface : public LineCollector {
 protected:
  void DeviceLine(double, double, double, double, Color) override {}
};

/** One family as DrawPattern draws it: `Lines` consecutive lines of the stream. */
struct FamilyShape {
  int Row, Col, Area, Lines;
  bool Circle;
};

/** The families DrawPattern draws, in its order, from the same plan and the same rules. */
std::vector<FamilyShape> PlannedFamilies(const ElementState& state, const LineCollector& surface) {
  std::vector<FamilyShape> families;
  if (state.ElementType < 0 || state.ElementType >= kElementTypeCount) return families;
  const TilingPlan plan = PlanTiling(state, surface.WidthTwips(), surface.HeightTwips(), false);
  const bool circle = state.ElementType == kCircleType;
  for (const CellPlacement& cell : plan.Cells) {
    if (circle) {
      const std::size_t steps =
          std::min(state.AreaFills.size(),
                   state.LastArea < 0 ? 0 : static_cast<std::size_t>(state.LastArea) + 1);
      for (std::size_t a = 0; a < steps; ++a) {
        const AreaFill& f = state.AreaFills[a];
        const int chords = std::min<int>(f.Lines, static_cast<int>(state.Markers.size()));
        if (f.Filled != kFalse && chords > 0)
          families.push_back({cell.Row, cell.Col, static_cast<int>(a) + 1, chords, true});
      }
    } else {
      for (const std::int16_t k : state.DrawOrder) {
        const AreaFill& f = state.AreaFills[static_cast<std::size_t>(k)];
        if (f.Filled != kFalse && f.Lines > 0)
          families.push_back({cell.Row, cell.Col, k, f.Lines + 1, false});
      }
    }
  }
  return families;
}

struct Layout {
  std::vector<LaidLine> Lines;
  std::vector<FamilyShape> Families;
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

Layout LayOut(const ElementState& state, const StitchOptions& options) {
  LineCollector surface;
  DrawPattern(state, surface, false, ColorMode::Recorded);
  Layout layout;
  layout.Families = PlannedFamilies(state, surface);
  layout.Lines = std::move(surface.Lines);
  std::size_t planned = 0;
  for (const FamilyShape& f : layout.Families) planned += static_cast<std::size_t>(f.Lines);
  if (planned != layout.Lines.size()) {
    // Never expected; each line then stands alone so that nothing drawn is lost.
    layout.Families.clear();
    for (std::size_t i = 0; i < layout.Lines.size(); ++i) layout.Families.push_back({1, 1, 0, 1, false});
  }
  if (options.CellRow > 0 && options.CellCol > 0) {
    // One cell: its families and their lines, laid out as the whole pattern lays them.
    std::vector<FamilyShape> kept;
    std::vector<LaidLine> lines;
    std::size_t line = 0;
    for (const FamilyShape& f : layout.Families) {
      if (f.Row == options.CellRow && f.Col == options.CellCol) {
        kept.push_back(f);
        lines.insert(lines.end(), layout.Lines.begin() + static_cast<std::ptrdiff_t>(line),
                     layout.Lines.begin() + static_cast<std::ptrdiff_t>(line + static_cast<std::size_t>(f.Lines)));
      }
      line += static_cast<std::size_t>(f.Lines);
    }
    layout.Families = std::move(kept);
    layout.Lines = std::move(lines);
  }
  if (layout.Lines.empty()) return layout;
  double minX = layout.Lines[0].X1, maxX = minX, minY = layout.Lines[0].Y1, maxY = minY;
  for (const LaidLine& l : layout.Lines) {
    minX = std::min({minX, l.X1, l.X2});
    maxX = std::max({maxX, l.X1, l.X2});
    minY = std::min({minY, l.Y1, l.Y2});
    maxY = std::max({maxY, l.Y1, l.Y2});
  }
  layout.Left = minX;
  layout.Top = minY;
  layout.Width = maxX - minX;
  layout.Height = maxY - minY;
  return layout;
}

double Distance(const MmPoint& a, const MmPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

struct Box {
  double X0, Y0, X1, Y1;
  bool Touches(const Box& o, double slack) const {
    return X0 <= o.X1 + slack && o.X0 <= X1 + slack && Y0 <= o.Y1 + slack && o.Y0 <= Y1 + slack;
  }
};

/**
 * Stitching order of the families: drawing order, except that a family moves up to
 * join the run of its colour when no family of another colour that it could cover
 * or be covered by lies between. Overlap is judged by bounding boxes, which never
 * misses a real overlap.
 */
std::vector<int> ColourRuns(const std::vector<Color>& colours, const std::vector<Box>& boxes,
                            double slack) {
  const std::size_t n = colours.size();
  std::vector<std::vector<int>> later(n);
  std::vector<int> waiting(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (colours[i] != colours[j] && boxes[i].Touches(boxes[j], slack)) {
        later[i].push_back(static_cast<int>(j));
        ++waiting[j];
      }
  using MinQueue = std::priority_queue<int, std::vector<int>, std::greater<int>>;
  MinQueue ready;  // every family free to go, earliest first
  std::vector<std::pair<Color, MinQueue>> readyByColour;
  auto queueOf = [&](Color c) -> MinQueue& {
    for (auto& [colour, q] : readyByColour)
      if (colour == c) return q;
    readyByColour.emplace_back(c, MinQueue{});
    return readyByColour.back().second;
  };
  std::vector<bool> done(n, false);
  auto release = [&](int f) {
    ready.push(f);
    queueOf(colours[static_cast<std::size_t>(f)]).push(f);
  };
  for (std::size_t i = 0; i < n; ++i)
    if (waiting[i] == 0) release(static_cast<int>(i));
  std::vector<int> order;
  order.reserve(n);
  bool haveColour = false;
  Color current = 0;
  while (order.size() < n) {
    int next = -1;
    if (haveColour) {
      MinQueue& q = queueOf(current);
      while (!q.empty() && done[static_cast<std::size_t>(q.top())]) q.pop();
      if (!q.empty()) next = q.top();
    }
    if (next < 0) {
      while (done[static_cast<std::size_t>(ready.top())]) ready.pop();
      next = ready.top();
      current = colours[static_cast<std::size_t>(next)];
      haveColour = true;
    }
    done[static_cast<std::size_t>(next)] = true;
    order.push_back(next);
    for (const int j : later[static_cast<std::size_t>(next)])
      if (--waiting[static_cast<std::size_t>(j)] == 0) release(j);
  }
  return order;
}

StitchTemplate BuildAt(const Layout& layout, double widthMm, const StitchOptions& options) {
  StitchTemplate t;
  t.Options = options;
  if (layout.Lines.empty()) return t;
  // A pattern of one vertical line has no width; it is then sized by its height.
  const double span = layout.Width > 0.0 ? layout.Width : layout.Height;
  const double mmPerPx = span > 0.0 ? widthMm / span : 1.0;
  t.WidthMm = layout.Width * mmPerPx;
  t.HeightMm = layout.Height * mmPerPx;
  auto toMm = [&](double x, double y) {
    return MmPoint{(x - layout.Left) * mmPerPx, (y - layout.Top) * mmPerPx};
  };

  HoleIndex index(kHoleMergeMm);
  std::vector<std::pair<int, int>> ends(layout.Lines.size());
  for (std::size_t i = 0; i < layout.Lines.size(); ++i) {
    const LaidLine& l = layout.Lines[i];
    ends[i] = {index.Add(toMm(l.X1, l.Y1)), index.Add(toMm(l.X2, l.Y2))};
  }
  const std::vector<MmPoint>& raw = index.Holes();
  t.SmallestSpacingMm = SmallestSpacing(raw);
  const double rowTolerance = std::min(0.5, t.SmallestSpacingMm / 2.0);
  const std::vector<int> order = ReadingOrder(raw, rowTolerance);
  std::vector<int> number(raw.size());
  t.Holes.resize(raw.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    number[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    t.Holes[k] = raw[static_cast<std::size_t>(order[k])];
  }
  for (auto& [a, b] : ends) {
    a = number[static_cast<std::size_t>(a)];
    b = number[static_cast<std::size_t>(b)];
  }

  // Families in drawing order with their first line and bounding box.
  const std::size_t familyCount = layout.Families.size();
  std::vector<std::size_t> firstLine(familyCount);
  std::vector<Color> colours(familyCount);
  std::vector<Box> boxes(familyCount);
  std::size_t line = 0;
  for (std::size_t f = 0; f < familyCount; ++f) {
    firstLine[f] = line;
    colours[f] = layout.Lines[line].LineColor;
    Box b{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < layout.Families[f].Lines; ++i, ++line)
      for (const int h : {ends[line].first, ends[line].second}) {
        const MmPoint& p = t.Holes[static_cast<std::size_t>(h)];
        b = {std::min(b.X0, p.X), std::min(b.Y0, p.Y), std::max(b.X1, p.X), std::max(b.Y1, p.Y)};
      }
    boxes[f] = b;
  }
  const std::vector<int> stitchOrder = ColourRuns(colours, boxes, kHoleMergeMm);

  std::set<std::pair<int, int>> guides;
  double running = 0.0;
  for (const int f : stitchOrder) {
    const FamilyShape& shape = layout.Families[static_cast<std::size_t>(f)];
    StitchFamily family;
    family.LineColor = colours[static_cast<std::size_t>(f)];
    family.Row = shape.Row;
    family.Col = shape.Col;
    family.Area = shape.Area;
    family.Circle = shape.Circle;
    family.FirstStitch = static_cast<int>(t.Stitches.size());
    family.StitchCount = shape.Lines;
    const std::size_t first = firstLine[static_cast<std::size_t>(f)];
    const std::size_t last = first + static_cast<std::size_t>(shape.Lines) - 1;
    family.EdgeHoles[0] = ends[first].first;
    family.EdgeHoles[1] = ends[last].first;
    family.EdgeHoles[2] = ends[first].second;
    family.EdgeHoles[3] = ends[last].second;
    const int familyIndex = static_cast<int>(t.Families.size());
    // Up at A0, down at B0, up at B1, down at A1, up at A2, ...: every line is one
    // front stitch and the back carries the hop to the neighbouring hole of the
    // edge the needle came down on. A circle step is worked the same way round the
    // rim: chord j runs from rim point j to j + step, and the hops join neighbours.
    running += options.TailMm;
    int previous = -1;
    bool upAtA = true;
    for (int i = 0; i < shape.Lines; ++i) {
      const auto [a, b] = ends[first + static_cast<std::size_t>(i)];
      if (shape.Circle) {
        const int next = ends[first + static_cast<std::size_t>((i + 1) % shape.Lines)].first;
        if (next != a) guides.insert({std::min(a, next), std::max(a, next)});
      }
      if (a == b) {
        ++t.DroppedLines;
        upAtA = !upAtA;
        continue;
      }
      Stitch s;
      s.From = upAtA ? a : b;
      s.To = upAtA ? b : a;
      // Where close holes merged, the next line may start in the hole the thread
      // just went down; it comes up at its other end instead and the zigzag goes on from there.
      if (s.From == previous) {
        std::swap(s.From, s.To);
        upAtA = !upAtA;
      }
      upAtA = !upAtA;
      s.Family = familyIndex;
      s.FrontMm = Distance(t.Holes[static_cast<std::size_t>(s.From)], t.Holes[static_cast<std::size_t>(s.To)]);
      s.BackMm = previous < 0 ? 0.0
                              : Distance(t.Holes[static_cast<std::size_t>(previous)],
                                         t.Holes[static_cast<std::size_t>(s.From)]);
      running += s.FrontMm + s.BackMm;
      s.RunningMm = running;
      previous = s.To;
      t.Stitches.push_back(s);
    }
    family.StitchCount = static_cast<int>(t.Stitches.size()) - family.FirstStitch;
    if (family.StitchCount == 0) {
      running -= options.TailMm;
      continue;
    }
    running += options.TailMm;
    t.Stitches.back().RunningMm = running;
    if (!shape.Circle)
      for (const auto& [p, q] : {std::pair{family.EdgeHoles[0], family.EdgeHoles[1]},
                                std::pair{family.EdgeHoles[2], family.EdgeHoles[3]}})
        if (p != q) guides.insert({std::min(p, q), std::max(p, q)});
    t.Families.push_back(family);
  }
  t.Guides.assign(guides.begin(), guides.end());

  // Colour numbers in the order the colours are first stitched.
  const double waste = 1.0 + std::max(options.WastePercent, 0.0) / 100.0;
  for (StitchFamily& family : t.Families) {
    const auto it = std::find(t.Colors.begin(), t.Colors.end(), family.LineColor);
    family.ColorIndex = static_cast<int>(it - t.Colors.begin());
    if (it == t.Colors.end()) {
      t.Colors.push_back(family.LineColor);
      t.Thread.emplace_back();
    }
    ThreadUse& use = t.Thread[static_cast<std::size_t>(family.ColorIndex)];
    ++use.Families;
    use.Stitches += family.StitchCount;
    use.TailMm += 2.0 * options.TailMm;
    for (int i = 0; i < family.StitchCount; ++i) {
      const Stitch& s = t.Stitches[static_cast<std::size_t>(family.FirstStitch + i)];
      use.FrontMm += s.FrontMm;
      use.BackMm += s.BackMm;
    }
  }
  for (ThreadUse& use : t.Thread) {
    use.TotalMm = (use.FrontMm + use.BackMm + use.TailMm) * waste;
    t.Total.Families += use.Families;
    t.Total.Stitches += use.Stitches;
    t.Total.FrontMm += use.FrontMm;
    t.Total.BackMm += use.BackMm;
    t.Total.TailMm += use.TailMm;
    t.Total.TotalMm += use.TotalMm;
  }
  return t;
}

}  // namespace

StitchTemplate BuildStitchTemplate(const ElementState& state, const StitchOptions& options) {
  const Layout layout = LayOut(state, options);
  double width = options.WidthMm > 0.0 ? options.WidthMm : 400.0;
  if (options.SpacingMm > 0.0) {
    const StitchTemplate probe = BuildAt(layout, kSpacingProbeMm, options);
    if (probe.SmallestSpacingMm > 0.0) width = kSpacingProbeMm * options.SpacingMm / probe.SmallestSpacingMm;
  }
  const double span = layout.Width > 0.0 ? layout.Width : layout.Height;
  const double side = span > 0.0 ? width * std::max(layout.Width, layout.Height) / span : width;
  if (side > kLargestPieceMm * (1.0 + 1e-9)) {
    StitchTemplate refused;
    refused.Options = options;
    refused.Options.WidthMm = width;
    refused.RefusedSideMm = side;
    return refused;
  }
  StitchTemplate t = BuildAt(layout, width, options);
  t.Options.WidthMm = width;
  return t;
}

StitchTemplate BuildStitchTemplate(const Design& design, const StitchOptions& options) {
  ElementState state;
  NullSurface designArea;
  ApplyDesign(design, state, designArea);
  return BuildStitchTemplate(state, options);
}

std::vector<ThreadStart> ThreadStarts(const StitchTemplate& stitches) {
  std::vector<ThreadStart> starts;
  for (std::size_t f = 0; f < stitches.Families.size(); ++f) {
    const StitchFamily& family = stitches.Families[f];
    if (family.StitchCount <= 0) continue;
    starts.push_back({stitches.Stitches[static_cast<std::size_t>(family.FirstStitch)].From, static_cast<int>(f) + 1,
                      static_cast<int>(f)});
  }
  std::stable_sort(starts.begin(), starts.end(),
                   [](const ThreadStart& a, const ThreadStart& b) { return a.Hole < b.Hole; });
  return starts;
}

StitchTemplate MirroredForBack(StitchTemplate t) {
  for (MmPoint& h : t.Holes) h.X = t.WidthMm - h.X;
  return t;
}

bool HolesTooClose(const StitchTemplate& t) {
  return t.Holes.size() > 1 && t.SmallestSpacingMm < t.Options.MinSpacingMm;
}

std::string SpacingWarning(const StitchTemplate& t) {
  std::string text;
  char line[256];
  if (HolesTooClose(t)) {
    std::snprintf(line, sizeof line,
                  "Warning: the closest holes are %.2f mm apart, less than the %.1f mm a needle can pierce; "
                  "choose a larger piece.",
                  t.SmallestSpacingMm, t.Options.MinSpacingMm);
    text = line;
  }
  if (t.DroppedLines > 0) {
    std::snprintf(line, sizeof line, "%s%d lines are so short that both ends are one hole; they are left out.",
                  text.empty() ? "Warning: " : " ", t.DroppedLines);
    text += line;
  }
  return text;
}

std::string FormatThread(double mm) {
  char text[64];
  if (mm < 1000.0)
    std::snprintf(text, sizeof text, "%.0f mm (%.1f in)", mm, mm / kMmPerInch);
  else
    std::snprintf(text, sizeof text, "%.2f m (%.2f yd)", mm / 1000.0, mm / kMmPerInch / 36.0);
  return text;
}

}  // namespace vantrel
