#include "app/console_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <algorithm>  // std::min, std::max, std::clamp
#include <utility>    // std::exchange

#include "app/console_accessible.h"
#include "app/text.h"
#include "base/windows1252.h"

namespace maladies {

namespace {

constexpr int kMargin = 4;  // pixels left of column 0 and above the first row
constexpr qreal kLeastPoints = 6;
constexpr qreal kMostPoints = 48;
// A screen reader is told the text that came in one piece; past this it reads the text itself
// from the caret, and a whole count's 3 MB on the bus at every command would only slow it.
constexpr std::uint64_t kMostToldInsertion = std::uint64_t{1} << 20;

// Each byte as a search sees it: its letter, lower case, without its accent ("É" and "e" are one).
const ConsoleText::Folding& byteFolding() {
  static const ConsoleText::Folding folding = [] {
    ConsoleText::Folding table{};
    for (int byte = 0; byte < 256; ++byte) {
      const char character = static_cast<char>(byte);
      const QString decomposed = QString(QChar(static_cast<char16_t>(CodePointOf(character))))
                                     .normalized(QString::NormalizationForm_D);
      const char16_t letter = decomposed.at(0).toCaseFolded().unicode();
      table[static_cast<std::size_t>(byte)] =
          static_cast<unsigned char>(ByteOf(letter).value_or(character));
    }
    return table;
  }();
  return folding;
}

// The text looked for, folded as the text is; nothing when it holds a character that
// Windows-1252 lacks, which the console cannot hold either.
std::optional<std::string> foldedText(const QString& text) {
  std::string folded;
  for (const char32_t code : text.normalized(QString::NormalizationForm_D).toUcs4()) {
    if (QChar::category(code) == QChar::Mark_NonSpacing) continue;
    std::optional<char> byte = ByteOf(code);
    if (!byte) byte = ByteOf(QChar::toCaseFolded(code));
    if (!byte) return std::nullopt;
    folded.push_back(static_cast<char>(byteFolding()[static_cast<unsigned char>(*byte)]));
  }
  return folded;
}

// A control character would draw as nothing, or as a box of another width: its picture shows
// it (U+2400 and on), one column as every other character.
QString shownText(std::string_view bytes) {
  QString text = FromWindows1252(bytes);
  for (QChar& character : text) {
    const char16_t code = character.unicode();
    if (code < 0x20) character = QChar(static_cast<char16_t>(0x2400 + code));
    if (code == 0x7F) character = QChar(char16_t{0x2421});
  }
  return text;
}

}  // namespace

ConsoleView::ConsoleView(ConsoleText& text, QWidget* parent)
    : QAbstractScrollArea(parent),
      text_(text),
      caret_(text.End()),
      anchor_(text.End()),
      top_(text.Begin()),
      toldBegin_(text.Begin()),
      toldKept_(text.Kept()),
      followButton_(new QToolButton(viewport())) {
  InstallConsoleAccessibility();
  setObjectName("consoleView");
  setAccessibleName("Console");
  setAccessibleDescription("Tout ce que le programme écrit sur la console, à lire");
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  defaultPoints_ = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
  setFont(font);
  followButton_->setObjectName("followButton");
  followButton_->setText("Aller à la fin ↓");
  followButton_->setToolTip("La console garde de nouveau la fin en vue (Ctrl+Fin)");
  followButton_->setFocusPolicy(Qt::NoFocus);
  followButton_->hide();
  connect(followButton_, &QToolButton::clicked, this, &ConsoleView::followEnd);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ConsoleView::scrolled);
  text_.Watch([this](Position from) { newText(from); });
  updateScrollBars();
}

ConsoleView::~ConsoleView() { text_.Watch({}); }

int ConsoleView::lineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }
int ConsoleView::characterWidth() const {
  return std::max(1, fontMetrics().horizontalAdvance(QChar('M')));
}
int ConsoleView::textLeft() const { return kMargin - horizontalScrollBar()->value(); }

std::uint64_t ConsoleView::rowCount() const { return text_.Rows(); }

std::uint64_t ConsoleView::firstShownRow() const {
  return static_cast<std::uint64_t>(verticalScrollBar()->value());
}

int ConsoleView::shownRows() const {
  return std::max(1, (viewport()->height() - kMargin) / lineHeight());
}

QString ConsoleView::rowText(std::uint64_t row) const {
  if (row >= rowCount()) return {};
  return shownText(text_.Row(row, scratch_));
}

