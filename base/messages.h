// What the program tells a user of a file: why a system call failed, by its errno, in each of
// the places it is said, and a file's name as a terminal may show it. One table holds every
// errno's words, so that a failure is never worded two ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace maladies {

// The error box's message, the runtime's own words (Windows-1252): « Fichier introuvable »,
// « Accès au fichier refusé », « Trop de fichiers ouverts », else « Erreur E/S N ».
std::string BoxMessage(int error);

// Why a file cannot be opened, in lower case for a sentence (Windows-1252): « fichier
// introuvable », « accès refusé »... Nothing where the table has no words: the system's
// message says it then.
std::optional<std::string_view> OpeningReason(int error);

// Why a write failed, in lower case for a sentence (Windows-1252): « plus de place sur le
// disque », « quota de disque dépassé », « fichier trop grand », « erreur d'entrée-sortie »,
// else « erreur d'écriture n° N ».
std::string WriteFailureText(int error);

// The system's own message for the errno, in the language and encoding of the user's locale.
// Its catalogue is taken only when a message is to be said, which few runs do.
std::string_view SystemMessage(int error);

// A file's name as the user typed it, for a terminal: its control characters (C0, DEL, and C1
// as UTF-8 writes them) could drive the terminal, so each shows as "?", as ls shows them.
std::string ShownName(std::string_view name);

}  // namespace maladies
