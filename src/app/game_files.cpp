#include "app/game_files.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "game/records.h"
#include "platform/console.h"

namespace {

// The real terminal is put back first, so that the report stands on the normal screen and the
// shell is usable afterwards.
[[noreturn]] void Runtime_Error(const FileResult& failed) {
  platform::Console& console = platform::The_Console();
  console.Restore();
  std::printf("Runtime error %d at %s.\n", failed.code, failed.step.c_str());
  std::fflush(stdout);
  console.Exit(failed.code);
  std::_Exit(failed.code);  // not reached: Exit ends the program (or, in tests, throws)
}

void Load(GameFileKind kind) {
  // The stop never returns, so neither does a failure.
  (void)LoadGameFile(kind, DosGameFile(CurrentFileName), Runtime_Error);
}
void Save(GameFileKind kind) {
  (void)SaveGameFile(kind, DosGameFile(CurrentFileName), Runtime_Error);
}

}  // namespace

void LoadScenario() {
  Load(GameFileKind::Scenario);
}
void LoadEmailGame() {
  Load(GameFileKind::Email_Game);
}
void SaveScenario() {
  Save(GameFileKind::Scenario);
}
void SaveEmailGame() {
  Save(GameFileKind::Email_Game);
}
