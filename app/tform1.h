// The main window "Expert". Data flows one way: a slot reads the widget it needs, hands the
// program's state to a command of the core (search/, base/), and shows what comes back: lines in
// Memo1, or the failure in the error box. Everything the search finds goes to the console. The
// controls, named as on the window, and the menus come from Form1Window; this adds the commands.
#pragma once

#include <cstdint>  // std::uint8_t
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/form1_window.h"

namespace maladies {

class Console;
enum class Choice : std::uint8_t;
enum class CountKind : std::uint8_t;
struct ProgramState;

// The author credit and the reference text of the two information boxes.
extern const std::string_view kAuthorCredit;
extern const std::string_view kReferenceText;

class TForm1 : public Form1Window {
  Q_OBJECT

 public:
  TForm1(ProgramState& state, Console& console, QWidget* parent = nullptr);

  // One slot per command, under the name its handler has in the window's table of commands and
  // the tests; each comment gives the caption it serves.
 private Q_SLOTS:
  void Button7Click();                 // « Auteur »
  void Button6Click();                 // « Reference »
  void Button1Click();                 // « Initialisation du programme (une fois) »
  void rsys();                         // « Recherche systémique »: opens PopupMenu1
  void Button4Click();                 // « Recherche par nom »: opens PopupMenu2
  void Button3Click();                 // « Recherche par orthographe »: opens PopupMenu3
  void Partieducorps1Click();          // « Partie du corps », in PopupMenu1
  void Typedeliaisons1Click();         // « Type de liaisons », in PopupMenu1
  void Systmeconsidr1Click();          // « Système considéré », in PopupMenu1
  void Dfinitiondunom1Click();         // « Définition du nom », in PopupMenu2
  void Dfinitiondescaractres1Click();  // « Définition des caractères », in PopupMenu3
  void Button5Click();                 // « Valeur choisie »
  void Recherche1Click();              // « Recherche », in PopupMenu1
  void Recherche2Click();              // « Recherche », in PopupMenu2
  void Recherche3Click();              // « Recherche », in PopupMenu3
  void suivanteClick();                // « suivante »
  void Button8Click();                 // « Nombre d'actions maladies »
  void Button9Click();                 // « Nombre maladies »

 private:
  void connectCommands();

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
};

}  // namespace maladies
