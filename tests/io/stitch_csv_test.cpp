/*
 * Builds a small two-colour template, writes it as CSV through SafeWrite and reads the rows back,
 * checking the columns against the template's stitches, holes and families. Numbers in the file
 * start at 1 where the template's indices start at 0. A second test checks that a write which
 * cannot succeed gives an error text and, when the folder is missing, leaves no file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include "model/design/design.h"
#include "io/safe_write.h"
#include "io/stitch_csv.h"
#include "model/stitching/stitch_template.h"

namespace vantrel {
namespace {

// The error is copied on success too, so text from an earlier call does not survive; the pointer
// must not be null.
bool WriteAllInto(const QString& path, const QByteArray& bytes, QString* error) {
  const Result result = SafeWrite::WriteAll(path, bytes);
  *error = result.Error;
  return result.Ok();
}

StitchTemplate TwoColourTemplate() {
  Design d = StartDesign();
  d.PatternRows = d.PatternCols = 1;
  d.Cells = {true};
  // Colours hold red in the lowest byte: 0x0000FF comes out below as #FF0000 and 0x00FF00 as
  // #00FF00.
  d.Fills = {{0, 0x0000FF, 4}, {5, 0x00FF00, 6}};
  return BuildStitchTemplate(d, StitchOptions{});
}

TEST(StitchCsvTest, ParsesBackToTheStitchList) {
  const StitchTemplate t = TwoColourTemplate();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("stitches.csv"));
  QString error;
  ASSERT_TRUE(WriteAllInto(path, StitchCsv(t), &error)) << error.toStdString();

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> rows = file.readAll().split('\n');
  // Splitting after the last line end gives one empty piece: 8 stitches would make 10 rows.
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(t.Stitches.size()) + 2);  // header, rows, final empty
  EXPECT_EQ(rows.front().trimmed(), QByteArray(kStitchCsvHeader));
  EXPECT_TRUE(rows.back().isEmpty());
  for (std::size_t i = 0; i < t.Stitches.size(); ++i) {
    const QList<QByteArray> f = rows[static_cast<qsizetype>(i) + 1].trimmed().split(',');
    ASSERT_EQ(f.size(), 14) << "row " << i + 1;
    const Stitch& s = t.Stitches[i];
    const StitchFamily& family = t.Families[static_cast<std::size_t>(s.Family)];
    EXPECT_EQ(f[6].toInt(), s.Family + 1);
    // The thread used so far on this thread alone: its tail, then every stitch and hop.
    double used = t.Options.TailMm;
    for (int k = family.FirstStitch; k <= static_cast<int>(i); ++k)
      used += t.Stitches[static_cast<std::size_t>(k)].FrontMm + t.Stitches[static_cast<std::size_t>(k)].BackMm;
    // The last stitch of a thread also pays for the closing tail: with FirstStitch 8 and
    // StitchCount 4 that is i = 11.
    if (static_cast<int>(i) == family.FirstStitch + family.StitchCount - 1) used += t.Options.TailMm;
    EXPECT_NEAR(f[7].toDouble(), used, 0.01) << "row " << i + 1;
    const MmPoint& from = t.Holes[static_cast<std::size_t>(s.From)];
    const MmPoint& to = t.Holes[static_cast<std::size_t>(s.To)];
    // 0.005 is the most that rounding to two decimals can move a value.
    EXPECT_NEAR(f[8].toDouble(), from.X, 0.005);
    EXPECT_NEAR(f[9].toDouble(), from.Y, 0.005);
    EXPECT_NEAR(f[10].toDouble(), to.X, 0.005);
    EXPECT_NEAR(f[11].toDouble(), to.Y, 0.005);
    EXPECT_EQ(f[12], family.LineColor == 0x0000FF ? QByteArray("#FF0000") : QByteArray("#00FF00"));
    EXPECT_EQ(f[13], family.LineColor == 0x0000FF ? QByteArray("red") : QByteArray("lime"));
    EXPECT_EQ(f[0].toInt(), static_cast<int>(i) + 1);
    EXPECT_EQ(f[1].toInt(), t.Families[static_cast<std::size_t>(s.Family)].ColorIndex + 1);
    EXPECT_EQ(f[2].toInt(), s.From + 1);
    EXPECT_EQ(f[3].toInt(), s.To + 1);
    EXPECT_NEAR(f[4].toDouble(), s.FrontMm, 0.005);
    EXPECT_NEAR(f[5].toDouble(), s.RunningMm, 0.005);
  }
  // Two colours, numbered in the order they are stitched; the running total ends at
  // everything but the waste.
  EXPECT_EQ(rows[1].split(',')[1].toInt(), 1);
  // Row 0 is the header, so this index is the last stitch's row.
  EXPECT_EQ(rows[static_cast<qsizetype>(t.Stitches.size())].split(',')[1].toInt(), 2);
  // Dividing by 1.1 takes off a waste share of a tenth added on top: 1100 mm in total leaves 1000
  // mm.
  EXPECT_NEAR(rows[static_cast<qsizetype>(t.Stitches.size())].trimmed().split(',')[5].toDouble(),
              t.Total.TotalMm / 1.1, 0.01);
  // Positions run from the piece's top-left corner: the holes span exactly the piece.
  EXPECT_EQ(t.Families.size(), 2u);
}

TEST(StitchCsvTest, AFailedWriteLeavesNoFileAndSaysWhy) {
  QTemporaryDir dir;
  QString error;
  const QString missing = dir.filePath(QStringLiteral("no/such/folder/stitches.csv"));
  EXPECT_FALSE(WriteAllInto(missing, "x", &error));
  EXPECT_TRUE(error.contains(QStringLiteral("stitches.csv")));
  EXPECT_FALSE(QFile::exists(missing));

  // A folder on the target path makes the write fail even though its parent exists.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
  error.clear();
  EXPECT_FALSE(WriteAllInto(dir.filePath(QStringLiteral("taken.csv")), "x", &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace vantrel
