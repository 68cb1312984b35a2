#include "io/stitch_csv.h"

namespace vantrel {

QByteArray StitchCsv(const StitchTemplate& t) {
  QByteArray csv;
  // A comment line before the header, as spreadsheet and data tools skip it when asked to.
  if (const std::string warning = SpacingWarning(t); !warning.empty())
    csv += "# " + QByteArray::fromStdString(warning) + "\r\n";
  csv += kStitchCsvHeader;
  csv.reserve(static_cast<qsizetype>(t.Stitches.size()) * 32 + csv.size());
  csv += "\r\n";
  for (std::size_t i = 0; i < t.Stitches.size(); ++i) {
    const Stitch& s = t.Stitches[i];
    const int colour = t.Families[static_cast<std::size_t>(s.Family)].ColorIndex + 1;
    csv += QByteArray::number(static_cast<qulonglong>(i + 1)) + ',' + QByteArray::number(colour) +
           ',' + QByteArray::number(s.From + 1) + ',' + QByteArray::number(s.To + 1) + ',' +
           QByteArray::number(s.FrontMm, 'f', 2) + ',' + QByteArray::number(s.RunningMm, 'f', 2) +
           "\r\n";
  }
  return csv;
}

}  // namespace vantrel
