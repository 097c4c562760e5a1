// The main window "Expert". Data flows one way: a slot reads the widget it needs, hands the
// program's state to a command of the core (search/, base/), and shows what comes back: lines in
// Memo1, or the failure in the error box. Everything the search finds goes to the console.
#pragma once

#include <QMargins>
#include <QWidget>
#include <cstdint>  // std::uint8_t
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRect;

namespace maladies {

class Console;
enum class Choice : std::uint8_t;
enum class CountKind : std::uint8_t;
struct ProgramState;

// The author credit and the reference text of the two information boxes.
extern const std::string_view kAuthorCredit;
extern const std::string_view kReferenceText;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  TForm1(ProgramState& state, Console& console, QWidget* parent = nullptr);

 protected:
  void moveEvent(QMoveEvent* event) override;

 private Q_SLOTS:
  void Button7Click();
  void Button6Click();
  void Button1Click();
  void rsys();
  void Button4Click();
  void Button3Click();
  void Partieducorps1Click();
  void Typedeliaisons1Click();
  void Systmeconsidr1Click();
  void Dfinitiondunom1Click();
  void Dfinitiondescaractres1Click();
  void Button5Click();
  void Recherche1Click();
  void Recherche2Click();
  void Recherche3Click();
  void suivanteClick();
  void Button8Click();
  void Button9Click();

 private:
  void createControls();
  void createMenus();
  void fitOuterBounds();

  // Each control is made once, typed, with its objectName, its bounds inside its parent, its
  // caption and, for a button or a menu item, its command.
  template <typename Control>
  static Control* place(Control* control, const char* name, const QRect& bounds);
  QLabel* addCaptionPanel(QWidget* parent, const char* name, const QRect& bounds,
                          std::string_view caption);
  QFrame* addPanel(QWidget* parent, const char* name, const QRect& bounds);
  QPushButton* addButton(QWidget* parent, const char* name, const QRect& bounds,
                         std::string_view caption, void (TForm1::*command)());
  QPlainTextEdit* addMemo(QWidget* parent, const char* name, const QRect& bounds,
                          std::string_view line);
  QLineEdit* addEdit(QWidget* parent, const char* name, const QRect& bounds, std::string_view text);
  QMenu* addMenu(const char* name);
  QAction* addItem(QMenu* menu, const char* name, std::string_view caption,
                   void (TForm1::*command)());

  // Every command that calls the core goes through here: showResult (if any) runs after it,
  // whether it returned or failed; then the console is flushed, and only then does a failure
  // show the error box.
  void runCommand(const std::function<void()>& command,
                  const std::function<void()>& showResult = {});
  void choose(Choice choice);
  void search();
  void count(CountKind kind);
  void showLines(std::span<const std::string_view> lines);
  void showLines(const std::optional<std::string>& line);
  void showInformation(std::string_view text);

  ProgramState& state_;
  Console& console_;
  QMargins fittedFrame_{-1, -1, -1, -1};

  QLabel* Panel1;
  QFrame* Panel2;
  QFrame* Panel3;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QMenu* PopupMenu3;
  QAction* Partieducorps1;
  QAction* Typedeliaisons1;
  QAction* Systmeconsidr1;
  QAction* Recherche1;
  QAction* Dfinitiondunom1;
  QAction* Recherche2;
  QAction* Dfinitiondescaractres1;
  QAction* Recherche3;
  QPlainTextEdit* Memo1;
  QLineEdit* Donnee;
  QPushButton* Button5;
  QPushButton* suivante;
  QPushButton* Button7;
  QPushButton* Button6;
  QPushButton* Button8;
  QPushButton* Button9;
};

}  // namespace maladies