// Every block the console hands out comes here while a command runs: the view takes them all
// once the command has returned to the event loop, so that the caret goes to the first line of
// the command and a pass of 340,000 lines costs one update.
void ConsoleView::newText(Position from) {
  if (newFrom_) return;
  newFrom_ = from;
  QMetaObject::invokeMethod(this, &ConsoleView::takeNewText, Qt::QueuedConnection);
}

void ConsoleView::takeNewText() {
  if (!newFrom_) return;
  // Where the text that a screen reader knows of ends.
  const Position toldEnd = *newFrom_;
  newFrom_.reset();
  updateScrollBars();
  const Position untold = tellDropped(toldEnd);
  const Position first = text_.RowStart(text_.RowOf(std::max(toldEnd, text_.Begin())));
  const bool hadSelection = hasSelection();
  caret_ = anchor_ = first;
  goalX_ = -1;
  viewport()->update();
  tellInsertion(untold, text_.End());
  tellCaret();
  if (hadSelection) Q_EMIT selectionChanged(false);
}

void ConsoleView::updateScrollBars() {
  adjusting_ = true;
  const int shown = shownRows();
  const std::uint64_t rows = rowCount();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(0, ClampedToInt(rows > static_cast<std::uint64_t>(shown) ? rows - shown : 0));
  vertical->setPageStep(shown);
  vertical->setSingleStep(1);
  if (following_) {
    vertical->setValue(vertical->maximum());
  } else {
    top_ = std::max(top_, text_.Begin());
    vertical->setValue(ClampedToInt(text_.RowOf(top_)));
  }
  top_ = text_.RowStart(firstShownRow());
  adjusting_ = false;
  updateWidth();
  placeFollowButton();
}

// As wide as the longest row shown: a count's 340,000 rows are never all measured, and a row
// that does not show needs no room.
void ConsoleView::updateWidth() {
  std::uint64_t longest = 0;
  const std::uint64_t last = firstShownRow() + static_cast<std::uint64_t>(shownRows());
  text_.ReadRows(firstShownRow(), scratch_,
                 [&](std::uint64_t row, Position, std::string_view bytes) {
                   longest = std::max<std::uint64_t>(longest, bytes.size());
                   return row < last;
                 });
  QScrollBar* horizontal = horizontalScrollBar();
  const std::uint64_t width =
      (longest + 1) * static_cast<std::uint64_t>(characterWidth()) + 2 * kMargin;
  const auto room = static_cast<std::uint64_t>(viewport()->width());
  horizontal->setRange(0, ClampedToInt(width > room ? width - room : 0));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(characterWidth());
}

// The user scrolled: the view follows the end again once it is back there.
void ConsoleView::scrolled(int value) {
  if (adjusting_) return;
  following_ = value == verticalScrollBar()->maximum();
  top_ = text_.RowStart(static_cast<std::uint64_t>(value));
  updateWidth();
  placeFollowButton();
}

void ConsoleView::followEnd() {
  following_ = true;
  updateScrollBars();
  viewport()->update();
}

void ConsoleView::placeFollowButton() {
  const bool away = !following_ && verticalScrollBar()->maximum() > 0;
  followButton_->setVisible(away);
  if (!away) return;
  followButton_->adjustSize();
  followButton_->move(viewport()->width() - followButton_->width() - kMargin,
                      viewport()->height() - followButton_->height() - kMargin);
}

void ConsoleView::scrollContentsBy(int, int) { viewport()->update(); }

void ConsoleView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void ConsoleView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateScrollBars();
    viewport()->update();
  }
}

void ConsoleView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const QFontMetrics metrics = fontMetrics();
  const int height = lineHeight();
  const int left = textLeft();
  const Position selectedFrom = std::min(caret_, anchor_);
  const Position selectedTo = std::max(caret_, anchor_);
  const int width = viewport()->width();
  int y = kMargin - height;
  text_.ReadRows(
      firstShownRow(), scratch_, [&](std::uint64_t, Position start, std::string_view bytes) {
        y += height;
        if (y >= viewport()->height()) return false;
        const QString shown = shownText(bytes);
        const int baseline = y + metrics.ascent();
        const Position end = start + bytes.size();
        if (selectedFrom < selectedTo && selectedFrom <= end && selectedTo > start) {
          const auto from = static_cast<int>(std::max(selectedFrom, start) - start);
          const auto to = static_cast<int>(std::min(selectedTo, end) - start);
          const int x0 = left + metrics.horizontalAdvance(shown.left(from));
          // A selected line end shows as one more selected column.
          const int x1 = left + metrics.horizontalAdvance(shown.left(to)) +
                         (selectedTo > end ? characterWidth() : 0);
          painter.setPen(colours.color(QPalette::Text));
          painter.drawText(left, baseline, shown.left(from));
          painter.fillRect(QRect(x0, y, x1 - x0, height), colours.color(QPalette::Highlight));
          painter.setPen(colours.color(QPalette::HighlightedText));
          painter.drawText(x0, baseline, shown.mid(from, to - from));
          painter.setPen(colours.color(QPalette::Text));
          painter.drawText(x1 - (selectedTo > end ? characterWidth() : 0), baseline, shown.mid(to));
        } else if (!shown.isEmpty() && left < width) {
          painter.setPen(colours.color(QPalette::Text));
          painter.drawText(left, baseline, shown);
        }
        return true;
      });
  if (hasFocus()) {
    const QRect caret = characterRect(caret_);
    if (caret.bottom() >= 0 && caret.top() < viewport()->height()) {
      painter.fillRect(QRect(caret.left(), caret.top(), 2, caret.height()),
                       colours.color(QPalette::Text));
    }
  }
}

