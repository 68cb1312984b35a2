#include "model/plot/path_order.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace vantrel {
namespace {

double Distance(PlotPoint a, PlotPoint b) {
  const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}

PlotLine Flipped(const PlotLine& l) { return {l.To, l.From}; }

struct SegmentKey {
  std::uint64_t A, B;
  friend bool operator==(const SegmentKey&, const SegmentKey&) = default;
};
struct SegmentKeyHash {
  std::size_t operator()(const SegmentKey& k) const {
    return static_cast<std::size_t>(k.A * 0x9E3779B97F4A7C15ull ^ (k.B + 0x632BE59BD9B4E019ull + (k.A << 6)));
  }
};
std::uint64_t Packed(PlotPoint p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.X)) << 32) | static_cast<std::uint32_t>(p.Y);
}
/** The same key whichever way round the line was drawn. */
SegmentKey KeyOf(const PlotLine& l) {
  const std::uint64_t a = Packed(l.From), b = Packed(l.To);
  return a <= b ? SegmentKey{a, b} : SegmentKey{b, a};
}

/**
 * A family drawn as a zigzag. Shape 0 draws its first line as recorded, shape 1
 * turned round; every later line starts at its end nearer to where the one
 * before finished. Each shape can also be drawn backwards.
 */
struct Chunk {
  std::uint32_t First = 0;
  std::uint32_t Count = 0;
  PlotPoint Start[2];
  PlotPoint End[2];
  /** The travel inside the chunk, from line to line, for each shape. */
  double Inside[2] = {0.0, 0.0};
  int Shape = 0;
  bool Reversed = false;
  PlotPoint Begin() const { return Reversed ? End[Shape] : Start[Shape]; }
  PlotPoint Finish() const { return Reversed ? Start[Shape] : End[Shape]; }
};

/** The chunk's lines as drawn, in order. */
void ZigzagOf(const std::vector<PlotLine>& lines, std::uint32_t first, std::uint32_t count, int shape,
              std::vector<PlotLine>& out) {
  out.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    const PlotLine& l = lines[first + i];
    if (out.empty()) {
      out.push_back(shape == 0 ? l : Flipped(l));
      continue;
    }
    const PlotPoint at = out.back().To;
    out.push_back(Distance(at, l.From) <= Distance(at, l.To) ? l : Flipped(l));
  }
}

/** Points in square cells, for nearest-first searches over the chunks' ends. */
class EndGrid {
 public:
  struct Entry {
    PlotPoint At;
    std::uint32_t Chunk;
    std::uint8_t Variant;  // shape * 2 + reversed
  };

