/*
 * Holds what the main loop, the pick and the file loads and saves hand to each other without
 * parameters.
 */
#include "app/app_state.h"

CountedString CurrentFileName;

namespace {
struct App_State {
  // Not 0 at the start, so no operation can run before a pick has succeeded.
  int16_t pick_result = 1;
  KeyCode menu_key = 0;
} state;
}  // namespace

int16_t PickResult() {
  return state.pick_result;
}
void Set_PickResult(int16_t code) {
  state.pick_result = code;
}
KeyCode MenuKey() {
  return state.menu_key;
}
void Set_MenuKey(KeyCode key) {
  state.menu_key = key;
}

void Init_App_State() {
  state = App_State{};
}
