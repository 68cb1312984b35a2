#pragma once
// The words pdftotext -bbox reads from a PDF, page by page, and what the hole
// sheets' labels touch: the independent reading of where a template's text stands.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/stitching/sheet_layout.h"
#include "model/stitching/stitch_template.h"

namespace vantrel {

/** One word and its box on the paper, in mm from the page's top-left corner. */
struct PdfWord {
  QString Text;
  double Left = 0.0, Top = 0.0, Right = 0.0, Bottom = 0.0;
};

/** The words of each page of pdftotext -bbox's output, in its reading order. */
inline std::vector<std::vector<PdfWord>> PdfWordsByPage(const QString& bboxOutput) {
  constexpr double kMmPerPt = 25.4 / 72.0;
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" xMax=\"(-?[0-9.]+)\" yMax=\"(-?[0-9.]+)\">([^<]*)</word>"));
  std::vector<std::vector<PdfWord>> pages;
  const QStringList parts = bboxOutput.split(QStringLiteral("<page "));
  for (qsizetype i = 1; i < parts.size(); ++i) {
    std::vector<PdfWord>& words = pages.emplace_back();
    for (auto it = word.globalMatch(parts[i]); it.hasNext();) {
      const auto m = it.next();
      words.push_back({m.captured(5), m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt,
                       m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt});
    }
  }
  return pages;
}

struct SheetLabelCount {
  /** Labels inside the page's window. */
  long long Labels = 0;
  /** The hole numbers among them. */
  std::vector<int> Numbers;
  /** The labels that touch something, with their place on the paper, for the failure's message. */
  QStringList Faults;
  /** Pairs of them whose boxes overlap. */
  long long Touching = 0;
  /** Labels that reach into a hole's ring, `ringMm` round its centre. */
  long long OnRing = 0;
  /**
   * The window's other words (a key's positions and headings on its sheet) that
   * touch a label or reach into a ring; the key's hole numbers count as labels.
   */
  long long KeyTouching = 0;
};

/**
 * Counts the labels of one hole sheet's page that touch one another or a ring of
 * `holes`: the hole numbers, and with `threadStarts` the threads' start labels too.
 */
inline SheetLabelCount CountSheetLabels(const std::vector<PdfWord>& page, const SheetLayout& layout,
                                        const SheetTile& tile, const std::vector<MmPoint>& holes,
                                        bool threadStarts = true, double ringMm = 0.9) {
  static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
  static const QRegularExpression start(QStringLiteral("^(T|\\+)[0-9]+$"));
  auto isLabel = [&](const QString& text) {
    return number.match(text).hasMatch() || (threadStarts && start.match(text).hasMatch());
  };
  const double left = layout.WindowLeftOnPaper(), top = layout.WindowTopOnPaper();
  const double right = left + layout.WindowWidthMm, bottom = top + layout.WindowHeightMm;
  std::vector<PdfWord> boxes;
  for (const PdfWord& w : page)
    if (isLabel(w.Text) && w.Left >= left && w.Right <= right && w.Top >= top && w.Bottom <= bottom)
      boxes.push_back(w);
  std::vector<PdfWord> others;
  for (const PdfWord& w : page)
    if (!number.match(w.Text).hasMatch() && !start.match(w.Text).hasMatch() && w.Left >= left && w.Right <= right &&
        w.Top >= top && w.Bottom <= bottom)
      others.push_back(w);
  SheetLabelCount count;
  count.Labels = static_cast<long long>(boxes.size());
  for (const PdfWord& w : boxes)
    if (number.match(w.Text).hasMatch()) count.Numbers.push_back(w.Text.toInt());
  std::sort(boxes.begin(), boxes.end(), [](const PdfWord& a, const PdfWord& b) { return a.Left < b.Left; });
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j].Left < boxes[i].Right; ++j)
      if (boxes[i].Top < boxes[j].Bottom && boxes[j].Top < boxes[i].Bottom) {
        ++count.Touching;
        count.Faults << QStringLiteral("%1 on %2 at %3, %4 mm")
                            .arg(boxes[i].Text, boxes[j].Text)
                            .arg(boxes[i].Left, 0, 'f', 1)
                            .arg(boxes[i].Top, 0, 'f', 1);
      }
  constexpr double kWidestLabelMm = 8.0;
  for (const MmPoint& h : holes) {
    const double x = left + h.X - tile.Left, y = top + h.Y - tile.Top;
    if (x < left - ringMm || x > right + ringMm || y < top - ringMm || y > bottom + ringMm) continue;
    for (auto b = std::lower_bound(boxes.begin(), boxes.end(), x - kWidestLabelMm,
                                   [](const PdfWord& box, double v) { return box.Left < v; });
         b != boxes.end() && b->Left <= x + ringMm; ++b) {
      const double dx = std::max({b->Left - x, 0.0, x - b->Right});
      const double dy = std::max({b->Top - y, 0.0, y - b->Bottom});
      if (std::hypot(dx, dy) < ringMm) {
        ++count.OnRing;
        count.Faults << QStringLiteral("%1 on the ring of hole %2 at %3, %4 mm")
                            .arg(b->Text)
                            .arg(&h - holes.data() + 1)
                            .arg(x, 0, 'f', 1)
                            .arg(y, 0, 'f', 1);
      }
    }
  }
  // The holes round the window, on the paper, by x.
  std::vector<std::pair<double, double>> near;
  for (const MmPoint& h : holes) {
    const double x = left + h.X - tile.Left, y = top + h.Y - tile.Top;
    if (x >= left - ringMm && x <= right + ringMm && y >= top - ringMm && y <= bottom + ringMm) near.emplace_back(x, y);
  }
  std::sort(near.begin(), near.end());
  for (const PdfWord& o : others) {
    for (const PdfWord& b : boxes)
      if (o.Left < b.Right && b.Left < o.Right && o.Top < b.Bottom && b.Top < o.Bottom) {
        ++count.KeyTouching;
        count.Faults << QStringLiteral("%1 on %2 at %3, %4 mm").arg(o.Text, b.Text).arg(o.Left, 0, 'f', 1).arg(o.Top, 0, 'f', 1);
      }
    for (auto h = std::lower_bound(near.begin(), near.end(), o.Left - ringMm,
                                   [](const std::pair<double, double>& c, double v) { return c.first < v; });
         h != near.end() && h->first <= o.Right + ringMm; ++h) {
      const double dx = std::max({o.Left - h->first, 0.0, h->first - o.Right});
      const double dy = std::max({o.Top - h->second, 0.0, h->second - o.Bottom});
      if (std::hypot(dx, dy) < ringMm) {
        ++count.KeyTouching;
        count.Faults << QStringLiteral("%1 on the ring of the hole at %2, %3 mm").arg(o.Text).arg(h->first, 0, 'f', 1).arg(h->second, 0, 'f', 1);
      }
    }
  }
  return count;
}

}  // namespace vantrel
