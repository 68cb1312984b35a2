// The help file parser, the shipped help file, and the viewer driven through ShowHelp.
#include <gtest/gtest.h>

#include <cctype>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "ui/app/help_file.h"
#include "ui/app/help_topics.h"
#include "ui/app/help_viewer.h"
#include "model/editor/element_types.h"

namespace vantrel {
namespace {

// Tests the help system in layers: the parser on strings, the loader on files, the shipped help
// file against the topics and captions the program uses, and the viewer through HelpSystem. A
// request code goes into ShowHelp, which makes the viewer when it is first needed; the tests then
// read back the current topic, the page text and the search dialog. The viewer tests share a
// fixture with a small anchor window and a new HelpSystem on the shipped file, and those about
// other files change the path first. A current topic of 0 means that an error page is shown
// instead of a topic.
const QString kShippedHelp = QStringLiteral(VANTREL_SOURCE_DIR "/data/vantrel.hlp");

// ---- parser: every malformed line is reported on its own line ----------------------

struct BadText {
  const char* Name;
  const char* Text;
  // Counted from 1, with comment and blank lines included; 0 stands for a problem of the file as a
  // whole.
  int Line;
  const char* Says;  // a piece of the message
};

class HelpParseErrors : public ::testing::TestWithParam<BadText> {};

// Exactly one error is expected for each text, so a mistake must not set off further messages
// about the lines after it.
TEST_P(HelpParseErrors, ReportsTheLineAndTheProblem) {
  const BadText& c = GetParam();
  const HelpFile file = ParseHelpText(QString::fromUtf8(c.Text));
  ASSERT_FALSE(file.Ok());
  ASSERT_EQ(file.Errors.size(), 1) << file.Errors.front().ToString().toStdString();
  EXPECT_EQ(file.Errors.front().Line, c.Line);
  EXPECT_TRUE(file.Errors.front().Message.contains(QString::fromUtf8(c.Says)))
      << file.Errors.front().Message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HelpParseErrors,
    ::testing::Values(
        BadText{"TextBeforeFirstTopic", "# note\nstray words\n@topic 1 Contents\nx\n", 2, "before the first @topic"},
        BadText{"KeywordsBeforeTopic", "@keywords a\n@topic 1 Contents\n", 1, "before the first @topic"},
        BadText{"TopicWithoutNumber", "@topic 1 A\n\n@topic Contents\n", 3, "context number"},
        BadText{"TopicZero", "@topic 0 Nothing\n", 1, "context number"},
        BadText{"TopicNegative", "@topic -1 Minus\n", 1, "context number"},
        BadText{"TopicTooLarge", "@topic 2147483648 Big\n", 1, "context number"},
        BadText{"TopicWithoutTitle", "@topic 1 A\n@topic 7   \n", 2, "no title"},
        BadText{"DuplicateNumber", "@topic 5 A\ntext\n\n@topic 5 B\n", 4, "used already on line 1"},
        BadText{"UnknownDirective", "@topic 1 A\n@title Other\n", 2, "unknown directive \"@title\""},
        BadText{"EmptyKeywords", "@topic 1 A\n@keywords ; ;\n", 2, "lists no keyword"},
        BadText{"UnclosedLinkOnItsOwnLine", "@topic 1 A\nfirst line\nsecond [[1|oops\nthird\n", 3, "not closed"},
        BadText{"LinkTargetNotANumber", "@topic 1 A\nsee [[intro|here]]\n", 2, "not a topic number"},
        BadText{"LinkWithEmptyText", "@topic 1 A\nsee [[1| ]]\n", 2, "empty text"},
        BadText{"LinkToMissingTopic", "@topic 1 A\ntext\n@topic 2 B\n\nmore\n- see [[99|that]]\n", 6,
                "topic 99, which the file does not hold"},
        BadText{"BoldNotClosed", "@topic 1 A\nplain\nstarts **bold\nand never ends\n\nnext\n", 3, "not closed"},
        BadText{"NoTopicAtAll", "# only a comment\n\n", 0, "no topic"}),
    [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.Name); });

TEST(HelpParse, ReportsEveryProblemSortedByLine) {
  // A link may point to a topic further down, so whether topic 50 exists is known only after the
  // whole text is read. Its error must still come first, since the list is in line order: link on
  // 2, directive on 3, repeated number on 4.
  const HelpFile file = ParseHelpText(u"@topic 1 A\nsee [[50]]\n@bogus\n@topic 1 Again\n");
  ASSERT_EQ(file.Errors.size(), 3);
  EXPECT_EQ(file.Errors[0].Line, 2);
  EXPECT_EQ(file.Errors[1].Line, 3);
  EXPECT_EQ(file.Errors[2].Line, 4);
  EXPECT_EQ(file.Errors[0].ToString(), QStringLiteral("line 2: link to topic 50, which the file does not hold"));
}

TEST(HelpParse, ReadsBlocksSpansAndKeywords) {
  const QString text = QStringLiteral(
      "\xFEFF# comment\r\n"
      "@topic 10 First Topic\r\n"
      "@keywords Alpha; beta ;alpha\r\n"
      "A paragraph that\r\n"
      "  runs on, with **bold words** and [[20]].\r\n"
      "\r\n"
      "= A heading\r\n"
      "- one bullet\r\n"
      "  continued\r\n"
      "- two [[10|self]]\r\n"
      "1. step one\r\n"
      "2. step two\r\n"
      "\\@ literal \\*\\* and \\- kept\r\n"
      "@keywords gamma\r\n"
      "@topic 20 Second\r\n"
      "Body.");
  const HelpFile file = ParseHelpText(text, QStringLiteral("x.hlp"));
  ASSERT_TRUE(file.Ok()) << file.Errors.front().ToString().toStdString();
  ASSERT_EQ(file.Topics.size(), 2);
  const HelpTopic& t = file.Topics[0];
  EXPECT_EQ(t.Context, 10);
  EXPECT_EQ(t.Title, QStringLiteral("First Topic"));
  // "alpha" repeats "Alpha" in another case and is dropped, the first spelling staying. The second
  // @keywords line, further down in the topic, adds to the list instead of replacing it.
  EXPECT_EQ(t.Keywords, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
  // One paragraph, one heading, two bullets, two numbered steps and the escaped line; the
  // directive lines make no block.
  ASSERT_EQ(t.Blocks.size(), 7);

  using K = HelpBlock::Kind;
  const HelpBlock& para = t.Blocks[0];
  EXPECT_EQ(para.Type, K::Paragraph);
  EXPECT_EQ(para.Line, 4);
  // The spans are the text before the bold words, the bold words, the text between, the link and
  // the full stop. The two source lines are joined by a single space and the indent of the second
  // is dropped.
  ASSERT_EQ(para.Spans.size(), 5);
  EXPECT_EQ(para.Spans[0].Text, QStringLiteral("A paragraph that runs on, with "));
  EXPECT_TRUE(para.Spans[1].Bold);
  EXPECT_EQ(para.Spans[1].Text, QStringLiteral("bold words"));
  EXPECT_EQ(para.Spans[3].LinkTarget, 20);
  EXPECT_EQ(para.Spans[3].Text, QStringLiteral("Second")) << "a bare link shows the target's title";
  EXPECT_EQ(para.Spans[4].Text, QStringLiteral("."));

  EXPECT_EQ(t.Blocks[1].Type, K::Heading);
  EXPECT_EQ(t.Blocks[1].Spans[0].Text, QStringLiteral("A heading"));
  EXPECT_EQ(t.Blocks[2].Type, K::Bullet);
  // An indented line continues the bullet above it, while the next "- " starts a new one.
  EXPECT_EQ(t.Blocks[2].Spans[0].Text, QStringLiteral("one bullet continued"));
  EXPECT_EQ(t.Blocks[3].Spans[1].LinkTarget, 10);
  EXPECT_EQ(t.Blocks[3].Spans[1].Text, QStringLiteral("self"));
  EXPECT_EQ(t.Blocks[4].Type, K::Numbered);
  EXPECT_EQ(t.Blocks[4].Spans[0].Text, QStringLiteral("step one"));
  EXPECT_EQ(t.Blocks[5].Type, K::Numbered);
  EXPECT_EQ(t.Blocks[6].Type, K::Paragraph);
  // A backslash takes away the special meaning of the next character: the leading @ does not make
  // a directive and the stars do not start bold text. Not being indented, the line also ends the
  // numbered step before it.
  EXPECT_EQ(t.Blocks[6].Spans[0].Text, QStringLiteral("@ literal ** and - kept"));

  EXPECT_EQ(file.Contents()->Context, 10);
  EXPECT_EQ(file.Find(20)->Blocks[0].Spans[0].Text, QStringLiteral("Body."));
  // Asking for a number the file lacks gives null, so callers have to check before they use the
  // topic.
  EXPECT_EQ(file.Find(30), nullptr);
  EXPECT_EQ(file.Keywords(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
  // The lookup ignores case: "ALPHA" finds the topic that lists "Alpha".
  ASSERT_EQ(file.TopicsWithKeyword(QStringLiteral("ALPHA")).size(), 1);
}

class HelpFileOnDisk : public ::testing::Test {
 protected:
  // The QFile is closed when it goes out of scope, so the bytes are on disk by the time the caller
  // gets the path.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(HelpFileOnDisk, MissingFileOrFolderIsOneFileLevelError) {
  const HelpFile missing = LoadHelpFile(dir_.filePath(QStringLiteral("absent.hlp")));
  ASSERT_EQ(missing.Errors.size(), 1);
  EXPECT_EQ(missing.Errors[0].Line, 0);
  EXPECT_TRUE(missing.Errors[0].Message.contains(QStringLiteral("does not exist")));
  EXPECT_EQ(missing.Path, dir_.filePath(QStringLiteral("absent.hlp")));

  const HelpFile folder = LoadHelpFile(dir_.path());
  ASSERT_EQ(folder.Errors.size(), 1);
  EXPECT_TRUE(folder.Errors[0].Message.contains(QStringLiteral("folder")));
}

TEST_F(HelpFileOnDisk, UnreadableFileIsReported) {
  const QString path = Write(QStringLiteral("locked.hlp"), "@topic 1 A\n");
  QFile::setPermissions(path, QFileDevice::Permissions());
  // A user such as root can read the file whatever its permission bits say; the condition under
  // test cannot be made then, so the test is skipped.
  if (QFile(path).open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that read any file";
  const HelpFile file = LoadHelpFile(path);
  ASSERT_EQ(file.Errors.size(), 1);
  EXPECT_TRUE(file.Errors[0].Message.contains(QStringLiteral("cannot be read")));
}

TEST_F(HelpFileOnDisk, BadUtf8IsReportedOnItsLine) {
  // In UTF-8 the byte E9 opens a sequence of three, but a space follows here, so the text is
  // invalid. The two good lines before it show that the line is counted and not just set to 1.
  const HelpFile file = LoadHelpFile(Write(QStringLiteral("bad.hlp"), "@topic 1 A\nfine\ncaf\xE9 latin-1\n"));
  ASSERT_EQ(file.Errors.size(), 1);
  EXPECT_EQ(file.Errors[0].Line, 3);
  EXPECT_TRUE(file.Errors[0].Message.contains(QStringLiteral("UTF-8")));
}

TEST_F(HelpFileOnDisk, Utf8TextIsRead) {
  const HelpFile file = LoadHelpFile(Write(QStringLiteral("ok.hlp"), "@topic 1 Farbe \xC3\xBC\n\xC3\xA9t\xC3\xA9\n"));
  ASSERT_TRUE(file.Ok());
  EXPECT_EQ(file.Topics[0].Title, QStringLiteral("Farbe \u00FC"));
  EXPECT_EQ(file.Topics[0].Blocks[0].Spans[0].Text, QStringLiteral("\u00E9t\u00E9"));
}

// ---- the help file that ships with the program ------------------------------------

TEST(ShippedHelpFile, ParsesAndHoldsEveryTopicTheProgramOpens) {
  const HelpFile file = LoadHelpFile(kShippedHelp);
  // Each problem becomes a failure of its own before the assertion below ends the test, so one run
  // shows them all.
  for (const HelpError& e : file.Errors) ADD_FAILURE() << e.ToString().toStdString();
  ASSERT_TRUE(file.Ok());
  EXPECT_EQ(file.Contents()->Context, help::kContentsTopic) << "the contents must be the first topic";
  for (const int context : help::kProgramTopics) EXPECT_NE(file.Find(context), nullptr) << "topic " << context;
  ASSERT_NE(file.Find(help::kAboutTheAuthorTopic), nullptr);
  EXPECT_EQ(file.Find(help::kAboutTheAuthorTopic)->Title, QStringLiteral("About the Author"));
  // The search dialog works from keywords, so a topic without one could not be found there.
  for (const HelpTopic& t : file.Topics) EXPECT_FALSE(t.Keywords.isEmpty()) << "topic " << t.Context << " has no keyword";
}

TEST(ShippedHelpFile, ListsEveryElementTypeByItsMenuCaption) {
  const HelpFile file = LoadHelpFile(kShippedHelp);
  const HelpTopic* types = file.Find(help::kElementTypesTopic);
  ASSERT_NE(types, nullptr);
  // The texts of all spans are gathered into one string; the space after each keeps the last word
  // of one from running into the first word of the next.
  QString text;
  for (const HelpBlock& b : types->Blocks)
    for (const HelpSpan& s : b.Spans) text += s.Text + QLatin1Char(' ');
  // The caption is passed with its length, so it does not have to end in a zero byte.
  for (const ElementTypeInfo& info : kElementTypes)
    EXPECT_TRUE(text.contains(QString::fromUtf8(info.Caption.data(), static_cast<qsizetype>(info.Caption.size())))) << info.Caption;
}

// Each feature past the classic window has a topic that the contents links to and
// that a search for its plain name finds.
struct FeatureTopic {
  const char* Keyword;
  int Topic;
};

class ShippedFeatureTopics : public ::testing::TestWithParam<FeatureTopic> {};

TEST_P(ShippedFeatureTopics, AreLinkedFromTheContentsAndFoundByTheirName) {
  const HelpFile file = LoadHelpFile(kShippedHelp);
  ASSERT_TRUE(file.Ok());
  // Two separate ways to the topic are checked: a link on the contents page, and the keyword.
  bool linked = false;
  for (const HelpBlock& b : file.Contents()->Blocks)
    for (const HelpSpan& s : b.Spans) linked = linked || s.LinkTarget == GetParam().Topic;
  EXPECT_TRUE(linked) << "the contents link to topic " << GetParam().Topic;
  bool found = false;
  // A keyword may belong to several topics; it is enough that the wanted one is among them.
  for (const HelpTopic* t : file.TopicsWithKeyword(QString::fromUtf8(GetParam().Keyword)))
    found = found || t->Context == GetParam().Topic;
  EXPECT_TRUE(found) << "searching for \"" << GetParam().Keyword << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Help, ShippedFeatureTopics,
    ::testing::Values(FeatureTopic{"design file", help::kDesignFilesTopic}, FeatureTopic{"undo", help::kUndoTopic},
                      FeatureTopic{"recovery", help::kRecoveryTopic}, FeatureTopic{"example", help::kExamplesTopic},
                      FeatureTopic{"export", help::kExportTopic}, FeatureTopic{"stitching template", help::kTemplateTopic},
                      FeatureTopic{"stitch along", help::kStitchAlongTopic}, FeatureTopic{"keyboard", help::kKeyboardTopic},
                      FeatureTopic{"zoom", help::kZoomTopic}, FeatureTopic{"command line", help::kCommandLineTopic},
                      FeatureTopic{"theme", help::kThemesTopic}),
    [](const ::testing::TestParamInfo<FeatureTopic>& info) {
      // Test names may not hold spaces, so only letters and digits are kept: "design file" becomes
      // "designfile". Two keywords that differ only in other characters would clash. The cast is
      // needed because isalnum is undefined for negative values.
      std::string name;
      for (const char* c = info.param.Keyword; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// ---- the viewer, driven through the one front end ---------------------------------

class HelpViewerTest : public ::testing::Test {
 protected:
  // The anchor plays the part of the main window. It sits near the top left corner of the screen,
  // which leaves room for the viewer on its right.
  void SetUp() override {
    anchor_.setWindowTitle(QStringLiteral("anchor"));
    anchor_.setGeometry(10, 10, 200, 200);
    anchor_.show();
    help_ = std::make_unique<HelpSystem>(&anchor_);
    help_->SetHelpFilePath(kShippedHelp);
  }
  // Ends the HelpSystem while `anchor_`, whose address it was given, still exists.
  void TearDown() override { help_.reset(); }

  // Call this only after a request that makes the viewer, such as the contents; before that the
  // pointer is null.
  HelpViewer& Viewer() {
    EXPECT_NE(help_->Viewer(), nullptr);
    return *help_->Viewer();
  }
  QString Shown() { return Viewer().Browser()->toPlainText(); }
  // Finds the action by its object name. The assertion leaves only this helper, so a test goes on
  // after a missing action, marked as failed.
  void Trigger(const char* action) {
    auto* a = Viewer().findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }

  QWidget anchor_;
  std::unique_ptr<HelpSystem> help_;
};

struct CodeCase {
  const char* Name;
  // Either one of the special request codes or simply the number of a topic.
  int Code;
  int Topic;
};

// The viewer fixture is a plain test, so the parameter comes in through WithParamInterface as a
// second base.
class HelpCodes : public HelpViewerTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(HelpCodes, OpenTheViewerOnTheRightTopic) {
  help_->ShowHelp(GetParam().Code);
  ASSERT_TRUE(Viewer().isVisible());
  // The viewer has to be a window of its own that does not block, so that the program can be used
  // while the help is open.
  EXPECT_TRUE(Viewer().isWindow());
  EXPECT_FALSE(Viewer().isModal());
  EXPECT_EQ(Viewer().CurrentTopic(), GetParam().Topic);
  const HelpTopic* topic = Viewer().File().Find(GetParam().Topic);
  ASSERT_NE(topic, nullptr);
  EXPECT_TRUE(Shown().startsWith(topic->Title));
  EXPECT_TRUE(Viewer().windowTitle().contains(topic->Title));
  EXPECT_FALSE(Viewer().SearchDialog()->isVisible());
}

// 350 is written as a number on purpose of comparison: if the constant for that topic moved, this
// case would fail. The last case sends a topic number as the request and expects that same topic.
INSTANTIATE_TEST_SUITE_P(Requests, HelpCodes,
                         ::testing::Values(CodeCase{"Contents", help::kShowContents, help::kContentsTopic},
                                           CodeCase{"HelpOnHelp", help::kShowHelpOnHelp, help::kHelpOnHelpTopic},
                                           CodeCase{"AboutTheAuthor", 350, help::kAboutTheAuthorTopic},
                                           CodeCase{"ControlTopic", help::kLineCountTopic, help::kLineCountTopic}),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.Name); });

TEST_F(HelpViewerTest, CloseBeforeAnyHelpIsHarmlessAndOpensNothing) {
  // A close request must not make a viewer just to hide it, and a second one must be just as
  // harmless.
  help_->ShowHelp(help::kCloseViewer);
  EXPECT_EQ(help_->Viewer(), nullptr);
  help_->ShowHelp(help::kCloseViewer);
  EXPECT_EQ(help_->Viewer(), nullptr);
}

TEST_F(HelpViewerTest, CloseHidesTheViewerAndItsSearch) {
  help_->ShowHelp(help::kShowSearch);
  ASSERT_TRUE(Viewer().isVisible());
  ASSERT_TRUE(Viewer().SearchDialog()->isVisible());
  help_->ShowHelp(help::kCloseViewer);
  EXPECT_FALSE(Viewer().isVisible());
  EXPECT_FALSE(Viewer().SearchDialog()->isVisible());
  help_->ShowHelp(help::kCloseViewer);
  EXPECT_FALSE(Viewer().isVisible());
}

TEST_F(HelpViewerTest, SearchOpensWithAnEmptyKeywordAndNothingChosen) {
  help_->ShowHelp(help::kShowSearch);
  HelpSearchDialog* search = Viewer().SearchDialog();
  ASSERT_TRUE(search->isVisible());
  EXPECT_FALSE(search->isModal() && search->windowModality() == Qt::ApplicationModal)
      << "the search must not block the main window";
  EXPECT_TRUE(search->KeywordField()->text().isEmpty());
  EXPECT_EQ(search->KeywordList()->count(), Viewer().File().Keywords().size());
  EXPECT_GT(search->KeywordList()->count(), 50);
  EXPECT_TRUE(search->KeywordList()->selectedItems().isEmpty());
  // The current row is checked besides the selection, because a list can have a current row with
  // nothing selected.
  EXPECT_EQ(search->KeywordList()->currentRow(), -1);
  EXPECT_EQ(search->TopicList()->count(), 0);
  EXPECT_FALSE(search->DisplayButton()->isEnabled());
}

TEST_F(HelpViewerTest, TypingPicksAKeywordAndDisplayShowsItsTopic) {
  help_->ShowHelp(help::kShowSearch);
  HelpSearchDialog* search = Viewer().SearchDialog();
  // Lower-case letters pick "Strech to Fit", so the match is on the beginning of the keyword and
  // ignores case. The spelling has to stay the one used in the help file.
  QTest::keyClicks(search->KeywordField(), QStringLiteral("strech"));
  ASSERT_EQ(search->KeywordList()->selectedItems().size(), 1);
  EXPECT_EQ(search->KeywordList()->selectedItems().front()->text(), QStringLiteral("Strech to Fit"));
  ASSERT_GE(search->TopicList()->count(), 1);
  ASSERT_TRUE(search->DisplayButton()->isEnabled());
  QTest::mouseClick(search->DisplayButton(), Qt::LeftButton);
  EXPECT_FALSE(search->isVisible());
  EXPECT_EQ(Viewer().CurrentTopic(), help::kStretchToFitTopic);

  // Letters that begin no keyword choose nothing.
  help_->ShowHelp(help::kShowSearch);
  // The dialog was only hidden by Display, so `search` still points to it; opening it again has to
  // clear the letters typed before.
  EXPECT_TRUE(search->KeywordField()->text().isEmpty()) << "a new search starts empty again";
  QTest::keyClicks(search->KeywordField(), QStringLiteral("zzqx"));
  EXPECT_TRUE(search->KeywordList()->selectedItems().isEmpty());
  EXPECT_FALSE(search->DisplayButton()->isEnabled());
}

TEST_F(HelpViewerTest, LinksLeadToTopicsAndNowhereElse) {
  help_->ShowHelp(help::kShowContents);
  QTextBrowser* browser = Viewer().Browser();
  EXPECT_FALSE(browser->openExternalLinks());
  // With this off the browser does not follow links itself but still emits anchorClicked, which
  // leaves the decision to the viewer.
  EXPECT_FALSE(browser->openLinks());
  EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("href=\"topic:10\"")));
  // The signal is emitted directly, so the test depends neither on where the link is drawn nor on
  // a mouse click.
  emit browser->anchorClicked(QUrl(QStringLiteral("topic:10")));
  EXPECT_EQ(Viewer().CurrentTopic(), 10);
  emit browser->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
  emit browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
  // The web address and the local file must both leave the page as it was, on topic 10.
  EXPECT_EQ(Viewer().CurrentTopic(), 10);
  EXPECT_TRUE(Shown().startsWith(QStringLiteral("Making a pattern")));
}

TEST_F(HelpViewerTest, BackAndForwardWalkTheHistory) {
  // The history is now 1, 10, 100 with the last one shown. Two steps back reach 1, a third changes
  // nothing, and one forward gives 10 with 100 still ahead.
  help_->ShowHelp(help::kShowContents);
  help_->ShowHelp(10);
  help_->ShowHelp(100);
  EXPECT_FALSE(Viewer().CanGoForward());
  Trigger("backAction");
  EXPECT_EQ(Viewer().CurrentTopic(), 10);
  Trigger("backAction");
  EXPECT_EQ(Viewer().CurrentTopic(), 1);
  EXPECT_FALSE(Viewer().CanGoBack());
  Trigger("backAction");
  EXPECT_EQ(Viewer().CurrentTopic(), 1);
  Trigger("forwardAction");
  EXPECT_EQ(Viewer().CurrentTopic(), 10);
  EXPECT_TRUE(Viewer().CanGoForward());

  // A new topic drops the forward history.
  help_->ShowHelp(300);
  EXPECT_FALSE(Viewer().CanGoForward());
  Trigger("backAction");
  EXPECT_EQ(Viewer().CurrentTopic(), 10);

  // Back from a "not found" page returns to the topic shown before it.
  help_->ShowHelp(300);
  help_->ShowHelp(98765);
  // The "not found" page reports topic 0 but still takes a place in the history, so one step back
  // leads to 300 and not to 10.
  EXPECT_EQ(Viewer().CurrentTopic(), 0);
  Trigger("backAction");
  EXPECT_EQ(Viewer().CurrentTopic(), 300);
}

TEST_F(HelpViewerTest, MissingTopicIsReportedWithTheFileAndAWayBack) {
  help_->ShowHelp(4711);
  ASSERT_TRUE(Viewer().isVisible());
  EXPECT_EQ(Viewer().CurrentTopic(), 0);
  EXPECT_TRUE(Shown().contains(QStringLiteral("4711")));
  EXPECT_TRUE(Shown().contains(QStringLiteral("vantrel.hlp")));
  ASSERT_TRUE(Viewer().Browser()->toHtml().contains(QStringLiteral("command:contents")));
  // The error page offers a link of its own kind, a command instead of a topic number, that leads
  // back to the contents.
  emit Viewer().Browser()->anchorClicked(QUrl(QStringLiteral("command:contents")));
  EXPECT_EQ(Viewer().CurrentTopic(), help::kContentsTopic);
}

TEST_F(HelpViewerTest, MissingFileIsReportedForEveryRequestAndTheProgramGoesOn) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("vantrel.hlp"));
  help_->SetHelpFilePath(path);
  // Search is included: with no file to search it has to show the error page instead of its
  // dialog.
  for (const int code : {help::kShowContents, help::kShowSearch, help::kShowHelpOnHelp, 350}) {
    help_->ShowHelp(code);
    ASSERT_TRUE(Viewer().isVisible()) << code;
    EXPECT_EQ(Viewer().CurrentTopic(), 0) << code;
    EXPECT_TRUE(Shown().contains(path)) << code;
    EXPECT_TRUE(Shown().contains(QStringLiteral("does not exist"))) << code;
    EXPECT_TRUE(Shown().contains(QStringLiteral("Make sure the file exists"))) << code;
    EXPECT_FALSE(Viewer().SearchDialog()->isVisible()) << "no search over a missing file";
  }
  help_->ShowHelp(help::kCloseViewer);
  EXPECT_FALSE(Viewer().isVisible());

  // Once the file is there, the next request reads it.
  QFile::copy(kShippedHelp, path);
  // The path is not set again after the copy, so this passes only if the earlier failure was not
  // remembered.
  help_->ShowHelp(help::kShowContents);
  EXPECT_EQ(Viewer().CurrentTopic(), help::kContentsTopic);
}

TEST_F(HelpViewerTest, DamagedFileListsItsProblemsByLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("vantrel.hlp"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("@topic 1 Contents\nsee [[77|nowhere]]\n");
  f.close();
  help_->SetHelpFilePath(path);
  help_->ShowHelp(help::kShowContents);
  // The contents topic itself is well formed, yet one bad link is enough for the list of problems
  // to be shown in its place.
  EXPECT_EQ(Viewer().CurrentTopic(), 0);
  EXPECT_TRUE(Shown().contains(QStringLiteral("line 2: link to topic 77")));
}

// ---- hostile help files: each answers at once, shown cut short or refused ------------

/**
 * Runs `work` here while a watchdog thread waits `limitMs` for it; true when it
 * finished in time. Should a reader block on the pipe `pipe`, the watchdog opens
 * the pipe's other end, so that the test fails instead of hanging.
 */
bool FinishesWithin(int limitMs, const std::function<void()>& work, const QString& pipe) {
  // Guards `done`, which both threads use. `late` is read only after the join, so that read needs
  // no lock.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool late = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    // The predicate makes the wait right even when `work` ends before the watchdog starts waiting,
    // and ignores wake-ups without cause.
    if (finished.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return done; })) return;
    late = true;
    if (pipe.isEmpty()) return;
    // Without a reader, a non-blocking open for writing fails at once, so the watchdog cannot get
    // stuck itself. With a reader waiting in its open, the open succeeds, and the close right
    // after gives that reader an end of file.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  // The work stays on the calling thread, since Qt widgets may be used only from the GUI thread;
  // that is why the waiting is done by the other one.
  work();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_one();
  // The watchdog uses the local variables by reference, so it must have ended before they go out
  // of scope.
  watchdog.join();
  return !late;
}

struct HostileCase {
  const char* Name;
  std::function<QByteArray()> Body;  // the file's bytes; empty for a pipe
  bool Shown;                        // the contents topic is shown (cut short), or the file refused
  const char* Says;
};
// Lets a failure message show the name of the case instead of the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.Name; }

// A second in an optimised build, where these files take about 0.1 s; the sanitizer
// build runs the same code five to twenty times slower, so it gets five. Both bounds
// are far below what the files cost without their limits (12 s to minutes).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kHostileFileBoundMs = 5000;
#else
constexpr int kHostileFileBoundMs = 1000;
#endif

class HostileHelpFile : public HelpViewerTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileHelpFile, AnswersWithinASecond) {
  const HostileCase& c = GetParam();
  help_->ShowHelp(help::kShowContents);  // the viewer exists; only the file is new
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("vantrel.hlp"));
  // The body is built before the clock starts, so that only the help system's own time is
  // measured.
  const QByteArray body = c.Body();
  QString pipe;
  if (body.isEmpty()) {
    // Nobody writes to this pipe, so an ordinary open for reading would wait without end; the
    // viewer has to look at the kind of file first.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    pipe = path;
  } else {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(body), body.size());
  }
  help_->SetHelpFilePath(path);
  // The measured time covers the whole request: reading, parsing and laying out the page.
  EXPECT_TRUE(FinishesWithin(kHostileFileBoundMs, [&] { help_->ShowHelp(help::kShowContents); }, pipe))
      << "the viewer took longer than " << kHostileFileBoundMs << " ms";
  EXPECT_TRUE(Viewer().isVisible());
  EXPECT_EQ(Viewer().CurrentTopic(), c.Shown ? help::kContentsTopic : 0);
  EXPECT_TRUE(Shown().contains(QString::fromUtf8(c.Says))) << Shown().left(400).toStdString();
}

