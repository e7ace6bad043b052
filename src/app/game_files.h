// The full-screen program's loads and saves of the file CurrentFileName names. A failed step
// stops the program at once: the terminal is put back, "Runtime error N at <step>." goes to
// standard output, and N is the exit code; the screen stays as it was.
#pragma once

void LoadScenario();
void LoadEmailGame();
void SaveScenario();
void SaveEmailGame();
