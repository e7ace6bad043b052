// The pick-and-load step: the picker in the application's window over the main menu, then the
// chosen file's blocks into the game-file records.
#include "app/pick.h"

#include <cstdint>

#include "app/app_state.h"
#include "app/entry_line.h"
#include "app/frame.h"
#include "picker/pick_file.h"
#include "platform/dos.h"
#include "screen/screen.h"

namespace {
constexpr int Pick_Slot = 4;
constexpr size_t Max_Path = 80;

struct Pick_Step_State {
  std::string start_file;  // host path; empty: none
} pick_state;

// The DOS path of the start file when a pick with this mask lists it; empty otherwise. Taken
// anew for every pick: an alias follows the directory's names as they are now.
std::string Start_Entry_For(std::string_view mask) {
  std::string dos_path;
  if (pick_state.start_file.empty() ||
      platform::Dos_Path_Of(pick_state.start_file, dos_path) != platform::Dos_Ok)
    return {};
  const size_t name = dos_path.rfind('\\') + 1;
  return platform::Mask_Matches(mask, std::string_view(dos_path).substr(name)) ? dos_path
                                                                               : std::string();
}
}  // namespace

void Init_Pick_Step() {
  pick_state = Pick_Step_State{};
}

void Set_Pick_Start_File(std::string host_path) {
  pick_state.start_file = std::move(host_path);
}

void SetPickerLayout() {
  PickerSettingsRecord& s = PickerSettings;
  // The box covers the pick window exactly, so the window's shadow is the box's shadow.
  s.BoxLeft = 33;
  s.BoxTop = 6;
  s.ListRows = 13;
  s.BoxFrame = 2;
  s.BoxFg = White;
  s.BoxBg = Blue;
  s.TitleFg = Yellow;
  s.ListBg = Blue;
  s.DirFg = Yellow;
  s.AllowEscape = 1;
  s.StartLong = 0;
  s.ShortColumns = 3;
  s.ShowHeader = 0;
  s.AllowHelp = 1;
  s.AllowToggle = 0;
  s.AllowZoom = 0;
  s.SelectDirectory = 0;
  s.AllowTyping = 0;
}

void PickGameFile(std::string_view mask, GameFileLoader loader) {
  Save_Screen(Pick_Slot);
  FramedWindow(33, 6, 76, 20, White, Blue, 2, Shadow_Right_Below);
  SetPickerLayout();
  Picker_Hooks.entry_settled = Show_Entry_In_Bar;
  Picker_Hooks.start_entry = Start_Entry_For(mask);
  // The picker leaves the path as it was for some of its failures; the name is only used after
  // a code of 0 anyway.
  CountedString path = CurrentFileName;
  int16_t code = Pick_Escaped;
  Pick_File(path, mask, code);
  Set_PickResult(code);
  CurrentFileName = path.substr(0, Max_Path);
  if (code == Pick_Chosen) loader();  // a load error ends the program with the window still up
  Restore_Screen(Pick_Slot);
}
