/*
 * Collects the pane's modes, the recorded line settings and the final screen, and reports each
 * mismatch as a non-fatal failure, so one run shows them all; the program must have ended first.
 */
#include "e2e/restore_checks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace e2e {
namespace {

// stty -a lists a setting as "icanon" when on and "-icanon" when off.
bool Setting_On(const std::string& stty, const std::string& name) {
  std::istringstream words(stty);
  for (std::string w; words >> w;) {
    if (w == name) return true;
    if (w == "-" + name) return false;
  }
  // A setting that is not listed counts as off, so the check fails.
  return false;
}

}  // namespace

void Expect_Restored(Tmux_Session& session) {
  Terminal_Modes m = session.Modes();
  EXPECT_FALSE(m.alternate_screen);
  EXPECT_FALSE(m.mouse_reporting);
  EXPECT_TRUE(m.cursor_visible);
  std::string stty = session.Settings_After_Exit();
  for (const char* setting : {"icanon", "echo", "icrnl", "opost", "isig"})
    EXPECT_TRUE(Setting_On(stty, setting)) << setting << " in\n" << stty;
  EXPECT_EQ(session.Screen().find("F1 : Prepare a scenario."), std::string::npos)
      << "the normal screen is back";
}

}  // namespace e2e
