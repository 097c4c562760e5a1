// The console window's text as a screen reader reads it: a read-only text named « Console »,
// with its characters, lines, caret and selection, read from the console's bytes as they are
// asked for and never copied whole.
#pragma once

namespace maladies {

// From then on, every ConsoleView is read through it. Called by the view; once is enough.
void InstallConsoleAccessibility();

}  // namespace maladies
