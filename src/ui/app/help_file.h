#pragma once
// The help file: plain UTF-8 text, topics introduced by "@topic <number> <title>".
// The format it accepts is described in docs/help_format.md.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace vantrel {

/** One run of text inside a block: plain, bold, or a link to another topic. */
struct HelpSpan {
  QString Text;
  bool Bold = false;
  int LinkTarget = 0;  // context number of the linked topic; 0 for no link
};

/** One block of a topic's body. */
struct HelpBlock {
  enum class Kind { Paragraph, Bullet, Numbered, Heading };
  Kind Type = Kind::Paragraph;
  QList<HelpSpan> Spans;
  int Line = 0;  // the file line the block starts on
};

struct HelpTopic {
  int Context = 0;
  QString Title;
  QStringList Keywords;
  QList<HelpBlock> Blocks;
  int Line = 0;  // the line of its @topic
  /** Blocks cut short because they were too long or held too much markup. */
  int ShortenedBlocks = 0;
  /** Text lines left out at the end because the topic was too long. */
  int OmittedLines = 0;
};

/** The most a topic shows: longer topics are cut, and the viewer says so. */
inline constexpr qsizetype kMaxTopicBlocks = 1000;
inline constexpr qsizetype kMaxTopicChars = 200000;
inline constexpr qsizetype kMaxBlockChars = 20000;
inline constexpr qsizetype kMaxBlockSpans = 400;
/** The most problems a file keeps word for word; the rest are only counted. */
inline constexpr qsizetype kMaxHelpErrorsKept = 1000;
/** A help file is at most this large. */
inline constexpr qint64 kMaxHelpFileBytes = 8 * 1024 * 1024;

/** A problem found while reading; Line is 0 when it concerns the whole file. */
struct HelpError {
  int Line = 0;
  QString Message;
  /** "line 12: ..." or the bare message for file-level problems. */
  QString ToString() const;
};

/** A parsed help file. It is usable only when Errors is empty. */
struct HelpFile {
  QString Path;
  QList<HelpTopic> Topics;
  QList<HelpError> Errors;
  /** Problems found beyond those kept in Errors. */
  qsizetype UnlistedErrors = 0;

  bool Ok() const { return Errors.isEmpty() && !Topics.isEmpty(); }
  /** The topic with this context number, or nullptr. */
  const HelpTopic* Find(int context) const;
  /** The contents topic: the first topic of the file, or nullptr. */
  const HelpTopic* Contents() const;
  /** Every keyword once, sorted without regard to case. */
  QStringList Keywords() const;
  /** The topics that carry this keyword (compared without regard to case), in file order. */
  QList<const HelpTopic*> TopicsWithKeyword(const QString& keyword) const;
};

/**
 * The keywords of a help file in search order (without regard to case), each once with
 * the topics that carry it. Built once per file when the search first needs it, so that
 * a file of hundreds of thousands of keywords costs one sort, not one per search.
 */
class HelpKeywordIndex {
 public:
  explicit HelpKeywordIndex(const HelpFile& file);

  qsizetype Size() const { return static_cast<qsizetype>(entries_.size()); }
  /** The keyword as the file first writes it. */
  const QString& Keyword(qsizetype i) const { return entries_[static_cast<std::size_t>(i)].Shown; }
  /** The first keyword that begins with `prefix` (without regard to case); -1 when none does. */
  qsizetype FirstStartingWith(const QString& prefix) const;
  /** The topics (indexes into the file's Topics) that carry keyword `i`, in file order. */
  QList<int> TopicsOf(qsizetype i) const;

 private:
  struct Entry {
    QString Folded;
    QString Shown;
    qsizetype FirstTopic = 0;  // into topics_
    qsizetype TopicCount = 0;
  };
  std::vector<Entry> entries_;
  std::vector<int> topics_;
};

/** Parses help text; path is only recorded. Every malformed line is reported. */
HelpFile ParseHelpText(QStringView text, const QString& path = {});

/**
 * Reads and parses a help file; a missing, unreadable or oversized file, or anything
 * but a regular file (a folder, a pipe, a device), gives one file-level error. The
 * file is opened without waiting, so that a pipe cannot hold the program.
 */
HelpFile LoadHelpFile(const QString& path);

}  // namespace vantrel
