/*
 * Turns the text of a help file into topics made of blocks and styled spans, and collects problems
 * with their line numbers instead of stopping at the first. LoadHelpFile checks, reads and decodes
 * the bytes, then ParseHelpText runs a Parser over the text. The Parser joins source lines into
 * one open block, reads that block's inline markup when it is flushed, and resolves links after
 * the last line, since a link may point forward. HelpKeywordIndex is built from a finished
 * HelpFile and stores topic indexes, so it fits only that file's unchanged topic list.
 */
#include "ui/app/help_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

namespace vantrel {

namespace {

// Where each source line begins inside a block's joined text, so that an inline
// problem can be reported on the line it is on.
struct LineMap {
  std::vector<std::pair<qsizetype, int>> Starts;  // (offset in text, file line)
  int LineAt(qsizetype offset) const {
    if (Starts.empty()) return 0;
    // The last line that starts at or before the offset.
    const auto after = std::upper_bound(
        Starts.begin(), Starts.end(), offset,
        [](qsizetype o, const std::pair<qsizetype, int>& start) { return o < start.first; });
    return after == Starts.begin() ? Starts.front().second : std::prev(after)->second;
  }
};

// The place of a link is kept as indexes, not as a pointer to its span, because the lists it lives
// in still grow while the rest of the file is read.
struct PendingLink {
  int Topic;  // index into Topics
  int Block;
  int Span;
  int Line;
};

// Holds the state of one pass over one file. The open block's state is reset by StartBlock and the
// topic's by TopicLine, but seen_ and pending_ are not cleared, so an instance serves a single
// Run.
class Parser {
 public:
  explicit Parser(HelpFile& file) : file_(file) {}

  void Run(QStringView text) {
    // A byte-order mark left in place would hide an @ or # at the very start of the first line.
    if (text.startsWith(QChar(0xFEFF))) text = text.mid(1);
    int lineNo = 0;
    qsizetype pos = 0;
    while (pos <= text.size()) {
      qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
      if (end < 0) end = text.size();
      QStringView line = text.mid(pos, end - pos);
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      ++lineNo;
      Line(line, lineNo);
      pos = end + 1;
    }
    // The last block may have no blank line after it. It has to be flushed before the links are
    // resolved, or its own links would not be in pending_ yet.
    FlushBlock();
    ResolveLinks();
    if (file_.Topics.isEmpty() && file_.Errors.isEmpty())
      Error(0, QStringLiteral("the file holds no topic (a topic starts with \"@topic <number> <title>\")"));
  }

 private:
  // Problems past the limit are counted without their text. Those found late, such as links
  // without a target, are therefore the first to lose their wording.
  void Error(int line, const QString& message) {
    if (file_.Errors.size() < kMaxHelpErrorsKept)
      file_.Errors.append({line, message});
    else
      ++file_.UnlistedErrors;
  }

  // A topic that has reached its size shows nothing more of its text.
  bool TopicFull() const {
    if (file_.Topics.isEmpty()) return false;
    return file_.Topics.last().Blocks.size() >= kMaxTopicBlocks || topicChars_ >= kMaxTopicChars;
  }

