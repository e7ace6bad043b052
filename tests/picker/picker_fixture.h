// A fresh toolkit, line editor and picker on a fake console for every test, with helpers to read
// the screen and to lay the picker out as the application does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picker/app_layout.h"
#include "picker/line_editor.h"
#include "picker/picker_internal.h"
#include "platform/memory.h"
#include "screen/screen_fixture.h"

class Pick_Test : public Screen_Test {
 protected:
  explicit Pick_Test(int mode = platform::Mode_Colour_80x25) : Screen_Test(mode) {
    Init_Line_Editor();
    Init_Picker();
  }
  ~Pick_Test() override { platform::Reset_Memory(); }

  // The settings the application writes before every pick (picker/app_layout.h).
  static void App_Layout() { Set_App_Picker_Layout(); }

  // Speaker tones of one pitch and length.
  int Tones(int hertz, int ms) const {
    int n = 0;
    for (const fake::Tone& t : console.tones) n += t.hertz == hertz && t.end_ms - t.start_ms == ms;
    return n;
  }
};

// Mouse moves that Get_Key reports as one step, with the picker's horizontal step of 3.
inline void Mouse_Down(fake::Fake_Console& c) {
  c.Mouse_Move(0, 17);
}
inline void Mouse_Up(fake::Fake_Console& c) {
  c.Mouse_Move(0, -8);
}
inline void Mouse_Right(fake::Fake_Console& c) {
  c.Mouse_Move(33, 0);
}
inline void Mouse_Left(fake::Fake_Console& c) {
  c.Mouse_Move(-24, 0);
}

// Names as DOS lists them for a search, in its order, without ".".
inline std::vector<std::string> Dos_Order(const std::string& path, uint8_t attr) {
  std::vector<std::string> out;
  platform::Search_Rec rec;
  for (int e = platform::Find_First(path, attr, rec); e == 0; e = platform::Find_Next(rec))
    if (rec.Name != "." && (attr != 16 || rec.Attr == 16)) out.push_back(rec.Name);
  return out;
}
