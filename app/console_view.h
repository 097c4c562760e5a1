// The console window's text, read-only: it paints only the rows that show, straight from the
// console's bytes (ConsoleText), follows the end while the user has not scrolled up, and holds a
// caret and a selection that the keyboard, the mouse and a screen reader move. After each command
// the caret goes to the first line the command wrote, so that a screen reader reads the new
// report from its start.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <algorithm>  // std::min
#include <cstdint>    // std::uint64_t
#include <limits>     // std::numeric_limits
#include <optional>   // std::optional
#include <string>     // std::string

#include "app/console_text.h"

class QToolButton;

namespace maladies {

// Qt's scroll bars and the accessibility bus count in int: a longer text is counted up to there.
inline int ClampedToInt(std::uint64_t value) {
  return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

class ConsoleView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  using Position = ConsoleText::Position;

  explicit ConsoleView(ConsoleText& text, QWidget* parent = nullptr);
  ~ConsoleView() override;

  const ConsoleText& text() const { return text_; }
  Position caret() const { return caret_; }
  Position anchor() const { return anchor_; }
  bool hasSelection() const { return caret_ != anchor_; }
  QString selectedText() const;
  // Whether the view keeps to the end as lines come.
  bool following() const { return following_; }
  std::uint64_t firstShownRow() const;
  int shownRows() const;  // whole rows that fit
  // The row as it shows: decoded, a control character as its picture.
  QString rowText(std::uint64_t row) const;

  // The selection from `anchor` to `caret`, which the view then shows.
  void select(Position anchor, Position caret);
  // Shows the position, scrolling as little as it takes.
  void scrollToPosition(Position position);
  // In the viewport: where the character at the position is drawn, and the position nearest a
  // point.
  QRect characterRect(Position position) const;
  Position positionAt(const QPoint& point) const;

  // The next match, or the one before the caret, ignoring case and accents; the search goes
  // round from the other end. The match is selected; false when there is none.
  bool find(const QString& text, bool backwards);

  // The offsets of a screen reader: characters from the start of the shown text.
  std::uint64_t offsetOf(Position position) const;
  Position positionOf(std::uint64_t offset) const;

 public Q_SLOTS:
  void copy();
  void selectAll();
  void clear();  // forgets the text shown so far
  void zoomIn();
  void zoomOut();
  void zoomReset();
  void followEnd();

 Q_SIGNALS:
  void selectionChanged(bool hasSelection);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void newText(Position from);
  void takeNewText();
  void updateScrollBars();
  void updateWidth();
  void scrolled(int value);
  void moveCaret(Position position, bool extend);
  Position wordAfter(Position position) const;
  Position wordBefore(Position position) const;
  void tellCaret();
  void tellInsertion(Position from, Position to);
  Position tellDropped(Position toldEnd);
  void tellRemoval(std::uint64_t length, QString removed = {});
  void setPointSize(qreal points);
  void placeFollowButton();
  int lineHeight() const;
  int characterWidth() const;
  int textLeft() const;  // where column 0 is drawn, in the viewport
  qsizetype columnNearest(const QString& shown, int x) const;
  std::uint64_t rowCount() const;

  ConsoleText& text_;
  Position caret_;
  Position anchor_;
  Position top_;  // the start of the first row shown, which stays when old lines go
  std::optional<Position> newFrom_;  // the first byte not yet taken by the view
  // Where the text that a screen reader was last told of started, and where its line on dropped
  // lines ended: offsets count from the start, which moves as old lines go.
  Position toldBegin_;
  Position toldKept_;
  int goalX_ = -1;  // where Up and Down keep the caret, in pixels from column 0
  qreal defaultPoints_;
  bool following_ = true;
  bool adjusting_ = false;  // the view moves its own scroll bars
  bool dragging_ = false;
  QToolButton* followButton_;
  mutable std::string scratch_;
};

}  // namespace maladies