  EndGrid(const std::vector<Chunk>& chunks, PlotPoint home) {
    std::int64_t minX = home.X, minY = home.Y, maxX = home.X, maxY = home.Y;
    for (const Chunk& c : chunks)
      for (const PlotPoint& p : {c.Start[0], c.End[0], c.Start[1], c.End[1]}) {
        minX = std::min<std::int64_t>(minX, p.X);
        maxX = std::max<std::int64_t>(maxX, p.X);
        minY = std::min<std::int64_t>(minY, p.Y);
        maxY = std::max<std::int64_t>(maxY, p.Y);
      }
    originX_ = minX;
    originY_ = minY;
    const double w = static_cast<double>(maxX - minX) + 1.0, h = static_cast<double>(maxY - minY) + 1.0;
    // About two chunks' ends to a cell.
    const double cells = std::max(1.0, 2.0 * static_cast<double>(chunks.size()));
    cell_ = std::max(1.0, std::sqrt(w * h / cells));
    cols_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(w / cell_) + 1);
    rows_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(h / cell_) + 1);
    cells_.resize(static_cast<std::size_t>(cols_ * rows_));
    places_.resize(chunks.size() * 4);
    for (std::uint32_t i = 0; i < chunks.size(); ++i) {
      const Chunk& c = chunks[i];
      for (std::uint8_t v = 0; v < 4; ++v) {
        const int shape = v / 2;
        const PlotPoint p = (v & 1) ? c.End[shape] : c.Start[shape];
        // Shape 1 of a single line is shape 0 backwards: one entry each suffices.
        if (shape == 1 && c.Count == 1) {
          places_[i * 4 + v] = {kNone, 0};
          continue;
        }
        Add({p, i, v});
      }
    }
  }

  /** Takes a chunk's ends out. */
  void Remove(std::uint32_t chunk) {
    for (std::uint32_t v = 0; v < 4; ++v) {
      const Place place = places_[chunk * 4 + v];
      if (place.Cell == kNone) continue;
      std::vector<Entry>& bucket = cells_[place.Cell];
      const Entry moved = bucket.back();
      bucket[place.Index] = moved;
      places_[moved.Chunk * 4 + moved.Variant].Index = place.Index;
      bucket.pop_back();
      places_[chunk * 4 + v].Cell = kNone;
    }
  }

  /** The entry nearest to `p`; false when none is left. */
  bool Nearest(PlotPoint p, Entry& found) const {
    const std::int64_t cx = std::clamp<std::int64_t>(CellOf(p.X, originX_), 0, cols_ - 1);
    const std::int64_t cy = std::clamp<std::int64_t>(CellOf(p.Y, originY_), 0, rows_ - 1);
    double best = std::numeric_limits<double>::max();
    bool any = false;
    const std::int64_t maxRing = std::max(cols_, rows_);
    for (std::int64_t r = 0; r <= maxRing; ++r) {
      // Every point of ring r lies at least (r - 1) cells away, less a cell for p's place in its own.
      if (any && best < static_cast<double>(r - 1) * cell_) break;
      for (std::int64_t y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= rows_) continue;
        const bool edgeRow = y == cy - r || y == cy + r;
        for (std::int64_t x = cx - r; x <= cx + r; x += edgeRow ? 1 : std::max<std::int64_t>(1, 2 * r)) {
          if (x < 0 || x >= cols_) continue;
          for (const Entry& e : cells_[static_cast<std::size_t>(y * cols_ + x)]) {
            const double d = Distance(p, e.At);
            if (d < best || (d == best && (e.Chunk < found.Chunk || (e.Chunk == found.Chunk && e.Variant < found.Variant)))) {
              best = d;
              found = e;
              any = true;
            }
          }
        }
      }
    }
    return any;
  }

  /**
   * Up to `k` chunks other than `self` with an end near `p`, nearest first, into
   * out[0..k); the rest of it holds kNone. `found` is room to work in.
   */
  void Near(PlotPoint p, std::uint32_t self, std::size_t k, std::uint32_t* out,
            std::vector<std::pair<double, std::uint32_t>>& found) const {
    found.clear();
    const std::int64_t cx = std::clamp<std::int64_t>(CellOf(p.X, originX_), 0, cols_ - 1);
    const std::int64_t cy = std::clamp<std::int64_t>(CellOf(p.Y, originY_), 0, rows_ - 1);
    for (std::int64_t y = std::max<std::int64_t>(0, cy - 2); y <= std::min(rows_ - 1, cy + 2); ++y)
      for (std::int64_t x = std::max<std::int64_t>(0, cx - 2); x <= std::min(cols_ - 1, cx + 2); ++x)
        for (const Entry& e : cells_[static_cast<std::size_t>(y * cols_ + x)])
          if (e.Chunk != self) found.push_back({Distance(p, e.At), e.Chunk});
    const std::size_t keep = std::min(found.size(), 2 * k);
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end());
    std::size_t n = 0;
    for (std::size_t i = 0; i < keep && n < k; ++i)
      if (std::find(out, out + n, found[i].second) == out + n) out[n++] = found[i].second;
    std::fill(out + n, out + k, kNone);
  }

  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

 private:
  struct Place {
    std::uint32_t Cell;
    std::uint32_t Index;
  };
  std::int64_t CellOf(std::int32_t v, std::int64_t origin) const {
    return static_cast<std::int64_t>(static_cast<double>(v - origin) / cell_);
  }
  void Add(const Entry& e) {
    const std::int64_t cx = std::clamp<std::int64_t>(CellOf(e.At.X, originX_), 0, cols_ - 1);
    const std::int64_t cy = std::clamp<std::int64_t>(CellOf(e.At.Y, originY_), 0, rows_ - 1);
    const auto cell = static_cast<std::uint32_t>(cy * cols_ + cx);
    places_[e.Chunk * 4 + e.Variant] = {cell, static_cast<std::uint32_t>(cells_[cell].size())};
    cells_[cell].push_back(e);
  }

  std::int64_t originX_ = 0, originY_ = 0, cols_ = 1, rows_ = 1;
  double cell_ = 1.0;
  std::vector<std::vector<Entry>> cells_;
  std::vector<Place> places_;
};

