// The file picker and the three operations are not built yet. Until they are, the pick leaves
// PickResult as it is (so no operation ever runs) and F1-F3 do nothing visible. The main loop
// already dispatches to these names, so they plug in without a change there.
#include "app/operations.h"
#include "app/pick.h"

void PickGameFile(std::string_view, GameFileLoader) {}
void PrepareScenario() {}
void RestoreScenario() {}
void MakeEmlMulti() {}