QByteArray Repeated(const char* piece, int times) { return QByteArray(piece).repeated(times); }

// The sizes differ in kind: 40,000 bold marks on one line, 300,000 short lines of 17 bytes
// (5,100,000 in all), and one line of 5,242,880 bytes. The first and last are cut within a line,
// the second by leaving out whole lines.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileHelpFile,
    ::testing::Values(
        HostileCase{"FortyThousandBoldMarks",
                    [] { return "@topic 1 Contents\n" + Repeated("**a", 40000) + "\n"; }, true,
                    "end early"},
        HostileCase{"ThreeHundredThousandBullets",
                    [] { return "@topic 1 Contents\n" + Repeated("- a bullet point\n", 300000); },
                    true, "lines are left out"},
        HostileCase{"FiveMegabyteLine",
                    [] { return "@topic 1 Contents\n" + Repeated("word ", 1024 * 1024) + "\n"; },
                    true, "end early"},
        HostileCase{"Pipe", [] { return QByteArray(); }, false, "not a regular file"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file of 800,000 keywords (under the size cap): the index is built once, when the
// search first opens, and the list holds a bounded window of it around the typed letters.
TEST_F(HelpViewerTest, EightHundredThousandKeywordsAreSearchedThroughABoundedList) {
  constexpr int kTopics = 1000, kPerTopic = 800;
  QByteArray text = "@topic 1 Contents\nThe contents.\n";
  for (int t = 0; t < kTopics; ++t) {
    // Number 1 is the contents, so the loop's topics run from 2 to 1001.
    text += "@topic " + QByteArray::number(t + 2) + " Topic " + QByteArray::number(t + 2) + "\n@keywords ";
    if (t < 2) text += "Shared; ";
    // The numbers run on across topics and are padded to six digits, which makes alphabetical and
    // numerical order the same. Topic t + 2 holds t * 800 to t * 800 + 799, so topic 3 starts at
    // w000800.
    for (int k = 0; k < kPerTopic; ++k)
      text += 'w' + QByteArray::number(t * kPerTopic + k).rightJustified(6, '0') + (k + 1 < kPerTopic ? "; " : "\n");
    text += "Text.\n";
  }
  ASSERT_LT(text.size(), kMaxHelpFileBytes);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("vantrel.hlp"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(text), text.size());
  file.close();
  help_->SetHelpFilePath(path);

  help_->ShowHelp(help::kShowContents);
  ASSERT_EQ(Viewer().CurrentTopic(), help::kContentsTopic) << Shown().left(300).toStdString();
  // 800,000 numbered keywords plus "Shared", which two topics list but the index counts once.
  EXPECT_EQ(HelpKeywordIndex(Viewer().File()).Size(), kTopics * kPerTopic + 1);

  help_->ShowHelp(help::kShowSearch);
  HelpSearchDialog* search = Viewer().SearchDialog();
  ASSERT_TRUE(search->isVisible());
  QListWidget* list = search->KeywordList();
  EXPECT_EQ(list->count(), kMaxListedKeywords) << "the list is bounded";
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Shared"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("w000000"));

  struct Typed {
    const char* Letters;
    const char* Keyword;
    QList<int> Topics;
  };
  // Each case expects the first keyword that begins with the letters. For w412300, 412300 / 800 is
  // 515 in whole numbers, and topic 515 + 2 = 517; for w799900 it is 999, which gives 1001.
  const Typed cases[] = {{"w4123", "w412300", {517}},   // far beyond the first window
                         {"W7999", "w799900", {1001}},  // the last topic, in capitals
                         {"w0000", "w000000", {2}},     // back to the start
                         {"sha", "Shared", {2, 3}}};    // two topics, in file order
  for (const Typed& c : cases) {
    search->KeywordField()->clear();
    QTest::keyClicks(search->KeywordField(), QString::fromLatin1(c.Letters));
    ASSERT_EQ(list->selectedItems().size(), 1) << c.Letters;
    EXPECT_EQ(list->selectedItems().front()->text(), QString::fromLatin1(c.Keyword)) << c.Letters;
    EXPECT_LE(list->count(), kMaxListedKeywords);
    // Each row keeps its topic number under Qt::UserRole, so the topics are compared by number and
    // not by title.
    QList<int> topics;
    for (int i = 0; i < search->TopicList()->count(); ++i)
      topics << search->TopicList()->item(i)->data(Qt::UserRole).toInt();
    EXPECT_EQ(topics, c.Topics) << c.Letters;
  }
  search->KeywordField()->clear();
  QTest::keyClicks(search->KeywordField(), QStringLiteral("w12345"));
  EXPECT_EQ(list->selectedItems().front()->text(), QStringLiteral("w123450"));
  QTest::mouseClick(search->DisplayButton(), Qt::LeftButton);
  // 123450 / 800 is 154 in whole numbers, so topic 156 is expected.
  EXPECT_EQ(Viewer().CurrentTopic(), 123450 / kPerTopic + 2);
  help_->ShowHelp(help::kShowSearch);
  QTest::keyClicks(search->KeywordField(), QStringLiteral("wx"));
  EXPECT_TRUE(list->selectedItems().isEmpty()) << "letters that begin no keyword choose nothing";
}

TEST_F(HelpViewerTest, DefaultLookupNamesBesideTheProgramFirstThenTheDataFolders) {
  // An empty path does not mean "no file": it brings back the default lookup in the places listed
  // below.
  help_->SetHelpFilePath(QString());
  const QStringList places = HelpSystem::HelpFileCandidates();
  ASSERT_EQ(places.size(), 3);
  EXPECT_EQ(places[0], QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel.hlp"));
  EXPECT_EQ(places[1], QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vantrel/vantrel.hlp")));
  EXPECT_EQ(places[2], QStringLiteral(VANTREL_DATA_DIR "/vantrel.hlp"));
  // Only that one of the three places is taken is checked, not which one.
  EXPECT_TRUE(places.contains(help_->HelpFilePath()));
}

TEST_F(HelpViewerTest, OpensBesideTheMainWindowAndKeepsItsPlace) {
  help_->ShowHelp(help::kShowContents);
  const QRect first = Viewer().frameGeometry();
  EXPECT_FALSE(first.intersects(anchor_.frameGeometry()));
  EXPECT_GE(first.left(), anchor_.frameGeometry().right());
  EXPECT_EQ(first.top(), anchor_.frameGeometry().top());

  // Stands for the user moving and resizing the viewer. The anchor is moved too while the viewer
  // is closed, and a different topic is asked for, yet the viewer has to come back exactly where
  // it was left.
  Viewer().setGeometry(300, 150, 380, 300);
  const QRect moved = Viewer().geometry();
  help_->ShowHelp(help::kCloseViewer);
  anchor_.move(100, 100);
  help_->ShowHelp(help::kShowHelpOnHelp);
  EXPECT_EQ(Viewer().geometry(), moved);
}

TEST_F(HelpViewerTest, OpensLeftOfAMainWindowAtTheScreensRightEdge) {
  const QRect screen = anchor_.screen()->availableGeometry();
  // Leaves about 10 pixels to the right of the anchor, too few for the viewer, so it has to go to
  // the left side and still fit on the screen as a whole.
  anchor_.move(screen.right() - anchor_.frameGeometry().width() - 10, 20);
  help_->ShowHelp(help::kShowContents);
  const QRect viewer = Viewer().frameGeometry();
  EXPECT_FALSE(viewer.intersects(anchor_.frameGeometry()));
  EXPECT_LE(viewer.right(), anchor_.frameGeometry().left());
  EXPECT_TRUE(screen.contains(viewer));
}

}  // namespace
}  // namespace vantrel
