// The controls that a screen reader reads from our own accessible interface rather than Qt's: on
// the accessibility bus, Qt gives a bare frame a window's role, where a screen reader stops
// looking for the controls inside, lets a read-only text be written into, and keeps an open
// popup menu out of the window's tree, where a screen reader takes it for a control gone.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace maladies {

// A raised panel that holds controls, read as a grouping: the screen reader goes through it to
// the control that has the focus, and says nothing of the panel itself, which has no name.
class GroupPanel final : public QFrame {
 public:
  using QFrame::QFrame;
};

// Lines the program shows and the user reads, one at a time: the caret moves with the keys of
// reading (arrows, Home, End, Page Up and Down, with Ctrl and Shift), and is not drawn, so that
// the list looks as it did; nothing can be typed, pasted, or written through the bus.
class ChoiceList final : public QPlainTextEdit {
 public:
  explicit ChoiceList(QWidget* parent);

  // In place of what it showed, one line each, read from the first: the caret stands at the
  // start, where a screen reader begins.
  void showLines(const QStringList& lines);
};

// A one-line field, read whole: Qt's own field gives a screen reader no run of text attributes,
// and Orca then reads its text short of the last letter (« Donne » for « Donnee »). Return in it
// says the value is typed (the window makes it apply the value); a held Return repeats its
// press, and the value is applied once, as a held Return on a button.
class ValueField final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A popup menu of the window, named as it opens: it opens with no item selected, and Qt tells a
// screen reader nothing of it until one is. It stands in the window's tree while it is open.
class AnnouncedMenu final : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void showEvent(QShowEvent* event) override;
};

// From then on, these controls, and the window that holds them, are read through their own
// interfaces.
void DescribeControls();

}  // namespace maladies
