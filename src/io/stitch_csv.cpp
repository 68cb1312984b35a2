/*
 * Turns a stitch template into CSV bytes in one pass over its stitches, finding each stitch's
 * family and its two holes by index. Numbers kept from 0 are written from 1. The thread total
 * restarts at the first stitch of each family, so it relies on a family's stitches standing
 * together in the list.
 */
#include "io/stitch_csv.h"

#include <QString>
#include <vector>

#include "model/stitching/colour_word.h"
#include "io/colour_text.h"

namespace vantrel {

QByteArray StitchCsv(const StitchTemplate& t) {
  QByteArray csv;
  // A comment line before the header, as spreadsheet and data tools skip it when asked to.
  if (const std::string warning = SpacingWarning(t); !warning.empty())
    csv += "# " + QByteArray::fromStdString(warning) + "\r\n";
  csv += kStitchCsvHeader;
  // Only an estimate of the size: longer rows still fit, because the array grows when needed.
  csv.reserve(static_cast<qsizetype>(t.Stitches.size()) * 96 + csv.size());
  csv += "\r\n";
  std::vector<QByteArray> colourText;
  // The code and name columns are built once per colour, in the order of t.Colors, so that
  // ColorIndex finds them for each row.
  for (const Color c : t.Colors) {
    const QByteArray code = HexColour(c).toUpper().toLatin1();
    colourText.push_back(code + ',' + QByteArray::fromStdString(ColourWord(c)));
  }
  auto mm = [](double v) { return QByteArray::number(v, 'f', 2); };
  double threadUsed = 0.0;
  for (std::size_t i = 0; i < t.Stitches.size(); ++i) {
    const Stitch& s = t.Stitches[i];
    const StitchFamily& family = t.Families[static_cast<std::size_t>(s.Family)];
    const int colour = family.ColorIndex + 1;
    // Each thread starts with its tail and ends with the other one.
    if (static_cast<int>(i) == family.FirstStitch) threadUsed = t.Options.TailMm;
    threadUsed += s.FrontMm + s.BackMm;
    // A family of one stitch passes both tests and gets both tails: with a tail of 50, a front of
    // 3 and a back of 0, its row shows 103.00.
    if (static_cast<int>(i) == family.FirstStitch + family.StitchCount - 1) threadUsed += t.Options.TailMm;
    const MmPoint& from = t.Holes[static_cast<std::size_t>(s.From)];
    const MmPoint& to = t.Holes[static_cast<std::size_t>(s.To)];
    csv += QByteArray::number(static_cast<qulonglong>(i + 1)) + ',' + QByteArray::number(colour) + ',' +
           QByteArray::number(s.From + 1) + ',' + QByteArray::number(s.To + 1) + ',' + mm(s.FrontMm) + ',' +
           mm(s.RunningMm) + ',' + QByteArray::number(s.Family + 1) + ',' + mm(threadUsed) + ',' + mm(from.X) + ',' +
           mm(from.Y) + ',' + mm(to.X) + ',' + mm(to.Y) + ',' + colourText[static_cast<std::size_t>(family.ColorIndex)] +
           "\r\n";
  }
  return csv;
}

}  // namespace vantrel
