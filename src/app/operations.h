// The three operations on a loaded game file. Each runs right after its own pick and load.
#pragma once

void PrepareScenario();
void RestoreScenario();
void MakeEmlMulti();