  void Line(QStringView line, int lineNo) {
    // This returns before the open block is flushed, so a paragraph continues across a comment
    // line. An indented # is ordinary text.
    if (line.startsWith(QLatin1Char('#'))) return;  // comment
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
      FlushBlock();
      return;
    }
    // Directives are handled before the size check below, so a full topic still ends at the next
    // @topic line. The flush comes first because the open block belongs to the topic before that
    // line.
    if (line.startsWith(QLatin1Char('@'))) {
      FlushBlock();
      Directive(line, lineNo);
      return;
    }
    if (file_.Topics.isEmpty()) {
      Error(lineNo, QStringLiteral("text before the first @topic line"));
      return;
    }
    if (TopicFull()) {
      ++file_.Topics.last().OmittedLines;
      return;
    }
    // An indented line continues the bullet above it.
    const bool indented = line.front().isSpace();
    // block_ keeps its type after a flush, so inBlock_ has to be asked as well. While an item is
    // open, an indented "- x" joins its text and does not start another bullet.
    const bool listItem = block_.Type == HelpBlock::Kind::Bullet || block_.Type == HelpBlock::Kind::Numbered;
    if (indented && inBlock_ && listItem) {
      Append(trimmed, lineNo);
      return;
    }
    if (const qsizetype digits = NumberedPrefix(trimmed); digits > 0) {
      FlushBlock();
      StartBlock(HelpBlock::Kind::Numbered, lineNo);
      // The digits and the full stop are dropped: "12. text" stores "text", and the number written
      // in the file is not kept.
      Append(trimmed.mid(digits + 1).trimmed(), lineNo);
      return;
    }
    if (trimmed.startsWith(QLatin1String("- ")) || trimmed == QLatin1String("-")) {
      FlushBlock();
      StartBlock(HelpBlock::Kind::Bullet, lineNo);
      Append(trimmed.mid(1).trimmed(), lineNo);
      return;
    }
    if (trimmed.startsWith(QLatin1Char('='))) {
      FlushBlock();
      StartBlock(HelpBlock::Kind::Heading, lineNo);
      Append(trimmed.mid(1).trimmed(), lineNo);
      // A heading is one line long; without this flush, state would stay open after it.
      FlushBlock();
      return;
    }
    // An unindented plain line after a list item ends the item and starts a paragraph; after a
    // paragraph line it joins that paragraph.
    if (!inBlock_ || block_.Type != HelpBlock::Kind::Paragraph) {
      FlushBlock();
      StartBlock(HelpBlock::Kind::Paragraph, lineNo);
    }
    Append(trimmed, lineNo);
  }

  void Directive(QStringView line, int lineNo) {
    qsizetype nameEnd = 1;
    while (nameEnd < line.size() && !line[nameEnd].isSpace()) ++nameEnd;
    const QStringView name = line.mid(1, nameEnd - 1);
    const QStringView rest = line.mid(nameEnd).trimmed();
    if (name == QLatin1String("topic")) {
      TopicLine(rest, lineNo);
    } else if (name == QLatin1String("keywords")) {
      KeywordsLine(rest, lineNo);
    } else {
      Error(lineNo, QStringLiteral("unknown directive \"@%1\" (known: @topic, @keywords; "
                                   "write \\@ to begin a paragraph with @)")
                        .arg(name));
    }
  }

  void TopicLine(QStringView rest, int lineNo) {
    qsizetype numberEnd = 0;
    while (numberEnd < rest.size() && !rest[numberEnd].isSpace()) ++numberEnd;
    const QStringView number = rest.left(numberEnd);
    const QString title = rest.mid(numberEnd).trimmed().toString();
    bool ok = false;
    const int context = ParseContext(number, &ok);
    // A bad topic line still opens a topic, so that its body is not reported line by line.
    HelpTopic topic;
    topic.Line = lineNo;
    topic.Title = title;
    if (!ok) {
      Error(lineNo, QStringLiteral("\"@topic\" needs a context number from 1 to 2147483647, "
                                   "then a title; found \"%1\"")
                        .arg(number));
    } else if (title.isEmpty()) {
      Error(lineNo, QStringLiteral("topic %1 has no title").arg(context));
    }
    if (ok) {
      // A repeated number is reported, yet the later topic keeps it. Find and ResolveLinks both
      // take the first topic with a number, so links lead to the earlier one.
      if (const auto it = seen_.constFind(context); it != seen_.constEnd()) {
        Error(lineNo, QStringLiteral("topic number %1 is used already on line %2").arg(context).arg(*it));
      } else {
        seen_.insert(context, lineNo);
      }
      topic.Context = context;
    }
    file_.Topics.append(topic);
    topicChars_ = 0;
    topicKeywords_.clear();
  }