QRect ConsoleView::characterRect(Position position) const {
  position = std::clamp(position, text_.Begin(), text_.End());
  const std::uint64_t row = text_.RowOf(position);
  const int y =
      kMargin + (static_cast<int>(std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(row) - static_cast<std::int64_t>(firstShownRow()), -1,
                    shownRows() + 1))) *
                    lineHeight();
  const Position start = text_.RowStart(row);
  const QString shown = row < rowCount() ? shownText(text_.Row(row, scratch_)) : QString();
  const auto column = static_cast<int>(std::min<Position>(position - start, shown.size()));
  const int x = textLeft() + fontMetrics().horizontalAdvance(shown.left(column));
  const int width =
      column < shown.size() ? fontMetrics().horizontalAdvance(shown.at(column)) : characterWidth();
  return {x, y, width, lineHeight()};
}

ConsoleView::Position ConsoleView::positionAt(const QPoint& point) const {
  const std::uint64_t rows = rowCount();
  if (rows == 0) return text_.End();
  const int offset = std::max(0, point.y() - kMargin) / lineHeight();
  const std::uint64_t row =
      std::min<std::uint64_t>(firstShownRow() + static_cast<std::uint64_t>(offset), rows - 1);
  Position start = 0;
  const QString shown = shownText(text_.Row(row, scratch_, &start));
  return start + static_cast<Position>(columnNearest(shown, point.x() - textLeft()));
}

// The column whose left edge is nearest `x`, in pixels from column 0: past a character's middle
// is after it. A row's end is its last column. The advances add up unrounded, as where a row is
// drawn: a character a fraction of a pixel wide, rounded, would put the 30th column 5 pixels off.
qsizetype ConsoleView::columnNearest(const QString& shown, int x) const {
  const QFontMetricsF metrics(font());
  qreal left = 0;
  qsizetype column = 0;
  for (; column < shown.size(); ++column) {
    const qreal advance = metrics.horizontalAdvance(shown.at(column));
    if (x < left + advance / 2) break;
    left += advance;
  }
  return column;
}

void ConsoleView::scrollToPosition(Position position) {
  const std::uint64_t row = text_.RowOf(position);
  const std::uint64_t first = firstShownRow();
  const auto shown = static_cast<std::uint64_t>(shownRows());
  QScrollBar* vertical = verticalScrollBar();
  if (row < first) {
    vertical->setValue(ClampedToInt(row));
  } else if (row >= first + shown) {
    vertical->setValue(ClampedToInt(row - shown + 1));
  }
  const QRect character = characterRect(position);
  QScrollBar* horizontal = horizontalScrollBar();
  if (character.left() < kMargin) {
    horizontal->setValue(horizontal->value() + character.left() - kMargin);
  } else if (character.right() >= viewport()->width() - kMargin) {
    horizontal->setValue(horizontal->value() + character.right() - viewport()->width() + kMargin +
                         1);
  }
}

void ConsoleView::select(Position anchor, Position caret) {
  const bool had = hasSelection();
  anchor_ = std::clamp(anchor, text_.Begin(), text_.End());
  caret_ = std::clamp(caret, text_.Begin(), text_.End());
  goalX_ = -1;
  scrollToPosition(caret_);
  viewport()->update();
  tellCaret();
  if (had || hasSelection()) Q_EMIT selectionChanged(hasSelection());
}

void ConsoleView::moveCaret(Position position, bool extend) {
  const int goal = goalX_;
  select(extend ? anchor_ : position, position);
  goalX_ = goal;
}

