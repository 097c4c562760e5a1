// What a check writes on standard output: its findings, FICHIER:LIGNE: message, then the summary,
// which ends with what the window's « Initialisation du programme (une fois) » makes of the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace maladies::check {

class Output;
struct Finding;

// One line each, FICHIER:LIGNE: message, or FICHIER: message for the file as a whole.
void WriteFindings(Output& output, std::string_view fileName, const std::vector<Finding>& findings);

// Checks the file and writes its findings and summary, the file named as the user named it;
// returns the exit status. A file that cannot be read gets a line on standard error, and the
// window's box for its summary.
int CheckFile(Output& output, const std::string& fileName);

}  // namespace maladies::check