  // Several @keywords lines of one topic add up. Repeats that differ only in case are dropped and
  // the first spelling stays: "Tips; tips;" adds "Tips" alone. A line of repeats is no error,
  // because any is set before that test.
  void KeywordsLine(QStringView rest, int lineNo) {
    if (file_.Topics.isEmpty()) {
      Error(lineNo, QStringLiteral("\"@keywords\" before the first @topic line"));
      return;
    }
    HelpTopic& topic = file_.Topics.last();
    bool any = false;
    for (const QStringView part : rest.split(QLatin1Char(';'))) {
      const QString keyword = part.trimmed().toString();
      if (keyword.isEmpty()) continue;
      any = true;
      if (!topicKeywords_.contains(keyword.toCaseFolded())) {
        topicKeywords_.insert(keyword.toCaseFolded());
        topic.Keywords.append(keyword);
      }
    }
    if (!any) Error(lineNo, QStringLiteral("\"@keywords\" lists no keyword (separate them with ;)"));
  }

  // "12. text" gives 2, the count of digits before the full stop; anything else 0.
  static qsizetype NumberedPrefix(QStringView line) {
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= QLatin1Char('0') && line[digits] <= QLatin1Char('9')) ++digits;
    // The last condition guards the two reads below, so "12." with nothing after it is plain text.
    // Four digits are too many: "2024. Text" stays a paragraph.
    if (digits == 0 || digits > 3 || digits + 1 >= line.size()) return 0;
    if (line[digits] != QLatin1Char('.') || !line[digits + 1].isSpace()) return 0;
    return digits;
  }

  static int ParseContext(QStringView number, bool* ok) {
    *ok = false;
    // Ten digits at most always fit a qlonglong, so the conversion cannot overflow before the
    // range is checked. The digit test also refuses a sign.
    if (number.isEmpty() || number.size() > 10) return 0;
    for (const QChar c : number)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    const qlonglong value = number.toLongLong();
    if (value < 1 || value > 2147483647LL) return 0;
    *ok = true;
    return static_cast<int>(value);
  }

  // Discards whatever block is open, so callers flush first.
  void StartBlock(HelpBlock::Kind kind, int lineNo) {
    inBlock_ = true;
    block_ = HelpBlock{};
    block_.Type = kind;
    block_.Line = lineNo;
    blockText_.clear();
    map_.Starts.clear();
    blockCut_ = false;
  }

  void Append(QStringView text, int lineNo) {
    // Past its length a block keeps its beginning only.
    if (blockCut_) return;
    if (!blockText_.isEmpty()) blockText_ += QLatin1Char(' ');
    // The offset is taken after the joining space, which therefore counts as part of the line
    // before.
    map_.Starts.emplace_back(blockText_.size(), lineNo);
    const qsizetype room = kMaxBlockChars - blockText_.size();
    if (text.size() > room) {
      // A block that is exactly full grows by the joining space, which leaves a room of -1; the
      // max turns that into 0.
      text = text.left(std::max<qsizetype>(room, 0));
      blockCut_ = true;
    }
    blockText_ += text;
  }

  // Does nothing without an open block, so callers need not check first. A block that yields no
  // span, such as a lone "-", is dropped.
  void FlushBlock() {
    if (!inBlock_) return;
    inBlock_ = false;
    if (file_.Topics.isEmpty()) return;
    ParseInline();
    if (block_.Spans.isEmpty()) return;
    HelpTopic& topic = file_.Topics.last();
    // This has to follow ParseInline, which may itself cut the block when it has too many spans.
    if (blockCut_) ++topic.ShortenedBlocks;
    // Markup is not counted, and a link without its own text counts as zero because its title is
    // filled in later.
    for (const HelpSpan& span : block_.Spans) topicChars_ += span.Text.size();
    topic.Blocks.append(block_);
    // Links are checked once every topic is known.
    const int topicIndex = static_cast<int>(file_.Topics.size()) - 1;
    const int blockIndex = static_cast<int>(file_.Topics.last().Blocks.size()) - 1;
    for (const auto& [span, line] : blockLinks_) pending_.push_back({topicIndex, blockIndex, span, line});
    blockLinks_.clear();
  }