void ConsoleView::tellCaret() {
  if (!QAccessible::isActive()) return;
  QAccessibleTextCursorEvent caret(this, ClampedToInt(offsetOf(caret_)));
  QAccessible::updateAccessibility(&caret);
  QAccessibleTextSelectionEvent selection(this, ClampedToInt(offsetOf(std::min(caret_, anchor_))),
                                          ClampedToInt(offsetOf(std::max(caret_, anchor_))));
  QAccessible::updateAccessibility(&selection);
}

void ConsoleView::tellInsertion(Position from, Position to) {
  if (!QAccessible::isActive() || from >= to || to - from > kMostToldInsertion) return;
  QAccessibleTextInsertEvent inserted(this, ClampedToInt(offsetOf(from)),
                                      FromWindows1252(text_.Text(from, to)));
  QAccessible::updateAccessibility(&inserted);
}

// Past the bound the oldest lines went, and every offset moved: a screen reader is told that
// what it knew went from the start up to the first byte kept (the line on dropped lines with
// it), and that the new line on dropped lines came in its place. Returns where the text it has
// not been told of starts.
ConsoleView::Position ConsoleView::tellDropped(Position toldEnd) {
  const Position kept = text_.Kept();
  if (kept == toldKept_) return toldEnd;
  const Position toldBegin = std::exchange(toldBegin_, text_.Begin());
  toldKept_ = kept;
  tellRemoval(std::min(kept, toldEnd) - toldBegin);
  // Nothing of what it knew is left: all that shows is new to it.
  if (kept > toldEnd) return text_.Begin();
  tellInsertion(text_.Begin(), kept);
  return toldEnd;
}

// The first `length` characters went. The bytes that went past the bound are gone by now: a
// screen reader is then told that as many blanks went, since what it needs is how far the
// offsets moved (it reads out only what the user's own keys delete).
void ConsoleView::tellRemoval(std::uint64_t length, QString removed) {
  if (!QAccessible::isActive() || length == 0) return;
  if (removed.isEmpty()) removed.fill(QChar(u' '), ClampedToInt(length));
  QAccessibleTextRemoveEvent event(this, 0, removed);
  QAccessible::updateAccessibility(&event);
}

std::uint64_t ConsoleView::offsetOf(Position position) const {
  return std::clamp(position, text_.Begin(), text_.End()) - text_.Begin();
}

ConsoleView::Position ConsoleView::positionOf(std::uint64_t offset) const {
  return text_.Begin() + std::min(offset, text_.Size());
}

QString ConsoleView::selectedText() const {
  return FromWindows1252(text_.Text(std::min(caret_, anchor_), std::max(caret_, anchor_)));
}

