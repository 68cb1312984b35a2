/*
 * Checks design files from both ends: that a design written to disk reads back as the same value
 * and draws the same lines, and that damaged text, odd files and failed saves give an error. The
 * round trip drives the editor's own functions into a state, captures it as a Design, writes and
 * reads it, then applies it to a fresh state and compares recorded drawings. The text tests start
 * from the writer's output, edit it and hand it to the reader, so their search strings depend on
 * the exact layout that one test pins down. The save tests change process-wide limits and folder
 * permissions and put them back before the next step.
 */
#include "io/design_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

// Gives an empty array when the file cannot be opened, so a comparison with the expected text
// fails instead of the test stopping here.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertions return from this helper alone; a calling test carries on after a failure here,
// though it is still marked as failed.
void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(data), data.size());
}

/**
 * The editor state after the clicks a user makes: a 3 x 4 pattern with two cells
 * off, a changed background, every third area filled from the last backwards in
 * three colours, then the first area refilled on top.
 */
ElementState ClickedState(int type, RecordingSurface& area) {
  // The cell indices in the state start at 1, unlike the flat, row-by-row Cells list of a Design.
  ElementState state;
  state.ElementType = static_cast<std::int16_t>(type);
  state.PatternRows = 3;
  state.PatternCols = 4;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) state.PatternCells[r][c] = (r + c) % 5 == 0 ? kFalse : kTrue;
  state.BackColor = 0x103050;
  // Flips the top bit of each channel, here 0x103050 to 0x90B0D0. A design whose outline does not
  // fit its background is refused, so the two have to change together.
  state.OutlineColor = state.BackColor ^ 0x808080u;
  state.ColorPrint = type % 2 == 0 ? kTrue : kFalse;
  // Has to come after the element type is set and before LastArea is read, since the areas belong
  // to the rebuilt element.
  RebuildElement(state, area, static_cast<std::int16_t>(type == kCircleType ? 18 : 14));
  const int areas = state.LastArea + 1;
  const Color colours[] = {0x0000FF, 0x00C000, 0xFF00FF};
  // With 16 areas k runs 15, 12, 9, 6, 3, 0, so the fills are made in falling order and a reader
  // that sorted them would be noticed. The line count stays within 5 to 50, inside the accepted 4
  // to 50: k = 15 gives 5 + 105 % 46 = 18.
  for (int k = areas - 1, i = 0; k >= 0; k -= 3, ++i) {
    state.LineColor = colours[i % 3];
    FillArea(state, area, static_cast<std::int16_t>(k), static_cast<std::int16_t>(5 + (k * 7) % 46));
  }
  state.LineColor = 0x123456;
  // Where the loop has already reached area 0, this fills it a second time. The reader refuses an
  // area listed twice, so the captured design must hold it once.
  FillArea(state, area, 0, 50);
  // Set after the last fill to a colour no fill has, so a current line colour wrongly taken from
  // the fills would show up in the comparison.
  state.LineColor = 0xFEDCBA;
  return state;
}

class DesignFileRoundTrip : public ::testing::TestWithParam<int> {};

// Saved and reopened, a design is the same value and the pattern the same lines as
// the clicks drew.
TEST_P(DesignFileRoundTrip, ReopenedDesignDrawsTheSameLines) {
  RecordingSurface area;
  ElementState clicked = ClickedState(GetParam(), area);
  // The last argument follows type % 3 while ColorPrint follows type % 2, so types 0 to 3 already
  // go through the four combinations of the two flags.
  const Design saved = CaptureDesign(clicked, 23, GetParam() % 3 == 0);
  ASSERT_EQ(ValidateDesign(saved), std::nullopt);
  // Keeps the round trip from passing on a design with next to nothing in it.
  ASSERT_GE(saved.Fills.size(), 2u);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("round trip.vantrel"));
  QString error;
  ASSERT_TRUE(WriteDesignFile(path, saved, &error)) << error.toStdString();
  const std::optional<Design> reopened = ReadDesignFile(path, &error);
  ASSERT_TRUE(reopened.has_value()) << error.toStdString();
  EXPECT_EQ(*reopened, saved);
  // Writing the reopened design again must give the bytes on disk, which also catches a difference
  // that Design's own comparison might not look at.
  EXPECT_EQ(DesignToJson(*reopened), ReadAll(path));

  // A new state and surface, so that nothing left over from the clicks can stand in for something
  // the file failed to carry.
  ElementState state;
  RecordingSurface reopenedArea;
  ApplyDesign(*reopened, state, reopenedArea);
  // Both patterns go to new surfaces because the earlier ones also hold the lines recorded while
  // the areas were filled.
  RecordingSurface before, after;
  DrawPattern(clicked, before, saved.Stretch, ColorMode::Recorded);
  DrawPattern(state, after, reopened->Stretch, ColorMode::Recorded);
  // Two empty recordings would be equal too, so there must be something to compare.
  EXPECT_FALSE(before.Lines().empty());
  EXPECT_EQ(after.Lines(), before.Lines());
}

