// A plain model of the record scan, the match report and the two counts for the fuzz targets,
// written from their rules without the code under test. The store is a function from a cell to
// its byte, so the model needs no store of its own.
#pragma once

#include <cstdint>  // std::int32_t
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "criteria_model.h"
#include "loader_model.h"
#include "search/scan.h"

namespace maladies::model {

// The byte of a cell of the store, row and column from 1; never asked for a cell outside it.
using CellFunction = std::function<char(std::int32_t row, std::int32_t column)>;

// The code's own plain structs, so that a comparison takes every field; see criteria_model.h.
using Record = DiseaseRecord;
using Scan = ScanState;

// A code cell that is not a digit, with the message the error box shows.
struct NotADigit {
  std::string message;
};

inline bool Inside(std::int32_t row, std::int32_t column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
}

inline std::string Line(std::string_view text) { return std::string(text) + "\n"; }

inline std::string Report(const Record& r) {
  static const char* const kBody[] = {nullptr, "La partie du corps malade comprend la tete",
                                      "La partie du corps malade comprend les bras",
                                      "La partie du corps malade comprend le buste",
                                      "La partie du corps malade comprend les jambes"};
  static const char* const kLink[] = {
      "Le mode principal de la maladie provient d'un interface",
      "Le mode principal de la maladie provient des connexions biologiques",
      "Le mode principal de la maladie provient des fonctionnalites des organes"};
  static const char* const kSystem[] = {
      nullptr,
      "Le systeme nerveux est attaque par cette maladie",
      "Le systeme circulatoire est attaque par cette maladie",
      "Le systeme respiratoire est attaque par cette maladie",
      "Le(s) systeme(s) cranien(s) et nerveux rapide est/sont attaque(s) par cette maladie",
      "Le systeme osseux et articulaire est attaque par cette maladie",
      "Le systeme musculaire est attaque par cette maladie",
      "Le systeme externe et pileux est attaque par cette maladie",
      "Les systemes sexuels et d'alimentation externe est/sont attaque(s) par cette maladie",
      "Les systemes alimentaires, digestifs et urinaires sont attaque(s) par cette maladie"};
  static const char* const kDiagnostic[] = {
      "Le diagnostic le plus courant provenient de l'observation d'une interface",
      "Le diagnostic le plus courant provenient de l'observation des connexions biologiques",
      ("Le diagnostic le plus courant provenient de l'observation des fonctionnalites des "
       "organes")};
  // 31 empty lines, the code lines, 2 lines of name, 11 empty lines.
  std::string text(31, '\n');
  if (r.bodyPart >= 1 && r.bodyPart <= 4) text += Line(kBody[r.bodyPart]);
  if (r.linkType >= 0 && r.linkType <= 2) text += Line(kLink[r.linkType]);
  if (r.system >= 1 && r.system <= 9) text += Line(kSystem[r.system]);
  if (r.diagnostic >= 0 && r.diagnostic <= 2) text += Line(kDiagnostic[r.diagnostic]);
  text += Line("Denomination de la maladie : ");
  text += Line(r.name);
  text += std::string(11, '\n');
  return text;
}

class ScanModel {
 public:
  ScanModel(CellFunction cell, std::string& console) : cell_(std::move(cell)), out_(console) {}

  char Cell(std::int32_t row, std::int32_t column) const {
    return Inside(row, column) ? cell_(row, column) : kEndMark;
  }

  static void Advance(Scan& s) {
    ++s.ScanCursor.column;
    if (s.ScanCursor.column > kColumns) {
      s.ScanCursor.column = 1;
      ++s.ScanCursor.row;
    }
  }

  std::int32_t Digit(const Scan& s) const {
    const char c = Cell(s.ScanCursor.row, s.ScanCursor.column);
    if (c >= '0' && c <= '9') return c - '0';
    const auto byte = static_cast<unsigned char>(c);
    // A control character, DEL, or one of the five bytes Windows-1252 leaves without a
    // character would not show in the box: it is given by its code.
    const bool invisible = byte < 32 || byte == 127 || byte == 0x81 || byte == 0x8D ||
                           byte == 0x8F || byte == 0x90 || byte == 0x9D;
    const std::string shown = invisible ? "#" + std::to_string(byte) : std::string(1, c);
    throw NotADigit{"'" + shown + std::string("' n'est pas une valeur entière correcte"_cp1252)};
  }

