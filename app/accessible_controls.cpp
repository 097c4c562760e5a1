#include "app/accessible_controls.h"

#include "app/form1_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>  // std::clamp

namespace maladies {

ChoiceList::ChoiceList(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // Read-only, Qt moves no caret: the arrows would scroll and a screen reader would hear the
  // line at the end only. Selectable by keyboard, the caret moves and nothing is editable.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setCursorWidth(0);
  setTabChangesFocus(true);
}

void ChoiceList::showLines(const QStringList& lines) {
  clear();
  for (const QString& line : lines) appendPlainText(line);
  moveCursor(QTextCursor::Start);
}

void ValueField::keyPressEvent(QKeyEvent* event) {
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (isReturn && event->isAutoRepeat()) return;
  QLineEdit::keyPressEvent(event);
}

void AnnouncedMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  QAccessibleEvent focus(this, QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

namespace {

class PanelInterface final : public QAccessibleWidget {
 public:
  explicit PanelInterface(GroupPanel* panel) : QAccessibleWidget(panel, QAccessible::Grouping) {}
};

// The list as Qt reads a read-only text, with its lines as the user sees them, wrapped to the
// width of the list. It has no editing interface: the bus would offer a screen reader its writes
// and answer that each one worked, where the list shows only what the program put there.
class ChoiceListInterface final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ChoiceListInterface(ChoiceList* list)
      : QAccessibleWidget(list, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return list()->toPlainText();
    return QAccessibleWidget::text(kind);
  }
  // Qt's bus writes through it what a screen reader asks of a text with no editing interface.
  void setText(QAccessible::Text, const QString&) override {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Reading: the caret and the selection are the user's, and a screen reader may move them.
  void selection(int index, int* start, int* end) const override {
    const QTextCursor cursor = list()->textCursor();
    if (index != 0 || !cursor.hasSelection()) {
      *start = *end = 0;
      return;
    }
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
  }
  int selectionCount() const override { return list()->textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { select(start, end); }
  void removeSelection(int index) override {
    if (index == 0) select(cursorPosition(), cursorPosition());
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) select(start, end);
  }
  int cursorPosition() const override { return list()->textCursor().position(); }
  void setCursorPosition(int position) override { select(position, position); }

  QString text(int start, int end) const override {
    return cursorOver(start, end)
        .selectedText()
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  }
  int characterCount() const override { return endPosition(); }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
    }
    return lineAt(offset, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
    }
    lineAt(offset, start, end);
    if (*start == 0) {
      *start = *end = -1;
      return {};
    }
    return lineAt(*start - 1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    if (boundary != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
    }
    lineAt(offset, start, end);
    if (*end >= endPosition()) {
      *start = *end = -1;
      return {};
    }
    return lineAt(*end, start, end);
  }

  QRect characterRect(int offset) const override {
    QTextCursor cursor(list()->document());
    cursor.setPosition(std::clamp(offset, 0, endPosition()));
    QRect bounds = list()->cursorRect(cursor);
    const QString character = text(offset, offset + 1);
    bounds.setWidth(QFontMetrics(list()->font()).horizontalAdvance(character));
    return bounds.translated(list()->viewport()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inside = list()->viewport()->mapFromGlobal(point);
    if (!list()->viewport()->rect().contains(inside)) return -1;
    return list()->cursorForPosition(inside).position();
  }
  void scrollToSubstring(int start, int) override {
    const QTextCursor cursor = cursorOver(start, start);
    if (!list()->viewport()->rect().contains(list()->cursorRect(cursor))) {
      list()->verticalScrollBar()->setValue(cursor.block().blockNumber());
    }
  }
  // One run without attributes over the whole text: a screen reader reads a line as far as the
  // run that holds it goes, and an empty run at each offset would lose the line's last letter.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = endPosition();
    return {};
  }

 private:
  ChoiceList* list() const { return static_cast<ChoiceList*>(widget()); }

  int endPosition() const {
    QTextCursor cursor(list()->document());
    cursor.movePosition(QTextCursor::End);
    return cursor.position();
  }

  QTextCursor cursorOver(int start, int end) const {
    QTextCursor cursor(list()->document());
    cursor.setPosition(std::clamp(start, 0, endPosition()));
    cursor.setPosition(std::clamp(end, 0, endPosition()), QTextCursor::KeepAnchor);
    return cursor;
  }

  // The line on the screen that holds offset, and the line end that follows it, if any.
  QString lineAt(int offset, int* start, int* end) const {
    const int at = std::clamp(offset, 0, endPosition());
    const QTextBlock block = list()->document()->findBlock(at);
    const QTextLayout* layout = block.layout();
    const int inBlock = at - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    if (!line.isValid()) {
      *start = block.position();
      *end = block.position() + block.length() - (block.next().isValid() ? 0 : 1);
    } else {
      *start = block.position() + line.textStart();
      const bool lastLine = line.lineNumber() == layout->lineCount() - 1;
      *end = *start + line.textLength() + (lastLine && block.next().isValid() ? 1 : 0);
    }
    return text(*start, *end);
  }

  void select(int start, int end) {
    QTextCursor cursor = cursorOver(start, end);
    list()->setTextCursor(cursor);
  }
};

// The field as Qt reads a line edit, with one run of text attributes over the whole text. A
// screen reader may edit it as the user does, through the field's validator.
class FieldInterface final : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
 public:
  explicit FieldInterface(ValueField* field)
      : QAccessibleWidget(field, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return field()->text();
    return QAccessibleWidget::text(kind);
  }
  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind == QAccessible::Value) field()->setText(text);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int index, int* start, int* end) const override {
    if (index != 0 || !field()->hasSelectedText()) {
      *start = *end = 0;
      return;
    }
    *start = static_cast<int>(field()->selectionStart());
    *end = *start + static_cast<int>(field()->selectionLength());
  }
  int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) field()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) field()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return field()->cursorPosition(); }
  void setCursorPosition(int position) override { field()->setCursorPosition(position); }

  QString text(int start, int end) const override {
    return field()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(field()->text().size()); }

  // Where the letter is drawn, within a pixel or two: Qt keeps the field's text margins and its
  // scrolling to itself.
  QRect characterRect(int offset) const override {
    const QString shown = field()->text();
    const QFontMetrics metrics(field()->font());
    const QRect inside = field()->contentsRect();
    const QRect bounds(inside.left() + metrics.horizontalAdvance(shown.left(offset)),
                       inside.top() + (inside.height() - metrics.height()) / 2,
                       metrics.horizontalAdvance(shown.mid(offset, 1)), metrics.height());
    return bounds.translated(field()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inside = field()->mapFromGlobal(point);
    if (!field()->rect().contains(inside)) return -1;
    return field()->cursorPositionAt(inside);
  }
  void scrollToSubstring(int start, int) override { field()->setCursorPosition(start); }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  void deleteText(int start, int end) override {
    field()->setSelection(start, end - start);
    field()->del();
  }
  void insertText(int offset, const QString& text) override {
    field()->setCursorPosition(offset);
    field()->insert(text);
  }
  void replaceText(int start, int end, const QString& text) override {
    field()->setSelection(start, end - start);
    field()->insert(text);
  }

 private:
  ValueField* field() const { return static_cast<ValueField*>(widget()); }
};

