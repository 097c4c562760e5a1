// « Console — maladies », the window of --fenetre-console: everything the console writes, shown as
// it is written, for a user who started the program from the desktop's menu and has no terminal,
// and for a screen reader. The console (FdConsole) hands every block to a ConsoleText through its
// echo, on the window's thread, before it writes it out; the ConsoleView here shows that text.
// Standard output and the window "Expert" stay as they are: this window only reads what the
// console writes, and sets the base the next initialisation reads.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QShortcut>

#include "app/outer_bounds.h"

class QAction;
class QLabel;
class QLineEdit;

namespace maladies {

class ConsoleText;
class ConsoleView;
struct ProgramState;

// Its outer bounds beside the window `expert`, on a screen whose free area is `available`: where
// it covers none of it and has the most room, or, on a screen too small for that, at its foot.
QRect ConsoleWindowBounds(const QRect& expert, const QRect& available);

class ConsoleWindow final : public QMainWindow {
  Q_OBJECT

 public:
  ConsoleWindow(ConsoleText& text, ProgramState& state, QWidget& expert);
  ~ConsoleWindow() override;

  ConsoleView* view() const { return view_; }

 private Q_SLOTS:
  void chooseBase();
  void saveAs();
  void find();
  void findNext();
  void findPrevious();
  void closeFindBar();
  void showExpert();
  void showConsole();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void createActions();
  void createMenus();
  void createFindBar();
  void placeBesideExpert();
  void showBaseInTitle();
  void search(bool backwards);
  bool save(const QString& path);

  ProgramState& state_;
  QWidget& expert_;
  ConsoleView* view_;
  // On the window "Expert", which owns it and may go first.
  QPointer<QShortcut> toConsole_;
  OuterBounds bounds_;

  QAction* chooseBaseAction_;
  QAction* saveAsAction_;
  QAction* quitAction_;
  QAction* copyAction_;
  QAction* selectAllAction_;
  QAction* findAction_;
  QAction* findNextAction_;
  QAction* findPreviousAction_;
  QAction* clearAction_;
  QAction* zoomInAction_;
  QAction* zoomOutAction_;
  QAction* zoomResetAction_;
  QAction* toExpertAction_;

  QWidget* findBar_;
  QLineEdit* findField_;
  QLabel* findStatus_;
};

}  // namespace maladies