  // Until a record matches or the data ends; throws NotADigit.
  void NextMatch(const Criteria& k, Scan& s) {
    for (;;) {
      out_ += "maladie numero : " + std::to_string(s.recordNumber) + "\n";
      bool matches = true;
      if (Cell(s.ScanCursor.row, s.ScanCursor.column) == kEndMark || s.recordNumber > 6301) {
        s.CurrentRecord = {0, 3, 0, 3, "Vous avez visualise toutes les maladies considerees"};
      } else {
        Record& r = s.CurrentRecord;
        r.bodyPart = Digit(s);
        if (k.bodyPart != 0 && k.bodyPart != r.bodyPart) matches = false;
        Advance(s);
        out_ += "corps fait\n";
        r.linkType = Digit(s);
        if (k.linkType != 3 && k.linkType != r.linkType) matches = false;
        Advance(s);
        r.system = Digit(s);
        if (k.system != 0 && k.system != r.system) matches = false;
        Advance(s);
        out_ += "systeme fait\n";
        r.diagnostic = Digit(s);
        r.name.clear();
        for (;;) {
          Advance(s);
          const char c = Cell(s.ScanCursor.row, s.ScanCursor.column);
          if (r.name.size() < 200) r.name += c;
          // Past the last cell the name ends too.
          if (c == ';' || !Inside(s.ScanCursor.row, s.ScanCursor.column)) break;
        }
        out_ += r.name + "\n";
        if (k.nameStartMode && !k.nameText.empty() &&
            !(r.name.size() >= k.nameText.size() &&
              r.name.compare(0, k.nameText.size(), k.nameText) == 0)) {
          matches = false;
        }
        if (k.nameCharactersMode) {
          bool found = false;
          for (std::size_t start = 0;
               !k.nameText.empty() && start + k.nameText.size() <= r.name.size() && !found;
               ++start) {
            found = r.name.compare(start, k.nameText.size(), k.nameText) == 0;
          }
          if (!found) matches = false;
        }
        out_ += "orthographe maladie faite\n";
        Advance(s);
      }
      out_ += "impression\n";
      if (matches) out_ += Report(s.CurrentRecord);
      ++s.recordNumber;
      if (matches) return;
    }
  }

  void Start(const Criteria& k, Scan& s) {
    out_ += "Un instant, je cherche\n";
    s.ScanCursor.row = 1;
    s.ScanCursor.column = 1;
    s.recordNumber = 1;
    NextMatch(k, s);
  }

  void Next(const Criteria& k, Scan& s) {
    if (s.recordNumber < 20000) NextMatch(k, s);
  }

  // One of the two counts: the total, and the Memo1 line it shows (none when its first search
  // failed). Throws NotADigit after setting them.
  void Count(bool diseases, const Criteria& k, Scan& s, std::int32_t& total,
             std::optional<std::string>& shown) {
    const std::string suffix(diseases ? " maladies sélectionnées"_cp1252
                                      : " ligne(s) d'actions des maladies sélectionnées"_cp1252);
    total = 0;
    shown.reset();
    std::string lastName;
    Start(k, s);
    if (s.CurrentRecord.bodyPart != 0) {
      total = 1;
      lastName = s.CurrentRecord.name;
    }
    shown = std::to_string(total) + suffix;
    while (s.CurrentRecord.bodyPart != 0) {
      NextMatch(k, s);
      if (s.CurrentRecord.bodyPart != 0 && (!diseases || s.CurrentRecord.name != lastName)) {
        ++total;
        lastName = s.CurrentRecord.name;
      }
      shown = std::to_string(total) + suffix;
    }
  }

 private:
  CellFunction cell_;
  std::string& out_;
};

}  // namespace maladies::model
