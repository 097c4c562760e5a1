#include "app/console_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>  // std::clamp, std::min, std::max

#include "app/console_view.h"
#include "app/text.h"

namespace maladies {

namespace {

using Position = ConsoleView::Position;

class ConsoleAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ConsoleAccessible(ConsoleView* view)
      : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
  }

  // The whole text is no value to read at once: a screen reader reads it through the text.
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return {};
    return QAccessibleWidget::text(kind);
  }

  void selection(int index, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (index != 0 || !view()->hasSelection()) return;
    *startOffset = offset(std::min(view()->caret(), view()->anchor()));
    *endOffset = offset(std::max(view()->caret(), view()->anchor()));
  }
  int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int index) override {
    if (index == 0) view()->select(view()->caret(), view()->caret());
  }
  void setSelection(int index, int startOffset, int endOffset) override {
    if (index == 0) view()->select(position(startOffset), position(endOffset));
  }

  int cursorPosition() const override { return offset(view()->caret()); }
  void setCursorPosition(int at) override { view()->select(position(at), position(at)); }

  QString text(int startOffset, int endOffset) const override {
    return FromWindows1252(view()->text().Text(position(startOffset), position(endOffset)));
  }
  int characterCount() const override { return ClampedToInt(view()->text().Size()); }

  // The line is the row with its line end, and so is a paragraph; a word or a sentence is looked
  // for within its row.
  QString textAtOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    return piece(at, boundary, 0, startOffset, endOffset);
  }
  QString textBeforeOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                           int* endOffset) const override {
    return piece(at, boundary, -1, startOffset, endOffset);
  }
  QString textAfterOffset(int at, QAccessible::TextBoundaryType boundary, int* startOffset,
                          int* endOffset) const override {
    return piece(at, boundary, 1, startOffset, endOffset);
  }

  QRect characterRect(int at) const override {
    const QRect inView = view()->characterRect(position(at));
    return {view()->viewport()->mapToGlobal(inView.topLeft()), inView.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inView = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(inView)) return -1;
    return offset(view()->positionAt(inView));
  }
  void scrollToSubstring(int startIndex, int) override {
    view()->scrollToPosition(position(startIndex));
  }
  // One run without attributes over the whole text: a screen reader reads a line as far as the
  // run that holds it goes, and an empty run at each offset left it nothing to read of the line
  // at the caret.
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  ConsoleView* view() const { return static_cast<ConsoleView*>(widget()); }
  int offset(Position at) const { return ClampedToInt(view()->offsetOf(at)); }
  Position position(int at) const {
    return view()->positionOf(static_cast<std::uint64_t>(std::max(at, 0)));
  }

  // The piece of the kind that holds the offset, or the one before or after it.
  QString piece(int at, QAccessible::TextBoundaryType boundary, int step, int* startOffset,
                int* endOffset) const {
    *startOffset = *endOffset = -1;
    if (at < 0 || at > characterCount()) return {};
    switch (boundary) {
      case QAccessible::NoBoundary:
        return step == 0 ? whole(startOffset, endOffset) : QString();
      case QAccessible::CharBoundary:
        return character(at + step, startOffset, endOffset);
      case QAccessible::LineBoundary:
      case QAccessible::ParagraphBoundary:
        return line(at, step, startOffset, endOffset);
      case QAccessible::WordBoundary:
        return inRow(QTextBoundaryFinder::Word, at, step, startOffset, endOffset);
      case QAccessible::SentenceBoundary:
        return inRow(QTextBoundaryFinder::Sentence, at, step, startOffset, endOffset);
    }
    return {};
  }

  QString whole(int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return text(0, *endOffset);
  }

  // The character at `at`; none, at the nearest end, past either.
  QString character(int at, int* startOffset, int* endOffset) const {
    const int count = characterCount();
    if (at < 0 || at >= count) {
      *startOffset = *endOffset = std::clamp(at, 0, count);
      return {};
    }
    *startOffset = at;
    *endOffset = at + 1;
    return text(at, at + 1);
  }

  // The row that holds the offset, or the one before or after it, with its line end.
  QString line(int at, int step, int* startOffset, int* endOffset) const {
    const ConsoleText& text = view()->text();
    std::uint64_t row = text.RowOf(position(at));
    if (step < 0 && row == 0) return none(startOffset, endOffset);
    row = step < 0 ? row - 1 : row + static_cast<std::uint64_t>(step);
    if (row >= text.Rows()) {
      *startOffset = *endOffset = characterCount();
      return {};
    }
    *startOffset = offset(text.RowStart(row));
    *endOffset = offset(std::min(text.RowEnd(row) + 1, text.End()));
    return this->text(*startOffset, *endOffset);
  }

  // The word or the sentence that holds the offset, or the one before or after it, within its
  // row: a report's sentences never cross a line.
  QString inRow(QTextBoundaryFinder::BoundaryType kind, int at, int step, int* startOffset,
                int* endOffset) const {
    const ConsoleText& text = view()->text();
    const std::uint64_t row = text.RowOf(position(at));
    if (row >= text.Rows()) return none(startOffset, endOffset);
    Position start = 0;
    std::string scratch;
    const QString line = FromWindows1252(text.Row(row, scratch, &start));
    QTextBoundaryFinder finder(kind, line);
    const auto column = static_cast<qsizetype>(position(at) - start);
    finder.setPosition(std::min(column, line.size()));
    qsizetype from = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    if (step != 0) {
      finder.setPosition(from);
      from = step < 0 ? finder.toPreviousBoundary() : finder.toNextBoundary();
    }
    if (from < 0 || from >= line.size()) return none(startOffset, endOffset);
    finder.setPosition(from);
    qsizetype to = finder.toNextBoundary();
    if (to < 0) to = line.size();
    *startOffset = offset(start + static_cast<Position>(from));
    *endOffset = offset(start + static_cast<Position>(to));
    return line.mid(from, to - from);
  }

  static QString none(int* startOffset, int* endOffset) {
    *startOffset = *endOffset = -1;
    return {};
  }
};

QAccessibleInterface* ConsoleAccessibleOf(const QString& className, QObject* object) {
  if (className != QLatin1String(ConsoleView::staticMetaObject.className())) return nullptr;
  return new ConsoleAccessible(static_cast<ConsoleView*>(object));
}

}  // namespace

void InstallConsoleAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ConsoleAccessibleOf);
    return true;
  }();
  (void)installed;
}

}  // namespace maladies
