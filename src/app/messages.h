// The application's fixed texts: the two help pages, the About box and the two confirmations.
// Each is a modal window over a saved screen (slot 2) that waits for Esc.
#pragma once

// Reads keys until Esc; every other key (the mouse buttons too) is ignored.
void WaitForEsc();

void ShowHelp();
void ShowHelpPage1();
void ShowHelpPage2();
void ShowAbout();
void ShowScenarioSaved();
void ShowEmlSaved();