void ConsoleView::copy() {
  if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

void ConsoleView::selectAll() { select(text_.Begin(), text_.End()); }

void ConsoleView::clear() {
  // All that a screen reader knows of goes: its text, while it is still there and not too long.
  const Position toldEnd = newFrom_.value_or(text_.End());
  const std::uint64_t told = toldEnd - toldBegin_;
  QString removed;
  if (QAccessible::isActive() && toldKept_ == text_.Kept() && told <= kMostToldInsertion) {
    removed = FromWindows1252(text_.Text(toldBegin_, toldEnd));
  }
  text_.Clear();
  newFrom_.reset();
  toldBegin_ = toldKept_ = text_.Begin();
  const bool had = hasSelection();
  caret_ = anchor_ = top_ = text_.Begin();
  following_ = true;
  updateScrollBars();
  viewport()->update();
  tellRemoval(told, removed);
  tellCaret();
  if (had) Q_EMIT selectionChanged(false);
}

bool ConsoleView::find(const QString& text, bool backwards) {
  const std::optional<std::string> folded = foldedText(text);
  if (!folded || folded->empty()) return false;
  const Position from = backwards ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
  std::optional<Position> found = text_.Find(*folded, byteFolding(), from, backwards);
  if (!found) {
    found = text_.Find(*folded, byteFolding(), backwards ? text_.End() : text_.Begin(), backwards);
  }
  if (!found) return false;
  select(*found, *found + folded->size());
  return true;
}

void ConsoleView::setPointSize(qreal points) {
  QFont changed = font();
  changed.setPointSizeF(std::clamp(points, kLeastPoints, kMostPoints));
  setFont(changed);
}

void ConsoleView::zoomIn() { setPointSize(font().pointSizeF() + 1); }
void ConsoleView::zoomOut() { setPointSize(font().pointSizeF() - 1); }
void ConsoleView::zoomReset() { setPointSize(defaultPoints_); }

// The keys of a text field: Home and End go to the start and the end of the line, Ctrl+Left and
// Ctrl+Right from word to word, Ctrl+Home and Ctrl+End to the start and the end of the text. A
// count writes 340,000 lines: Home must not take a reader to the first of them. Ctrl+End takes
// the view back to following the end.
void ConsoleView::keyPressEvent(QKeyEvent* event) {
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  const std::uint64_t row = text_.RowOf(caret_);
  const auto rowAway = [&](std::int64_t rows) {
    const auto target = static_cast<std::int64_t>(row) + rows;
    const std::uint64_t last = rowCount() > 0 ? rowCount() - 1 : 0;
    const auto to = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(last)));
    if (goalX_ < 0) goalX_ = characterRect(caret_).left() - textLeft();
    Position start = 0;
    const QString shown = shownText(text_.Row(to, scratch_, &start));
    moveCaret(start + static_cast<Position>(columnNearest(shown, goalX_)), extend);
  };
  const auto moveTo = [&](Position position) {
    goalX_ = -1;
    moveCaret(position, extend);
  };
  switch (event->key()) {
    case Qt::Key_Left:
      moveTo(control ? wordBefore(caret_) : caret_ > text_.Begin() ? caret_ - 1 : caret_);
      return;
    case Qt::Key_Right:
      moveTo(control ? wordAfter(caret_) : caret_ < text_.End() ? caret_ + 1 : caret_);
      return;
    case Qt::Key_Up:
      rowAway(-1);
      return;
    case Qt::Key_Down:
      rowAway(1);
      return;
    case Qt::Key_PageUp:
      rowAway(-shownRows());
      return;
    case Qt::Key_PageDown:
      rowAway(shownRows());
      return;
    case Qt::Key_Home:
      moveTo(control ? text_.Begin() : text_.RowStart(row));
      return;
    case Qt::Key_End:
      if (!control) return moveTo(text_.RowEnd(row));
      moveTo(text_.End());
      followEnd();
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

// The start of the next word of the caret's row, or the row's end; from the end of a row, the
// start of the next one.
ConsoleView::Position ConsoleView::wordAfter(Position position) const {
  const std::uint64_t row = text_.RowOf(position);
  if (row >= rowCount()) return text_.End();
  Position start = 0;
  const QString shown = shownText(text_.Row(row, scratch_, &start));
  const auto column = static_cast<qsizetype>(position - start);
  if (column >= shown.size()) {
    return row + 1 < rowCount() ? text_.RowStart(row + 1) : text_.End();
  }
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
  words.setPosition(column);
  qsizetype next;
  do {
    next = words.toNextBoundary();
  } while (next >= 0 && next < shown.size() &&
           !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem));
  return start + static_cast<Position>(next < 0 ? shown.size() : next);
}

// The start of the word that holds the caret, or of the one before it; from the start of a row,
// the end of the row before.
ConsoleView::Position ConsoleView::wordBefore(Position position) const {
  const std::uint64_t row = text_.RowOf(position);
  if (row >= rowCount()) return row > 0 ? text_.RowEnd(row - 1) : text_.Begin();
  Position start = 0;
  const QString shown = shownText(text_.Row(row, scratch_, &start));
  const auto column = static_cast<qsizetype>(position - start);
  if (column == 0) return row > 0 ? text_.RowEnd(row - 1) : position;
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
  words.setPosition(std::min(column, shown.size()));
  qsizetype previous;
  do {
    previous = words.toPreviousBoundary();
  } while (previous > 0 && !(words.boundaryReasons() & QTextBoundaryFinder::StartOfItem));
  return start + static_cast<Position>(std::max<qsizetype>(previous, 0));
}

void ConsoleView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  dragging_ = true;
  goalX_ = -1;
  moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ConsoleView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QAbstractScrollArea::mouseMoveEvent(event);
  moveCaret(positionAt(event->position().toPoint()), true);
}

void ConsoleView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QAbstractScrollArea::mouseReleaseEvent(event);
}

// The word under the pointer, as a text field selects it.
void ConsoleView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const Position at = positionAt(event->position().toPoint());
  const std::uint64_t row = text_.RowOf(at);
  if (row >= rowCount()) return;
  Position start = 0;
  const QString shown = shownText(text_.Row(row, scratch_, &start));
  const auto column = static_cast<qsizetype>(at - start);
  QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
  words.setPosition(column);
  const qsizetype from = words.isAtBoundary() ? column : words.toPreviousBoundary();
  words.setPosition(column);
  const qsizetype end = words.toNextBoundary();
  if (from < 0 || end < 0) return;
  select(start + static_cast<Position>(from), start + static_cast<Position>(end));
}

void ConsoleView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void ConsoleView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace maladies