/** Improves the order by reversing stretches of it (2-opt) while the budget lasts. */
class Improver {
 public:
  Improver(std::vector<Chunk>& chunks, std::vector<std::uint32_t>& order, PlotPoint home,
           const PathOrderOptions& options, std::size_t& steps)
      : chunks_(chunks), order_(order), home_(home), options_(options), steps_(steps) {}

  void Run() {
    const std::size_t n = order_.size();
    if (n < 2) return;
    // Each chunk's neighbours by its two ends, with the shapes as they now are.
    std::vector<Chunk> fixed = chunks_;
    for (Chunk& c : fixed) {
      c.Start[1] = c.Start[0] = c.Begin();
      c.End[1] = c.End[0] = c.Finish();
      c.Count = 1;  // one entry per end
    }
    EndGrid grid(fixed, home_);
    near_.assign(chunks_.size() * 2 * kNeighbours, EndGrid::kNone);
    std::vector<std::pair<double, std::uint32_t>> room;
    for (std::uint32_t c = 0; c < chunks_.size(); ++c) {
      grid.Near(fixed[c].Start[0], c, kNeighbours, &near_[(c * 2) * kNeighbours], room);
      grid.Near(fixed[c].End[0], c, kNeighbours, &near_[(c * 2 + 1) * kNeighbours], room);
    }
    pos_.assign(chunks_.size(), 0);
    for (std::size_t i = 0; i < n; ++i) pos_[order_[i]] = i;
    const auto started = std::chrono::steady_clock::now();
    bool improved = true;
    while (improved && InBudget(started)) {
      improved = false;
      for (std::size_t i = 0; i < n && InBudget(started); ++i) {
        if (ImproveAt(i)) improved = true;
      }
    }
  }

 private:
  static constexpr std::size_t kNeighbours = 8;

  bool InBudget(std::chrono::steady_clock::time_point started) const {
    if (steps_ >= options_.ImproveSteps) return false;
    if (options_.ImproveSeconds <= 0.0) return true;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() < options_.ImproveSeconds;
  }
  PlotPoint BeginAt(std::size_t i) const { return chunks_[order_[i]].Begin(); }
  PlotPoint FinishAt(std::size_t i) const { return chunks_[order_[i]].Finish(); }
  PlotPoint Before(std::size_t i) const { return i == 0 ? home_ : FinishAt(i - 1); }

  /** What reversing positions lo..hi saves (negative: it saves). */
  double Gain(std::size_t lo, std::size_t hi) const {
    const PlotPoint before = Before(lo);
    double delta = Distance(before, FinishAt(hi)) - Distance(before, BeginAt(lo));
    if (hi + 1 < order_.size())
      delta += Distance(BeginAt(lo), BeginAt(hi + 1)) - Distance(FinishAt(hi), BeginAt(hi + 1));
    return delta;
  }