  // Splits the joined text into spans. "a **b** [[120|c]]" becomes "a ", a bold "b", " " and the
  // link "c" to topic 120.
  void ParseInline() {
    blockLinks_.clear();
    QString current;
    bool bold = false;
    qsizetype boldOpenedAt = 0;
    auto flush = [&] {
      if (current.isEmpty()) return;
      // Text joins the span before it when the boldness is the same and that span is no link, so
      // "a****b" stays one span.
      if (!block_.Spans.isEmpty() && block_.Spans.last().Bold == bold && block_.Spans.last().LinkTarget == 0)
        block_.Spans.last().Text += current;
      else
        block_.Spans.append({current, bold, 0});
      current.clear();
    };
    const QString& t = blockText_;
    for (qsizetype i = 0; i < t.size(); ++i) {
      // Markup past the limit is not read: the block ends there, shortened.
      if (block_.Spans.size() >= kMaxBlockSpans) {
        blockCut_ = true;
        current.clear();
        bold = false;
        break;
      }
      const QChar c = t[i];
      // A backslash makes the next character plain text, which is how \@, \* and \[ lose their
      // meaning. One at the very end of the block is kept as it is.
      if (c == QLatin1Char('\\') && i + 1 < t.size()) {
        current += t[++i];
      } else if (c == QLatin1Char('*') && i + 1 < t.size() && t[i + 1] == QLatin1Char('*')) {
        flush();
        bold = !bold;
        // This is also set by a closing "**", but it is read only when bold is still on at the
        // end, and then the last "**" was an opening one.
        boldOpenedAt = i;
        ++i;
      } else if (c == QLatin1Char('[') && i + 1 < t.size() && t[i + 1] == QLatin1Char('[')) {
        // The link's inside is taken as written: neither backslashes nor "**" are read between the
        // brackets.
        const qsizetype close = t.indexOf(QLatin1String("]]"), i + 2);
        if (close < 0) {
          // A block cut short may have lost the link's end; that is no fault of the file.
          if (!blockCut_) Error(map_.LineAt(i), QStringLiteral("link \"[[\" is not closed with \"]]\""));
          current += t.mid(i);
          break;
        }
        flush();
        Link(QStringView(t).mid(i + 2, close - i - 2), map_.LineAt(i), bold);
        // Stands on the second closing bracket; the loop's own step moves past it.
        i = close + 1;
      } else {
        current += c;
      }
    }
    flush();
    if (bold && !blockCut_) Error(map_.LineAt(boldOpenedAt), QStringLiteral("\"**\" (bold) is not closed in this block"));
  }

  // "[[120]]" leaves the text empty, for ResolveLinks to fill with the topic's title. A faulty
  // link is reported and adds no span, so nothing of it is shown.
  void Link(QStringView inner, int lineNo, bool bold) {
    const qsizetype bar = inner.indexOf(QLatin1Char('|'));
    const QStringView target = (bar < 0 ? inner : inner.left(bar)).trimmed();
    const QString text = bar < 0 ? QString() : inner.mid(bar + 1).trimmed().toString();
    bool ok = false;
    const int context = ParseContext(target, &ok);
    if (!ok) {
      Error(lineNo, QStringLiteral("link target \"%1\" is not a topic number (write [[120|text]])").arg(target));
      return;
    }
    if (bar >= 0 && text.isEmpty()) {
      Error(lineNo, QStringLiteral("link to topic %1 has an empty text").arg(context));
      return;
    }
    block_.Spans.append({text, bold, context});
    blockLinks_.emplace_back(static_cast<int>(block_.Spans.size()) - 1, lineNo);
  }

  void ResolveLinks() {
    // The pointers into Topics hold because no topic is added from here on.
    QHash<int, const HelpTopic*> byContext;
    for (const HelpTopic& t : file_.Topics)
      if (t.Context != 0 && !byContext.contains(t.Context)) byContext.insert(t.Context, &t);
    for (const PendingLink& p : pending_) {
      HelpSpan& span = file_.Topics[p.Topic].Blocks[p.Block].Spans[p.Span];
      const HelpTopic* target = byContext.value(span.LinkTarget, nullptr);
      // A link without a target keeps its span and number, so whoever follows it must expect Find
      // to return null.
      if (target == nullptr) {
        Error(p.Line, QStringLiteral("link to topic %1, which the file does not hold").arg(span.LinkTarget));
        continue;
      }
      if (span.Text.isEmpty()) span.Text = target->Title;
    }
    // Link problems were added last although their lines may come early. The stable sort keeps
    // problems of the same line in the order they were found.
    std::stable_sort(file_.Errors.begin(), file_.Errors.end(),
                     [](const HelpError& a, const HelpError& b) { return a.Line < b.Line; });
  }