// A popup menu of the window, its items as its children and the window as its parent.
class MenuInterface final : public QAccessibleWidget {
 public:
  explicit MenuInterface(AnnouncedMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(menu()->parentWidget());
  }
  int childCount() const override { return static_cast<int>(menu()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> items = menu()->actions();
    if (index < 0 || index >= items.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(items[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    return static_cast<int>(menu()->actions().indexOf(child->object()));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAction* item = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    QAction* item = menu()->activeAction();
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
  }

 private:
  QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

// The window with its open popup menu as its last child. Qt leaves a popup out of the tree while
// it is open (its parent, the window, does not count it among its children), and a screen
// reader takes what has no place in the tree for a control already gone, and reads nothing.
class WindowInterface final : public QAccessibleWidget {
 public:
  explicit WindowInterface(Form1Window* window) : QAccessibleWidget(window) {}

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(openMenus().size());
  }
  QAccessibleInterface* child(int index) const override {
    const int controls = QAccessibleWidget::childCount();
    if (index < controls) return QAccessibleWidget::child(index);
    const QList<QMenu*> menus = openMenus();
    if (index - controls >= menus.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(menus[index - controls]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const qsizetype menu = child ? openMenus().indexOf(child->object()) : -1;
    if (menu < 0) return QAccessibleWidget::indexOfChild(child);
    return QAccessibleWidget::childCount() + static_cast<int>(menu);
  }

 private:
  QList<QMenu*> openMenus() const {
    QList<QMenu*> menus;
    for (auto* menu : widget()->findChildren<AnnouncedMenu*>(Qt::FindDirectChildrenOnly)) {
      if (menu->isVisible()) menus << menu;
    }
    return menus;
  }
};

QAccessibleInterface* ControlOf(const QString& className, QObject* object) {
  if (className == QLatin1String("QWidget")) {
    if (auto* window = dynamic_cast<Form1Window*>(object)) return new WindowInterface(window);
  } else if (className == QLatin1String("QLineEdit")) {
    if (auto* field = dynamic_cast<ValueField*>(object)) return new FieldInterface(field);
  } else if (className == QLatin1String("QMenu")) {
    if (auto* menu = dynamic_cast<AnnouncedMenu*>(object)) return new MenuInterface(menu);
  } else if (className == QLatin1String("QFrame")) {
    if (auto* panel = dynamic_cast<GroupPanel*>(object)) return new PanelInterface(panel);
  } else if (className == QLatin1String("QPlainTextEdit")) {
    if (auto* list = dynamic_cast<ChoiceList*>(object)) return new ChoiceListInterface(list);
  }
  return nullptr;
}

}  // namespace

void DescribeControls() {
  static const bool installed = [] {
    QAccessible::installFactory(ControlOf);
    return true;
  }();
  (void)installed;
}

}  // namespace maladies