  void Reverse(std::size_t lo, std::size_t hi) {
    steps_ += hi - lo + 1;
    std::reverse(order_.begin() + static_cast<std::ptrdiff_t>(lo), order_.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
    for (std::size_t k = lo; k <= hi; ++k) {
      Chunk& c = chunks_[order_[k]];
      c.Reversed = !c.Reversed;
      pos_[order_[k]] = k;
    }
  }

  /** Tries the moves that give position i a nearer way in; true when one was made. */
  bool ImproveAt(std::size_t i) {
    // Moves that join the end before i to a near chunk's end, or i's start to a near chunk's start.
    const std::uint32_t here = order_[i];
    const Chunk& c = chunks_[here];
    const std::uint32_t* byStart = &near_[(here * 2 + (c.Reversed ? 1 : 0)) * kNeighbours];
    const std::uint32_t* byBefore = nullptr;
    if (i > 0) {
      const std::uint32_t prev = order_[i - 1];
      byBefore = &near_[(prev * 2 + (chunks_[prev].Reversed ? 0 : 1)) * kNeighbours];
    }
    double bestGain = -1e-6;
    std::size_t bestLo = 0, bestHi = 0;
    const auto weigh = [&](std::size_t lo, std::size_t hi) {
      ++steps_;
      const double g = Gain(lo, hi);
      if (g < bestGain) {
        bestGain = g;
        bestLo = lo;
        bestHi = hi;
      }
    };
    weigh(i, i);
    for (std::size_t n = 0; byBefore && n < kNeighbours && byBefore[n] != EndGrid::kNone; ++n) {
      const std::size_t j = pos_[byBefore[n]];
      if (j >= i) weigh(i, j);
      else if (j + 1 < i) weigh(j + 1, i - 1);
    }
    for (std::size_t n = 0; n < kNeighbours && byStart[n] != EndGrid::kNone; ++n) {
      const std::size_t k = pos_[byStart[n]];
      if (k > i) weigh(i, k - 1);
      else if (k < i) weigh(k, i - 1);
    }
    if (bestGain >= -1e-6) return false;
    Reverse(bestLo, bestHi);
    return true;
  }

  std::vector<Chunk>& chunks_;
  std::vector<std::uint32_t>& order_;
  PlotPoint home_;
  const PathOrderOptions& options_;
  std::size_t& steps_;
  std::vector<std::uint32_t> near_;
  std::vector<std::size_t> pos_;
};

/** Pen-up travel of chunks in order, from `at`. */
double TravelOf(const std::vector<Chunk>& chunks, const std::vector<std::uint32_t>& order, PlotPoint at) {
  double travel = 0.0;
  for (std::uint32_t i : order) {
    travel += Distance(at, chunks[i].Begin()) + chunks[i].Inside[chunks[i].Shape];
    at = chunks[i].Finish();
  }
  return travel;
}

/**
 * Orders one layer's lines, starting from `at`; returns where the pen finishes.
 * Two orders are tried: the families as zigzags, and every line on its own
 * (where families share the points of an edge, a line of one family can go on
 * into a line of the other with no travel between); the shorter is kept.
 */
PlotPoint OrderLayer(const PlotLayer& layer, PlotPoint at, const PathOrderOptions& options, std::size_t budget,
                     PlotPen& pen) {
  std::size_t steps = 0;
  PathOrderOptions own = options;
  own.ImproveSteps = budget / 2;
  // The lines kept, family by family.
  std::vector<PlotLine> lines;
  lines.reserve(layer.Lines.size());
  std::vector<Chunk> chunks;
  std::unordered_set<SegmentKey, SegmentKeyHash> seen;
  if (!options.KeepDuplicates) seen.reserve(layer.Lines.size());
  for (std::size_t f = 0; f < layer.FamilyStarts.size(); ++f) {
    const std::size_t from = layer.FamilyStarts[f];
    const std::size_t to = f + 1 < layer.FamilyStarts.size() ? layer.FamilyStarts[f + 1] : layer.Lines.size();
    Chunk chunk;
    chunk.First = static_cast<std::uint32_t>(lines.size());
    for (std::size_t i = from; i < to && i < layer.Lines.size(); ++i) {
      if (!options.KeepDuplicates && !seen.insert(KeyOf(layer.Lines[i])).second) continue;
      lines.push_back(layer.Lines[i]);
    }
    chunk.Count = static_cast<std::uint32_t>(lines.size() - chunk.First);
    if (chunk.Count > 0) chunks.push_back(chunk);
  }
  std::vector<PlotLine> drawn;
  for (Chunk& c : chunks)
    for (int shape = 0; shape < 2; ++shape) {
      ZigzagOf(lines, c.First, c.Count, shape, drawn);
      c.Start[shape] = drawn.front().From;
      c.End[shape] = drawn.back().To;
      for (std::size_t i = 1; i < drawn.size(); ++i) c.Inside[shape] += Distance(drawn[i - 1].To, drawn[i].From);
    }
  std::vector<Chunk> single(lines.size());
  for (std::uint32_t i = 0; i < lines.size(); ++i) {
    Chunk& c = single[i];
    c.First = i;
    c.Count = 1;
    c.Start[0] = c.End[1] = lines[i].From;
    c.End[0] = c.Start[1] = lines[i].To;
  }

  // Nearest first, any shape either way round.
  const auto nearestFirst = [at](std::vector<Chunk>& pieces) {
    std::vector<std::uint32_t> order;
    order.reserve(pieces.size());
    EndGrid grid(pieces, at);
    PlotPoint here = at;
    for (std::size_t n = 0; n < pieces.size(); ++n) {
      EndGrid::Entry e{};
      e.Chunk = std::numeric_limits<std::uint32_t>::max();
      if (!grid.Nearest(here, e)) break;
      Chunk& c = pieces[e.Chunk];
      c.Shape = e.Variant / 2;
      // An entry at a shape's end means drawing that shape backwards.
      c.Reversed = (e.Variant & 1) != 0;
      order.push_back(e.Chunk);
      grid.Remove(e.Chunk);
      here = c.Finish();
    }
    return order;
  };
  std::vector<std::uint32_t> order = nearestFirst(chunks);
  Improver(chunks, order, at, own, steps).Run();
  std::vector<std::uint32_t> singleOrder = nearestFirst(single);
  steps = 0;
  Improver(single, singleOrder, at, own, steps).Run();
  if (TravelOf(single, singleOrder, at) < TravelOf(chunks, order, at)) {
    chunks.swap(single);
    order.swap(singleOrder);
  }

  // The lines in order, joined where one starts at the point the one before ends.
  pen.Points.clear();
  pen.PathStarts.clear();
  pen.Points.reserve(lines.size() * 2);
  bool open = false;
  for (std::uint32_t index : order) {
    const Chunk& c = chunks[index];
    ZigzagOf(lines, c.First, c.Count, c.Shape, drawn);
    if (c.Reversed) {
      std::reverse(drawn.begin(), drawn.end());
      for (PlotLine& l : drawn) l = Flipped(l);
    }
    for (const PlotLine& l : drawn) {
      if (!open || !(pen.Points.back() == l.From)) {
        pen.PathStarts.push_back(static_cast<std::uint32_t>(pen.Points.size()));
        pen.Points.push_back(l.From);
        open = true;
      }
      pen.Points.push_back(l.To);
    }
  }
  return open ? pen.Points.back() : at;
}

}  // namespace