  HelpFile& file_;
  QHash<int, int> seen_;  // context number -> line
  bool inBlock_ = false;
  HelpBlock block_;
  QString blockText_;
  LineMap map_;
  std::vector<std::pair<int, int>> blockLinks_;  // (span index, line)
  std::vector<PendingLink> pending_;
  qsizetype topicChars_ = 0;      // text shown so far in the current topic
  QSet<QString> topicKeywords_;   // the current topic's keywords, case-folded
  bool blockCut_ = false;         // the current block was cut short
};

}  // namespace

QString HelpError::ToString() const {
  return Line > 0 ? QStringLiteral("line %1: %2").arg(Line).arg(Message) : Message;
}

// Zero matches nothing, even a topic whose number was refused. The pointer leads into Topics and
// lasts only while that list is unchanged.
const HelpTopic* HelpFile::Find(int context) const {
  for (const HelpTopic& t : Topics)
    if (t.Context == context && context != 0) return &t;
  return nullptr;
}

const HelpTopic* HelpFile::Contents() const { return Topics.isEmpty() ? nullptr : &Topics.front(); }

// Gives one spelling for keywords that differ only in case, the first in file order.
QStringList HelpFile::Keywords() const {
  QStringList all;
  QSet<QString> seen;
  for (const HelpTopic& t : Topics)
    for (const QString& k : t.Keywords) {
      const QString folded = k.toCaseFolded();
      if (seen.contains(folded)) continue;
      seen.insert(folded);
      all.append(k);
    }
  std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return all;
}

QList<const HelpTopic*> HelpFile::TopicsWithKeyword(const QString& keyword) const {
  QList<const HelpTopic*> found;
  for (const HelpTopic& t : Topics)
    if (t.Keywords.contains(keyword, Qt::CaseInsensitive)) found.append(&t);
  return found;
}

HelpKeywordIndex::HelpKeywordIndex(const HelpFile& file) {
  struct Use {
    int Topic;
    int Keyword;
  };
  std::vector<Use> uses;
  std::vector<QString> folded;
  for (int t = 0; t < static_cast<int>(file.Topics.size()); ++t)
    for (int k = 0; k < static_cast<int>(file.Topics[t].Keywords.size()); ++k) {
      uses.push_back({t, k});
      folded.push_back(file.Topics[t].Keywords[k].toCaseFolded());
    }
  // Positions are sorted rather than the keywords, so that uses and folded keep matching each
  // other by index.
  std::vector<std::size_t> order(uses.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // By keyword, then by topic: each keyword's uses come together and in file order.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = folded[a].compare(folded[b]);
    return c != 0 ? c < 0 : uses[a].Topic < uses[b].Topic;
  });
  topics_.reserve(order.size());
  for (std::size_t i : order) {
    // A changed keyword opens a new entry, which owns a run of topics_. With "Color" in topics 0
    // and 2 and "Line" in topic 1, topics_ is 0, 2, 1; "color" starts at 0 with two topics and
    // "line" at 2 with one. Moving folded[i] away is fine because the sort is over and no position
    // comes twice.
    if (entries_.empty() || entries_.back().Folded != folded[i]) {
      const Use& u = uses[i];
      entries_.push_back({std::move(folded[i]), file.Topics[u.Topic].Keywords[u.Keyword],
                          static_cast<qsizetype>(topics_.size()), 0});
    }
    topics_.push_back(uses[i].Topic);
    ++entries_.back().TopicCount;
  }
}

// In sorted order a prefix stands directly before the words that begin with it, so the first entry
// not below it is the only candidate. An empty prefix gives entry 0, or -1 when there are no
// entries.
qsizetype HelpKeywordIndex::FirstStartingWith(const QString& prefix) const {
  const QString wanted = prefix.toCaseFolded();
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                                   [](const Entry& e, const QString& w) { return e.Folded < w; });
  if (at == entries_.end() || !at->Folded.startsWith(wanted)) return -1;
  return static_cast<qsizetype>(at - entries_.begin());
}

