/*
 * Turns the topics of a parsed help file into HTML pages and shows them in a browser window, with
 * a keyword search dialog beside it. A request code enters through HelpSystem::ShowHelp, which
 * creates the viewer when first needed, reloads the file if it changed, and passes the request on.
 * The viewer brings its window up and checks that the file is usable before Display looks the
 * topic up, records it in the history and renders it. The search dialog points into the viewer's
 * own file, so it has to forget that file whenever the viewer gets a new one. Problems with the
 * file or a topic number end in a message page, not in an error to the caller.
 */
#include "ui/app/help_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/app/data_places.h"
#include "ui/app/help_topics.h"

namespace vantrel {

namespace {

constexpr int kMaxErrorsShown = 10;
// Widths and heights here are for the window's content; PlaceBesideAnchor accounts for the frame
// separately.
constexpr int kViewerWidth = 460;
// Narrower than this, topics no longer read well; the viewer then overlaps the main window.
constexpr int kViewerReadableWidth = 320;
constexpr int kViewerMinHeight = 420;
constexpr int kGapToAnchor = 4;

const QString kTopicScheme = QStringLiteral("topic");
// Link of the "Topic not found" page. OnAnchorClicked compares the whole address with it before it
// looks at topic links.
const QString kContentsLink = QStringLiteral("command:contents");

// The text is escaped before any tag is put around it, so that characters such as < in a help text
// show as written. A bold link comes out as the link inside the bold tag.
QString SpansToHtml(const QList<HelpSpan>& spans) {
  QString html;
  for (const HelpSpan& s : spans) {
    QString piece = s.Text.toHtmlEscaped();
    // The text goes in last: a "%1" written in a help topic would otherwise be replaced by a later
    // arg(). A link to topic 110 becomes "topic:110", the form OnAnchorClicked takes apart.
    if (s.LinkTarget != 0)
      piece = QStringLiteral("<a href=\"%1:%2\">%3</a>").arg(kTopicScheme).arg(s.LinkTarget).arg(piece);
    if (s.Bold) piece = QStringLiteral("<b>%1</b>").arg(piece);
    html += piece;
  }
  return html;
}

// Blocks carry no list nesting, so list tags are derived from the change of kind between
// neighbours. Two bullets, a numbered block and a paragraph give one ul with two items, an ol with
// one item, then the paragraph outside both.
QString TopicToHtml(const HelpTopic& topic) {
  QString html = QStringLiteral("<h2>%1</h2>\n").arg(topic.Title.toHtmlEscaped());
  // The list tag open now: "ul", "ol" or none.
  QString list;
  for (const HelpBlock& b : topic.Blocks) {
    const QString wanted = b.Type == HelpBlock::Kind::Bullet     ? QStringLiteral("ul")
                           : b.Type == HelpBlock::Kind::Numbered ? QStringLiteral("ol")
                                                                 : QString();
    // The old list is closed before the new one opens. A paragraph or heading wants no list, so it
    // also ends one, and numbering after it starts again at 1.
    if (wanted != list) {
      if (!list.isEmpty()) html += QStringLiteral("</%1>\n").arg(list);
      if (!wanted.isEmpty()) html += QStringLiteral("<%1>\n").arg(wanted);
      list = wanted;
    }
    const QString body = SpansToHtml(b.Spans);
    switch (b.Type) {
      case HelpBlock::Kind::Paragraph: html += QStringLiteral("<p>%1</p>\n").arg(body); break;
      case HelpBlock::Kind::Bullet:
      case HelpBlock::Kind::Numbered: html += QStringLiteral("<li>%1</li>\n").arg(body); break;
      case HelpBlock::Kind::Heading: html += QStringLiteral("<h3>%1</h3>\n").arg(body); break;
    }
  }
  // A topic that ends with a list item has no following block to close the list.
  if (!list.isEmpty()) html += QStringLiteral("</%1>\n").arg(list);
  // A topic too long to show whole says what is missing.
  const auto tr = [](const char* text) { return QCoreApplication::translate("HelpViewer", text); };
  QStringList notes;
  if (topic.ShortenedBlocks > 0)
    notes << tr("%1 of the paragraphs above are too long to show in full and end early.")
                 .arg(topic.ShortenedBlocks);
  if (topic.OmittedLines > 0)
    notes << tr("This topic is too long to show in full: its last %1 lines are left out.")
                 .arg(topic.OmittedLines);
  if (!notes.isEmpty()) {
    notes << tr("The help file may be damaged; the one that came with Vantrel has no such topic.");
    html += QStringLiteral("<hr><p><i>%1</i></p>\n").arg(notes.join(QLatin1Char(' ')).toHtmlEscaped());
  }
  return html;
}

}  // namespace

// ---------------------------------------------------------------------------------

HelpSearchDialog::HelpSearchDialog(QWidget* parent)
    : QDialog(parent),
      field_(new QLineEdit(this)),
      keywords_(new QListWidget(this)),
      topics_(new QListWidget(this)),
      display_(new QPushButton(tr("&Display"), this)) {
  setWindowTitle(tr("Search"));
  auto* layout = new QVBoxLayout(this);
  auto* fieldLabel = new QLabel(tr("&Type the first letters of the word you are looking for:"), this);
  fieldLabel->setBuddy(field_);
  layout->addWidget(fieldLabel);
  layout->addWidget(field_);
  auto* listLabel = new QLabel(tr("Or click a &keyword:"), this);
  listLabel->setBuddy(keywords_);
  layout->addWidget(listLabel);
  layout->addWidget(keywords_, 2);
  auto* topicLabel = new QLabel(tr("&Topics with this keyword:"), this);
  topicLabel->setBuddy(topics_);
  layout->addWidget(topicLabel);
  layout->addWidget(topics_, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(display_, QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  // Enter in the field thus presses Display, which is disabled while no topic is listed.
  display_->setDefault(true);
  keywords_->setSelectionMode(QAbstractItemView::SingleSelection);
  topics_->setSelectionMode(QAbstractItemView::SingleSelection);
  resize(360, 420);

  // textEdited fires only for the user's typing, not for setText() or clear(), so Reset and
  // OnKeywordChanged can change the field without starting another search.
  connect(field_, &QLineEdit::textEdited, this, &HelpSearchDialog::OnTextEdited);
  connect(keywords_, &QListWidget::itemSelectionChanged, this, &HelpSearchDialog::OnKeywordChanged);
  connect(keywords_, &QListWidget::itemActivated, this, &HelpSearchDialog::OnKeywordActivated);
  connect(topics_, &QListWidget::itemActivated, this, &HelpSearchDialog::ChooseSelectedTopic);
  // Display is connected directly and the box's accepted signal is left alone: the dialog closes
  // only once ChooseSelectedTopic has found a selected topic.
  connect(display_, &QPushButton::clicked, this, &HelpSearchDialog::ChooseSelectedTopic);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Prepares the dialog for a new search; the index is built here only if there is none for this
// file. The comparison is by address, and the viewer passes the same member each time, so it
// cannot notice new contents. Forget has to be called when the contents are replaced, or the old
// keywords would be listed. The file must outlive its use here, as only its address is kept.
void HelpSearchDialog::Reset(const HelpFile& file) {
  if (file_ != &file || !index_) index_ = std::make_unique<HelpKeywordIndex>(file);
  file_ = &file;
  field_->clear();
  ListKeywordsFrom(0);
  keywords_->clearSelection();
  keywords_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  keywords_->scrollToTop();
  // ListKeywordsFrom blocks the list's signals, so OnKeywordChanged does not empty the topics of
  // the last search; that is done here.
  topics_->clear();
  display_->setEnabled(false);
  field_->setFocus();
}

// Drops everything derived from the file. Until the next Reset, the handlers find no index and
// list nothing.
void HelpSearchDialog::Forget() {
  file_ = nullptr;
  index_.reset();
  const QSignalBlocker block(keywords_);
  keywords_->clear();
  listedFrom_ = 0;
  topics_->clear();
  display_->setEnabled(false);
}

// Fills the list with a window of at most kMaxListedKeywords keywords, so that a huge file does
// not create an item for each one. Row r stands for keyword listedFrom_ + r; code that turns a row
// into a keyword or back must include that offset.
void HelpSearchDialog::ListKeywordsFrom(qsizetype first) {
  const QSignalBlocker block(keywords_);
  keywords_->clear();
  listedFrom_ = first;
  QStringList shown;
  const qsizetype end = index_ ? std::min(index_->Size(), first + kMaxListedKeywords) : 0;
  for (qsizetype i = first; i < end; ++i) shown << index_->Keyword(i);
  keywords_->addItems(shown);
}

void HelpSearchDialog::OnTextEdited(const QString& text) {
  const QString wanted = text.trimmed();
  // Selecting a row below runs OnKeywordChanged at once. The flag stops it from writing the whole
  // keyword over the letters typed so far, and is restored on each way out.
  const QScopedValueRollback typing(typing_, true);
  const qsizetype found = wanted.isEmpty() || !index_ ? -1 : index_->FirstStartingWith(wanted);
  // A new window starts a quarter of its length before the match, but no later than the last full
  // window. With a window of 400 and 5000 keywords, match 1000 starts it at 900, and match 4990 at
  // 4600 instead of 4890. With fewer keywords than a window the start is 0.
  if (found >= 0) {
    // The list moves only when the keyword lies outside it, and then keeps a few before it in view.
    if (found < listedFrom_ || found >= listedFrom_ + keywords_->count())
      ListKeywordsFrom(std::clamp<qsizetype>(found - kMaxListedKeywords / 4, 0,
                                             std::max<qsizetype>(0, index_->Size() - kMaxListedKeywords)));
    const int row = static_cast<int>(found - listedFrom_);
    keywords_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    keywords_->scrollToItem(keywords_->item(row), QAbstractItemView::PositionAtTop);
    return;
  }
  // Losing the selection runs OnKeywordChanged, which empties the topics and disables Display. The
  // current row is separate from the selection and has to be reset as well.
  keywords_->clearSelection();
  keywords_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void HelpSearchDialog::OnKeywordChanged() {
  topics_->clear();
  const QList<QListWidgetItem*> selected = keywords_->selectedItems();
  if (selected.isEmpty() || file_ == nullptr || !index_) {
    display_->setEnabled(false);
    return;
  }
  // A keyword picked from the list is written into the field; typing keeps what was typed.
  if (!typing_) field_->setText(selected.front()->text());
  for (int t : index_->TopicsOf(listedFrom_ + keywords_->row(selected.front()))) {
    const HelpTopic& topic = file_->Topics[t];
    auto* item = new QListWidgetItem(topic.Title, topics_);
    // The context number travels with the item, so that ChooseSelectedTopic needs neither the file
    // nor the index.
    item->setData(Qt::UserRole, topic.Context);
  }
  topics_->setCurrentRow(0);
  display_->setEnabled(topics_->count() > 0);
}

// With a single topic there is nothing to choose, so it opens at once; otherwise the focus moves
// to the topics for a second choice.
void HelpSearchDialog::OnKeywordActivated() {
  if (topics_->count() == 1) {
    ChooseSelectedTopic();
  } else {
    topics_->setFocus();
  }
}

void HelpSearchDialog::ChooseSelectedTopic() {
  const QListWidgetItem* item = topics_->currentItem();
  if (item == nullptr) return;
  const int context = item->data(Qt::UserRole).toInt();
  // The dialog closes before the signal goes out, so the viewer displays the topic with the dialog
  // already gone.
  accept();
  emit TopicChosen(context);
}

// ---------------------------------------------------------------------------------

HelpViewer::HelpViewer(QWidget* parent)
    : QMainWindow(parent), browser_(new QTextBrowser(this)), search_(new HelpSearchDialog(this)) {
  setWindowTitle(tr("Vantrel Help"));
  setObjectName(QStringLiteral("HelpViewer"));
  // The browser must not load links itself: "topic:" addresses are no documents it could open. It
  // still reports clicks through anchorClicked.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  setCentralWidget(browser_);

  auto* bar = addToolBar(tr("Help"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* contents = bar->addAction(tr("&Contents"), this, &HelpViewer::ShowContents);
  QAction* search = bar->addAction(tr("&Search..."), this, &HelpViewer::ShowSearch);
  search->setShortcut(QKeySequence::Find);
  back_ = bar->addAction(tr("&Back"), this, &HelpViewer::GoBack);
  back_->setShortcut(QKeySequence::Back);
  forward_ = bar->addAction(tr("&Forward"), this, &HelpViewer::GoForward);
  forward_->setShortcut(QKeySequence::Forward);
  QAction* onHelp = bar->addAction(tr("&Help on Help"), this, [this] { ShowTopic(help::kHelpOnHelpTopic); });
  onHelp->setShortcut(QKeySequence::HelpContents);
  QAction* close = bar->addAction(tr("C&lose"), this, &HelpViewer::CloseViewer);
  close->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
  contents->setObjectName(QStringLiteral("contentsAction"));
  search->setObjectName(QStringLiteral("searchAction"));
  back_->setObjectName(QStringLiteral("backAction"));
  forward_->setObjectName(QStringLiteral("forwardAction"));
  onHelp->setObjectName(QStringLiteral("helpOnHelpAction"));
  close->setObjectName(QStringLiteral("closeAction"));

  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::OnAnchorClicked);
  connect(search_, &HelpSearchDialog::TopicChosen, this, [this](int context) { Display(context, true); });
  UpdateActions();
}

HelpViewer::~HelpViewer() = default;

// Topic numbers in the history belong to the old file, so the history goes with it. The page on
// screen stays until the next Show call replaces it; whatToDo is shown only if CheckFile finds the
// file unusable.
void HelpViewer::SetHelpFile(HelpFile file, const QString& whatToDo) {
  file_ = std::move(file);
  whatToDo_ = whatToDo;
  history_.clear();
  historyIndex_ = -1;
  current_ = 0;
  search_->hide();
  // Indexed when the search first opens, so that F1 on a large file does not wait for it.
  search_->Forget();
  UpdateActions();
}

void HelpViewer::ShowContents() {
  Present();
  // A file that passes has at least one topic, so Contents() is not null below. The window is
  // presented first because a failed check leaves its explanation there.
  if (!CheckFile()) return;
  Display(file_.Contents()->Context, true);
}

void HelpViewer::ShowSearch() {
  Present();
  if (!CheckFile()) return;
  // Without a topic on screen, the contents go behind the dialog, so that cancelling the search
  // does not leave an empty or outdated page.
  if (current_ == 0) Display(file_.Contents()->Context, true);
  search_->Reset(file_);
  search_->open();
  search_->raise();
  search_->activateWindow();
}

void HelpViewer::ShowTopic(int context) {
  Present();
  if (!CheckFile()) return;
  Display(context, true);
}

void HelpViewer::CloseViewer() {
  search_->hide();
  if (isVisible()) hide();
}

void HelpViewer::GoBack() {
  if (!CanGoBack()) return;
  // On a message page current_ is 0 and historyIndex_ still names the last topic shown, so Back
  // returns to that one. With history 1, 110, 120 and a failed jump from 120, Back shows 120, not
  // 110.
  if (current_ != 0) --historyIndex_;
  Display(history_[historyIndex_], false);
}

void HelpViewer::GoForward() {
  if (!CanGoForward()) return;
  ++historyIndex_;
  Display(history_[historyIndex_], false);
}

void HelpViewer::hideEvent(QHideEvent* event) {
  // Spontaneous hide events come from the window system, for example on minimizing. Only a hide by
  // the program stores the geometry, which Present restores at the next opening.
  if (!event->spontaneous()) savedGeometry_ = saveGeometry();
  QMainWindow::hideEvent(event);
}

void HelpViewer::Present() {
  if (!isVisible()) {
    if (savedGeometry_.isEmpty() || !restoreGeometry(savedGeometry_)) PlaceBesideAnchor();
    show();
  }
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

// Chooses size and position when there is no saved geometry to restore. resize() sets the content
// size while move() places the outer frame, so the frame is subtracted from the sizes and added
// wherever an outer edge is computed. Without an anchor the window is centred on the primary
// screen.
void HelpViewer::PlaceBesideAnchor() {
  QScreen* screen = anchor_ ? anchor_->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect avail = screen->availableGeometry();
  const QRect anchor = anchor_ ? anchor_->frameGeometry() : QRect();
  // The viewer's own frame is drawn by the same window manager as the main window's.
  const int frameWidth = anchor_ ? anchor.width() - anchor_->width() : 0;
  const int frameHeight = anchor_ ? anchor.height() - anchor_->height() : 0;
  int width = std::min(kViewerWidth, avail.width() - frameWidth);
  // As tall as the anchor, but at least kViewerMinHeight and never more than the screen offers.
  // The last limit also keeps the bounds of the clamp on top below in order.
  const int height = std::min(std::max(anchor.isValid() ? anchor.height() - frameHeight : 0, kViewerMinHeight),
                              avail.height() - frameHeight);
  int left = avail.left() + (avail.width() - width - frameWidth) / 2;
  int top = avail.top() + (avail.height() - height - frameHeight) / 2;
  if (anchor.isValid()) {
    // Beside the main window, to its right where it fits, else to its left; where neither
    // side has room for the full width, narrower on the roomier side, down to a readable
    // width; only then over the main window, at that side's screen edge.
    const int roomRight = avail.right() - anchor.right() - kGapToAnchor - frameWidth;
    // Example: screen 0 to 1919, frame 16, anchor from 100 to 1499. Right has 1919 - 1499 - 4 - 16
    // = 400, left 80, so the viewer goes right with width 400 at 1504, flush with the edge. With
    // the anchor ending at 1699 the room is 200; the width becomes 320 and the left edge 1584,
    // over the anchor.
    const int roomLeft = anchor.left() - avail.left() - kGapToAnchor - frameWidth;
    const bool right = roomRight >= width || roomRight >= roomLeft;
    const int room = right ? roomRight : roomLeft;
    if (room < width) width = std::min(width, std::max(room, kViewerReadableWidth));
    if (right)
      left = std::min(anchor.right() + 1 + kGapToAnchor, avail.right() + 1 - width - frameWidth);
    else
      left = std::max(anchor.left() - kGapToAnchor - width - frameWidth, avail.left());
    top = std::clamp(anchor.top(), avail.top(), avail.bottom() + 1 - height - frameHeight);
  }
  resize(width, height);
  move(left, top);
}

// Shows a topic, or a message page if the number is unknown; the history then stays as it was.
// GoBack and GoForward pass record as false, since they have already moved historyIndex_.
void HelpViewer::Display(int context, bool record) {
  const HelpTopic* topic = file_.Find(context);
  if (topic == nullptr) {
    ShowMessage(tr("Topic not found"),
                tr("<p>The help file <b>%1</b> holds no topic with the number <b>%2</b>.</p>"
                   "<p>The help file may belong to another version of Vantrel. Install the help "
                   "file that came with this program, or go to the <a href=\"%3\">contents</a> "
                   "and look for the subject there.</p>")
                    .arg(QDir::toNativeSeparators(file_.Path).toHtmlEscaped())
                    .arg(context)
                    .arg(kContentsLink));
    return;
  }
  if (record && (historyIndex_ < 0 || history_[historyIndex_] != context)) {
    // A new topic discards what lay ahead. With history 1, 110, 120 at index 1, opening 130 leaves
    // 1, 110, 130 at index 2. Opening the current topic again adds nothing.
    history_.resize(historyIndex_ + 1);
    history_.append(context);
    historyIndex_ = history_.size() - 1;
  }
  current_ = context;
  browser_->setHtml(TopicToHtml(*topic));
  setWindowTitle(tr("Vantrel Help - %1").arg(topic->Title));
  UpdateActions();
}

// Expects html with its variable parts already escaped; only the title is escaped here. Setting
// current_ to 0 tells GoBack and ShowSearch that no topic is on screen.
void HelpViewer::ShowMessage(const QString& title, const QString& html) {
  current_ = 0;
  browser_->setHtml(QStringLiteral("<h2>%1</h2>\n%2").arg(title.toHtmlEscaped(), html));
  setWindowTitle(tr("Vantrel Help - %1").arg(title));
  UpdateActions();
}

// Has a side effect: on failure it replaces the page with the reasons, so callers simply return.
bool HelpViewer::CheckFile() {
  if (file_.Ok()) return true;
  const QString path = QDir::toNativeSeparators(file_.Path).toHtmlEscaped();
  QString html = tr("<p>Help is not available: the help file <b>%1</b> cannot be used.</p>").arg(path);
  html += QStringLiteral("<ul>");
  const qsizetype shown = std::min<qsizetype>(file_.Errors.size(), kMaxErrorsShown);
  for (qsizetype i = 0; i < shown; ++i) html += QStringLiteral("<li>%1</li>").arg(file_.Errors[i].ToString().toHtmlEscaped());
  // Counts kept problems not listed plus those the parser only counted: 1000 kept and 500 unlisted
  // give 990 + 500 = 1490 more.
  const qsizetype more = file_.Errors.size() - shown + file_.UnlistedErrors;
  if (more > 0) html += QStringLiteral("<li>%1</li>").arg(tr("and %1 more problems").arg(more));
  html += QStringLiteral("</ul>");
  if (!whatToDo_.isEmpty()) html += QStringLiteral("<p>%1</p>").arg(whatToDo_.toHtmlEscaped());
  html += tr("<p>Vantrel itself goes on working without help.</p>");
  ShowMessage(tr("Help file not available"), html);
  return false;
}

void HelpViewer::OnAnchorClicked(const QUrl& url) {
  if (url.toString() == kContentsLink) {
    ShowContents();
    return;
  }
  if (url.scheme() != kTopicScheme) return;  // the viewer follows no other link
  bool ok = false;
  // For "topic:110" the path is "110"; a path that is no number is ignored.
  const int context = url.path().toInt(&ok);
  if (ok) Display(context, true);
}

void HelpViewer::UpdateActions() {
  back_->setEnabled(CanGoBack());
  forward_->setEnabled(CanGoForward());
}

// ---------------------------------------------------------------------------------

HelpSystem::HelpSystem(QWidget* anchor) : anchor_(anchor) {}

HelpSystem::~HelpSystem() = default;

// Kept here as well, because the viewer may not exist yet; ShowHelp hands it over on creation.
void HelpSystem::SetAnchor(QWidget* anchor) {
  anchor_ = anchor;
  if (viewer_) viewer_->SetAnchor(anchor);
}

void HelpSystem::SetHelpFilePath(const QString& path) { explicitPath_ = path; }

QStringList HelpSystem::HelpFileCandidates() { return DataPlaces(QStringLiteral("vantrel.hlp")); }

// An explicit path wins even if no file is there. Otherwise the first existing candidate is used,
// and failing that the first candidate, so that the error page has a path to name. The list of
// candidates must not be empty.
QString HelpSystem::HelpFilePath() const {
  if (!explicitPath_.isEmpty()) return explicitPath_;
  const QStringList places = HelpFileCandidates();
  for (const QString& p : places)
    if (QFileInfo(p).isFile()) return p;
  return places.front();
}

void HelpSystem::ShowHelp(int code) {
  // Handled before anything else, so that closing neither creates a viewer nor reads the file.
  if (code == help::kCloseViewer) {
    if (viewer_) viewer_->CloseViewer();
    return;
  }
  if (!viewer_) {
    viewer_ = std::make_unique<HelpViewer>();
    viewer_->SetAnchor(anchor_);
  }
  // Needs viewer_ to exist, and must come before the request, which works on the file the viewer
  // then holds.
  LoadIfChanged();
  switch (code) {
    case help::kShowContents: viewer_->ShowContents(); break;
    case help::kShowSearch: viewer_->ShowSearch(); break;
    case help::kShowHelpOnHelp: viewer_->ShowTopic(help::kHelpOnHelpTopic); break;
    default: viewer_->ShowTopic(code); break;
  }
}

void HelpSystem::LoadIfChanged() {
  const QString path = HelpFilePath();
  const QFileInfo info(path);
  // Read again when the file changed or could not be used last time.
  if (path == loadedPath_ && viewer_->File().Ok() && info.lastModified() == loadedStamp_ &&
      info.size() == loadedSize_)
    return;
  // Path, time and size are noted before the file is read, so that a file rewritten during loading
  // can be told apart at the next request.
  loadedPath_ = path;
  loadedStamp_ = info.lastModified();
  loadedSize_ = info.size();

  QString whatToDo;
  if (!explicitPath_.isEmpty()) {
    whatToDo = QObject::tr("Make sure the file exists and can be read, then ask for help again.");
  } else {
    QStringList places;
    for (const QString& p : HelpFileCandidates()) places.append(QDir::toNativeSeparators(QFileInfo(p).absolutePath()));
    whatToDo = QObject::tr("Vantrel looks for its help file, vantrel.hlp, in these folders, in this order: %1. "
                           "Put the file that came with Vantrel into one of them (installing Vantrel again "
                           "does this), then ask for help again.")
                   .arg(places.join(QStringLiteral("; ")));
  }
  viewer_->SetHelpFile(LoadHelpFile(path), whatToDo);
}

}  // namespace vantrel