std::optional<std::string> CheckPenOrder(const std::vector<int>& order, std::size_t pens) {
  if (order.empty()) return std::nullopt;
  if (order.size() != pens)
    return "The pen order names " + std::to_string(order.size()) + " pens; the drawing has " + std::to_string(pens) +
           ", and each is named once.";
  std::vector<bool> named(pens + 1, false);
  for (int p : order) {
    if (p < 1 || static_cast<std::size_t>(p) > pens)
      return "There is no pen " + std::to_string(p) + ": the drawing has pens 1 to " + std::to_string(pens) + ".";
    if (named[static_cast<std::size_t>(p)]) return "Pen " + std::to_string(p) + " is named twice in the pen order.";
    named[static_cast<std::size_t>(p)] = true;
  }
  return std::nullopt;
}

PlotPlan OrderPaths(const PlotDrawing& drawing, const std::vector<int>& penOrder, const PathOrderOptions& options) {
  PlotPlan plan;
  plan.WidthMm = drawing.WidthMm;
  plan.HeightMm = drawing.HeightMm;
  std::vector<int> order = penOrder;
  if (order.empty() || CheckPenOrder(order, drawing.Layers.size())) {
    order.clear();
    for (std::size_t i = 0; i < drawing.Layers.size(); ++i) order.push_back(static_cast<int>(i) + 1);
  }
  PlotPoint at = options.Home;
  // The budget is shared by the layers as their lines are.
  const double total = static_cast<double>(std::max<std::size_t>(1, drawing.LineCount()));
  for (int number : order) {
    const PlotLayer& layer = drawing.Layers[static_cast<std::size_t>(number - 1)];
    PlotPen pen;
    pen.Number = number;
    pen.Colour = layer.Colour;
    const auto budget =
        static_cast<std::size_t>(static_cast<double>(options.ImproveSteps) * static_cast<double>(layer.Lines.size()) / total);
    at = OrderLayer(layer, at, options, budget, pen);
    if (!pen.Points.empty()) plan.Pens.push_back(std::move(pen));
  }
  return plan;
}

}  // namespace vantrel