// The index is not checked, so a -1 from FirstStartingWith must not be passed on. The topics come
// in file order.
QList<int> HelpKeywordIndex::TopicsOf(qsizetype i) const {
  const Entry& e = entries_[static_cast<std::size_t>(i)];
  return QList<int>(topics_.begin() + e.FirstTopic, topics_.begin() + e.FirstTopic + e.TopicCount);
}

HelpFile ParseHelpText(QStringView text, const QString& path) {
  HelpFile file;
  file.Path = path;
  Parser(file).Run(text);
  return file;
}

HelpFile LoadHelpFile(const QString& path) {
  HelpFile failed;
  failed.Path = path;
  const auto fail = [&failed](const QString& message) {
    failed.Errors.append({0, message});
    return failed;
  };
  const QFileInfo info(path);
  if (!info.exists()) return fail(QStringLiteral("the help file does not exist"));
  if (info.isDir()) return fail(QStringLiteral("this is a folder, not a help file"));
  // Without waiting: opening a pipe for reading would wait for a writer.
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return fail(QStringLiteral("the help file cannot be read: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
  QFile f;
  // Once this succeeds, f closes the descriptor on every return below; when it fails, the
  // descriptor has to be closed by hand.
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(QStringLiteral("the help file cannot be read: %1").arg(f.errorString()));
  }
  struct stat status {};
  // The open descriptor is asked, not the path, so the answer is about the very file that gets
  // read even if the path is replaced meanwhile.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    return fail(QStringLiteral("this is not a regular file (it may be a pipe or a device), "
                               "so it is not read as a help file"));
  if (status.st_size > kMaxHelpFileBytes)
    return fail(QStringLiteral("the file is too large to be a help file"));
  // The file may have grown since: read one byte more than allowed to see it.
  const QByteArray bytes = f.read(kMaxHelpFileBytes + 1);
  if (bytes.size() > kMaxHelpFileBytes)
    return fail(QStringLiteral("the file is too large to be a help file"));

  QString text;
  QList<HelpError> encodingErrors;
  qsizetype unlistedEncodingErrors = 0;
  // Stateless makes a character cut off at the end of the data count as an error instead of being
  // held back for a next call.
  QStringDecoder whole(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  text = whole(bytes);
  if (whole.hasError()) {
    // Decode again line by line so that each bad byte is reported on its line.
    text.clear();
    text.reserve(bytes.size());
    int lineNo = 0;
    for (qsizetype pos = 0; pos <= bytes.size();) {
      // Splitting the raw bytes is sound because in UTF-8 a newline byte is never part of a longer
      // character.
      qsizetype end = bytes.indexOf('\n', pos);
      if (end < 0) end = bytes.size();
      ++lineNo;
      QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
      text += decoder(QByteArrayView(bytes).sliced(pos, end - pos));
      if (decoder.hasError()) {
        if (encodingErrors.size() < kMaxHelpErrorsKept)
          encodingErrors.append({lineNo, QStringLiteral("the line is not valid UTF-8 text")});
        else
          ++unlistedEncodingErrors;
      }
      // Newlines go back exactly where they were, so the parser counts the same line numbers as
      // this loop.
      if (end < bytes.size()) text += QLatin1Char('\n');
      pos = end + 1;
    }
  }
  HelpFile file = ParseHelpText(text, path);
  if (!encodingErrors.isEmpty()) {
    file.Errors += encodingErrors;
    // The two lists are each within the limit but may exceed it together, so they are sorted by
    // line before the surplus is cut off and added to the count.
    std::stable_sort(file.Errors.begin(), file.Errors.end(),
                     [](const HelpError& a, const HelpError& b) { return a.Line < b.Line; });
    // Only the first problems by line are kept word for word.
    if (file.Errors.size() > kMaxHelpErrorsKept) {
      file.UnlistedErrors += file.Errors.size() - kMaxHelpErrorsKept;
      file.Errors.resize(kMaxHelpErrorsKept);
    }
  }
  file.UnlistedErrors += unlistedEncodingErrors;
  return file;
}

}  // namespace vantrel