INSTANTIATE_TEST_SUITE_P(EveryType, DesignFileRoundTrip, ::testing::Range(0, kElementTypeCount),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

// The written text is the documented one: this order, these spellings.
TEST(DesignFileText, HasTheFormatNameVersionAndFieldOrder) {
  Design d = StartDesign();
  d.ElementType = 11;
  d.PatternRows = 2;
  d.PatternCols = 3;
  // Row by row, three cells to a row: the first three become "#.#" and the last three "##.".
  d.Cells = {true, false, true, true, true, false};
  d.BackColor = MakeColor(0x00, 0x00, 0x80);
  // Channel by channel 00, 00, 80 becomes 80, 80, 00, hence "#808000" in the expected text.
  d.OutlineColor = d.BackColor ^ 0x808080u;
  d.LineColor = MakeColor(0xFF, 0xFF, 0x00);
  // Area 3 stands before area 0 on purpose: the file keeps the order of filling, not the order of
  // the area numbers.
  d.Fills = {{3, MakeColor(0xFF, 0x00, 0x00), 12}, {0, MakeColor(0x00, 0x80, 0xFF), 20}};
  d.Stretch = false;
  ASSERT_EQ(ValidateDesign(d), std::nullopt);
  const QByteArray expected =
      "{\n"
      "  \"format\": \"vantrel-design\",\n"
      "  \"version\": 1,\n"
      "  \"element\": 11,\n"
      "  \"rimPoints\": 0,\n"
      "  \"lineCount\": 12,\n"
      "  \"lineColor\": \"#FFFF00\",\n"
      "  \"backColor\": \"#000080\",\n"
      "  \"outlineColor\": \"#808000\",\n"
      "  \"rows\": 2,\n"
      "  \"cols\": 3,\n"
      "  \"cells\": [\n"
      "    \"#.#\",\n"
      "    \"##.\"\n"
      "  ],\n"
      "  \"stretch\": false,\n"
      "  \"colorPrint\": true,\n"
      "  \"fills\": [\n"
      "    {\"area\": 3, \"color\": \"#FF0000\", \"lines\": 12},\n"
      "    {\"area\": 0, \"color\": \"#0080FF\", \"lines\": 20}\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(DesignToJson(d), expected);
  QString error;
  // Reads the literal text rather than the writer's output, so a misspelling shared by writer and
  // reader would not go unnoticed.
  EXPECT_EQ(DesignFromJson(expected, &error), d) << error.toStdString();
  EXPECT_TRUE(DesignToJson(StartDesign()).contains("\"fills\": []\n"));
}

// One edit to a valid file and the error it must cause. An empty `from` makes `to` the whole text,
// a `from` ending in '*' replaces everything from that place on, and otherwise just the first
// match is replaced.
struct BadText {
  const char* name;
  std::string from;  // text of the start design to replace
  std::string to;
  const char* message;  // part of the error, location included
};

class BadDesignText : public ::testing::TestWithParam<BadText> {};

TEST_P(BadDesignText, IsRejectedWithItsMessage) {
  const BadText& c = GetParam();
  Design d = StartDesign();
  // The table's search strings and its fills[0] and fills[1] locations rely on these two fills.
  // Red is the low byte of a colour, so 0x0000FF is written as "#FF0000".
  d.Fills = {{2, 0x0000FF, 12}, {5, 0x00FF00, 30}};
  std::string text = DesignToJson(d).toStdString();
  if (c.from.empty()) {
    text = c.to;
  } else if (c.from.back() == '*') {  // from there to the end
    const std::size_t at = text.find(c.from.substr(0, c.from.size() - 1));
    // Catches a row that no longer matches the written text; without it the whole text would be
    // kept and `to` added at its end.
    ASSERT_NE(at, std::string::npos) << c.from;
    text = text.substr(0, at) + c.to;
  } else {
    // The first match decides the location in the message: "\"####\"," occurs in several rows of
    // cells, and the edit lands in cells[0].
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
  }
  QString error;
  EXPECT_FALSE(DesignFromJson(QByteArray::fromStdString(text), &error).has_value()) << text;
  // The messages hold characters beyond ASCII, so they are decoded as UTF-8 before the search.
  EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
}

const BadText kBadTexts[] = {
    {"NotJson", "", "this is no design", "line 1, column 2: illegal value"},
    {"MissingComma", "\"version\": 1,", "\"version\": 1", "line 4, column 4"},
    {"Truncated", "  \"fills\"", "", "not valid JSON"},
    {"NotAnObject", "", "[1, 2]", "not an object"},
    {"OtherFormat", "vantrel-design", "drawing", "not a Vantrel design"},
    {"NewerVersion", "\"version\": 1", "\"version\": 2", "newer Vantrel (format version 2"},
    {"VersionText", "\"version\": 1", "\"version\": \"1\"", "version: must be a whole number"},
    {"UnknownField", "\"stretch\"", "\"zoom\": 2, \"stretch\"", "unknown field \"zoom\""},
    {"MissingField", "  \"colorPrint\": true,\n", "", "\"colorPrint\" is missing"},
    {"UnknownType", "\"element\": 0", "\"element\": 20", "element: 20 is outside 0 to 19"},
    {"FractionalType", "\"element\": 0", "\"element\": 1.5", "element: must be a whole number"},
    {"LineCountLow", "\"lineCount\": 12", "\"lineCount\": 3", "lineCount: 3 is outside 4 to 50"},
    {"LineCountHigh", "\"lineCount\": 12", "\"lineCount\": 51", "lineCount: 51 is outside 4 to 50"},
    {"FillLinesHigh", "\"lines\": 30", "\"lines\": 51", "fills[1].lines: 51 is outside 4 to 50"},
    {"HugeNumber", "\"lineCount\": 12", "\"lineCount\": 1e300", "lineCount: 1e+300 is outside 4 to 50"},
    {"RimOnASquare", "\"rimPoints\": 0", "\"rimPoints\": 12", "rimPoints: 12 is outside 0 to 0"},
    {"ColourOver24Bits", "\"backColor\": \"#FFFFFF\"", "\"backColor\": \"#1000000\"",
     "backColor: \"#1000000\" is outside 24 bits"},
    {"ColourNumber", "\"lineColor\": \"#000000\"", "\"lineColor\": 0", "lineColor: must be a colour"},
    {"ColourShort", "\"color\": \"#FF0000\"", "\"color\": \"#F00\"", "fills[0].color: \"#F00\" is not a colour"},
    {"OutlineOdd", "\"outlineColor\": \"#000000\"", "\"outlineColor\": \"#123456\"", "outlineColor: must be black"},
    {"AreaTheElementLacks", "\"area\": 5", "\"area\": 16", "fills[1].area: the element has no area 16"},
    {"AreaNegative", "\"area\": 2", "\"area\": -1", "fills[0].area: the element has no area -1"},
    {"AreaTwice", "\"area\": 5", "\"area\": 2", "fills[1].area: area 2 is filled twice"},
    {"FillNotObject", "{\"area\": 2, \"color\": \"#FF0000\", \"lines\": 12}", "7", "fills[0]: must be an object"},
    {"FillsNotList", "\"fills\": [*", "\"fills\": 3}", "fills: must be a list"},
    {"RowsZero", "\"rows\": 4", "\"rows\": 0", "rows: 0 is outside 1 to 10"},
    {"ColsEleven", "\"cols\": 4", "\"cols\": 11", "cols: 11 is outside 1 to 10"},
    {"CellRowsMissing", "    \"####\",\n", "", "cells: has 3 rows, not 4"},
    {"CellRowShort", "\"####\",", "\"###\",", "cells[0]: has 3 cells, not 4"},
    {"CellOddMark", "\"####\",", "\"#x##\",", "cells[0]: a cell is"},
    {"StretchText", "\"stretch\": true", "\"stretch\": \"yes\"", "stretch: must be true or false"},
    // Digits of other scripts pass QChar::isDigit but are no hexadecimal digits.
    {"ColourArabicIndicDigits", "\"color\": \"#FF0000\"", "\"color\": \"#FF\u0660\u0660FF\"",
     "fills[0].color: \"#FF\u0660\u0660FF\" is not a colour"},
    {"ColourFullwidthDigits", "\"lineColor\": \"#000000\"", "\"lineColor\": \"#\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\"",
     "lineColor: \"#\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\" is not a colour"},
    {"ColourDevanagariDigits", "\"backColor\": \"#FFFFFF\"", "\"backColor\": \"#\u0967\u0968\u0969ABC\"",
     "backColor: \"#\u0967\u0968\u0969ABC\" is not a colour"},
    // JSON readers keep one of two equal keys; the file is refused instead, naming the field.
    {"DuplicateTopField", "\"stretch\": true", "\"stretch\": true, \"stretch\": false",
     "stretch: the field appears more than once"},
    {"DuplicateFillField", "\"area\": 5", "\"area\": 5, \"area\": 7", "fills[1].area: the field appears more than once"},
    {"DuplicateThroughAnEscape", "\"lines\": 12", "\"lines\": 12, \"\\u006Cines\": 40",
     "fills[0].lines: the field appears more than once"},
    {"DuplicateFormat", "\"version\": 1,", "\"version\": 1, \"format\": \"vantrel-design\",",
     "format: the field appears more than once"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadDesignText, ::testing::ValuesIn(kBadTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// A circle's limits come from its rim count: with 16 rim points area 7 is the last one and a fill
// must have exactly 16 lines, which the message gives as "16 to 16". The writer puts the invalid
// designs into text without complaint, so the refusal is the reader's.
TEST(DesignFileRead, CircleFillsCarryTheRimCount) {
  Design d = StartDesign();
  d.ElementType = kCircleType;
  d.RimPoints = 16;
  d.Fills = {{7, 0x00FF00, 16}};
  QString error;
  ASSERT_TRUE(DesignFromJson(DesignToJson(d), &error).has_value()) << error.toStdString();
  d.Fills = {{8, 0x00FF00, 16}};
  EXPECT_FALSE(DesignFromJson(DesignToJson(d), &error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("fills[0].area: the element has no area 8 (its areas are 0 to 7)")))
      << error.toStdString();
  d.Fills = {{7, 0x00FF00, 12}};
  EXPECT_FALSE(DesignFromJson(DesignToJson(d), &error).has_value());
  EXPECT_TRUE(error.contains(QStringLiteral("fills[0].lines: 12 is outside 16 to 16"))) << error.toStdString();
}

// What is in the file's place, not its text: each is refused with the file named.
TEST(DesignFileRead, RefusesWhatIsNotASmallRegularFile) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("pipe.vantrel"));
  // Nothing ever opens the other end, so a reader that opened this pipe in the ordinary blocking
  // way would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString folder = dir.filePath(QStringLiteral("folder.vantrel"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString huge = dir.filePath(QStringLiteral("huge.vantrel"));
  // Spaces after the closing brace are legal JSON, so the size limit is the one reason left to
  // refuse this file.
  WriteAll(huge, DesignToJson(StartDesign()) + QByteArray(kMaxDesignFileBytes, ' '));
  const QString truncated = dir.filePath(QStringLiteral("truncated.vantrel"));
  WriteAll(truncated, DesignToJson(StartDesign()).left(200));
  const QString empty = dir.filePath(QStringLiteral("empty.vantrel"));
  WriteAll(empty, {});

  const std::pair<QString, QString> cases[] = {
      {fifo, QStringLiteral("not a regular file")},
      {folder, QStringLiteral("is a folder")},
      {huge, QStringLiteral("too large")},
      {truncated, QStringLiteral("not valid JSON")},
      {empty, QStringLiteral("line 1, column 1")},
      {dir.filePath(QStringLiteral("missing.vantrel")), QStringLiteral("No such file")},
  };
  for (const auto& [path, message] : cases) {
    QString error;
    EXPECT_FALSE(ReadDesignFile(path, &error).has_value()) << path.toStdString();
    // The path comes first in the message, so the user can tell which file was meant.
    EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
    EXPECT_TRUE(error.contains(message)) << error.toStdString();
  }
}

// A save that fails says why and leaves the file that was there as it was.
TEST(DesignFileWrite, FailedSaveKeepsTheEarlierFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kept.vantrel"));
  Design old = StartDesign();
  old.Fills = {{1, 0x0000FF, 12}};
  QString error;
  ASSERT_TRUE(WriteDesignFile(path, old, &error)) << error.toStdString();
  const QByteArray oldText = ReadAll(path);
  Design changed = old;
  changed.ElementType = 10;
  changed.Fills.clear();
  // Eighteen fills make this text much longer than the old one with its single fill, which the
  // size limit below relies on.
  for (std::int16_t k = 0; k < 18; ++k) changed.Fills.push_back({k, 0x00FF00, 40});

  {  // the disk fills up halfway through the new text
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error instead.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Leaves room for the old length and 20 bytes more, so the new text begins to be written and
    // then fails. Writing straight over the old file would have damaged it by then.
    small.rlim_cur = static_cast<rlim_t>(oldText.size() + 20);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit holds for the whole process, test
    // reports written to files included, and is lifted first.
    const bool written = WriteDesignFile(path, changed, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
    EXPECT_EQ(ReadAll(path), oldText);
  }
  {  // the folder takes no new files
    // Root is not held back by permission bits, so as root the save would succeed and this step
    // says nothing.
    if (::geteuid() != 0) {
      ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
      EXPECT_FALSE(WriteDesignFile(path, changed, &error));
      EXPECT_FALSE(error.isEmpty());
      // Write permission has to come back for the later steps and for the temporary folder to be
      // removed. The checks before it are EXPECTs, so a failure there does not skip it.
      QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      EXPECT_EQ(ReadAll(path), oldText);
    }
  }
  {  // a folder of the name is in the way, or the folder is a file
    const QString folder = dir.filePath(QStringLiteral("folder.vantrel"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(WriteDesignFile(folder, changed, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("folder"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Here kept.vantrel, a regular file, stands where a folder is needed.
    EXPECT_FALSE(WriteDesignFile(path + QStringLiteral("/inner.vantrel"), changed, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(path), oldText);
  }
  // Hidden files are counted so that a leftover with a leading dot is seen; folder.vantrel is not
  // a file, which leaves kept.vantrel alone.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
  // The same design now saves, so the failures above came from the obstacles and not from the
  // design.
  ASSERT_TRUE(WriteDesignFile(path, changed, &error)) << error.toStdString();
  EXPECT_EQ(ReadDesignFile(path, &error), changed);
}

// Mutated files never crash the reader: each is a clear error or a valid design
// that writes back to a file reading as the same design.
TEST(DesignFileRead, MutatedFilesGiveAnErrorOrAValidDesign) {
  std::vector<QByteArray> seeds;
  for (int type : {0, kCircleType, 8, 14, 19}) {
    RecordingSurface area;
    seeds.push_back(DesignToJson(CaptureDesign(ClickedState(type, area), 17, true)));
  }
  const char tokens[][12] = {"{", "}", "[", "]", ",", ":", "\"", "0", "-1", "1e9", "true", "null",
                             "\"#FFFFFF\"", "50", "4", "\\u0000", "\xff", "\"area\"", "1.5"};
  // A fixed seed and plain remainders give the same edits on each run and with each standard
  // library, so a failure can be repeated.
  std::mt19937 random(20140);
  int accepted = 0;
  for (int run = 0; run < 20000; ++run) {
    // The seeds take turns, 4000 runs for each of the five.
    QByteArray text = seeds[static_cast<std::size_t>(run) % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    // Cutting at position 0 leaves nothing, and the next remainder would then divide by zero, so
    // the edits stop there.
    for (int e = 0; e < edits && !text.isEmpty(); ++e) {
      const qsizetype at = static_cast<qsizetype>(random() % static_cast<unsigned>(text.size()));
      switch (random() % 5) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        case 1: text.remove(at, 1 + static_cast<qsizetype>(random() % 8)); break;
        case 2: text.insert(at, tokens[random() % std::size(tokens)]); break;
        case 3: text.truncate(at); break;
        default: {  // a digit changed keeps the text JSON and tests the ranges
          // Looks for a randomly picked digit from `at` onwards; when there is none the edit does
          // nothing.
          const qsizetype digit = text.indexOf(QByteArray::number(static_cast<int>(random() % 10)), at);
          if (digit >= 0) text[digit] = static_cast<char>('0' + random() % 10);
        }
      }
    }
    // New for each run, so a message left from an earlier one cannot satisfy the check that a
    // refusal explains itself.
    QString error;
    const std::optional<Design> design = DesignFromJson(text, &error);
    if (design) {
      ++accepted;
      // What the reader accepts must pass the full validation, however the text was bent.
      ASSERT_EQ(ValidateDesign(*design), std::nullopt) << text.toStdString();
      ASSERT_EQ(DesignFromJson(DesignToJson(*design), &error), design) << text.toStdString();
    } else {
      ASSERT_FALSE(error.isEmpty()) << text.toStdString();
    }
  }
  RecordProperty("accepted", accepted);
  // Both bounds test the test itself: too few accepted files would mean the range checks are
  // hardly reached, too many that the edits do little harm.
  EXPECT_GT(accepted, 100) << "the mutations reach past the parser";
  EXPECT_LT(accepted, 19000) << "the mutations break files";
}

}  // namespace
}  // namespace vantrel
