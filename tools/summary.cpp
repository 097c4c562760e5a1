/*
 * Runs the check of one file and turns its result into text and an exit status. CheckFile builds a
 * Checker, then gathers its findings, its counts and the outcome of loading in the Output, in that
 * order. The Output is not written here, so the caller still has to send it, whereas the line
 * about an unreadable file goes to standard error at once.
 */
#include "tools/summary.h"

#include <string>

#include "base/failure.h"
#include "base/store.h"
#include "search/error_box.h"
#include "tools/files.h"
#include "tools/findings.h"
#include "tools/output.h"

namespace maladies::check {
namespace {

constexpr std::string_view kInitialisation = "Initialisation du programme (une fois) : ";

std::string Diseases(const Checker& checker) {
  if (!checker.diseasesFailure()) return std::to_string(checker.diseases());
  return "« Nombre maladies » s'arrête sur " + Quoted(*checker.diseasesFailure());
}

void WriteCheck(Output& output, std::string_view fileName, const Checker& checker) {
  WriteFindings(output, fileName, checker.findings());
  // A refusal leaves out all three count lines; the closing line then carries its message.
  if (!checker.refusal()) {
    output.Text("Enregistrements : " + std::to_string(checker.records()) + "\n")
        .Text("Maladies (« Nombre maladies ») : " + Diseases(checker) + "\n")
        .Text("Cellules : " + std::to_string(checker.cells()) + " sur " +
              std::to_string(kStoreCells) + "\n");
  }
  output.Text(kInitialisation)
      .Text(checker.refusal() ? ShownInUtf8(*checker.refusal()) : "La base se charge")
      .Text("\n");
}

}  // namespace

void WriteFindings(Output& output, std::string_view fileName,
                   const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    output.Name(fileName).Text(":");
    if (finding.line != 0) output.Text(std::to_string(finding.line)).Text(":");
    output.Text(" ").Text(finding.message).Text("\n");
  }
}

int CheckFile(Output& output, const std::string& fileName) {
  try {
    const Checker checker(fileName);
    WriteCheck(output, fileName, checker);
    // The status follows from the findings alone; the refusal is shown but not consulted here.
    return checker.findings().empty() ? kCleanStatus : kFindingsStatus;
  } catch (const FileFailure& failure) {
    // Converted first because Text takes UTF-8, and used again below for the summary.
    const std::string box = ShownInUtf8(WithFullStop(failure.what()));
    // The window's box says a folder cannot be opened; the user is told what it is.
    ErrorLine(output.encoding())
        .Name(fileName)
        .Text(": ")
        .Text(failure.error() == 0 ? NotAFile(failure.folder()) : box)
        .Text("\n")
        .Write();
    output.Text(kInitialisation).Text(box).Text("\n");
    return kFailureStatus;
  }
}

}  // namespace maladies::check
