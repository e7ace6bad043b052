// The Windows console seam against a real console (wine's, in a pseudo-terminal): input records
// put into the console's input buffer come out as the PC's keys and mouse states, and what the
// program writes into video memory comes back from the console's cells.
#include "platform/windows/console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/signal_hold.h"

namespace {

using platform::Console;

struct Key_Case {
  const char* name;
  WORD vk;
  WORD scan;
  wchar_t ch;
  DWORD state;
  std::vector<int> bytes;  // what Read_Key gives, one byte a call
};

INPUT_RECORD Key_Record(WORD vk, WORD scan, wchar_t ch, DWORD state, bool down = true,
                        WORD repeat = 1) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = repeat;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.wVirtualScanCode = scan;
  r.Event.KeyEvent.uChar.UnicodeChar = ch;
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

INPUT_RECORD Mouse_Record(int x, int y, DWORD buttons, DWORD flags = 0) {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition = {static_cast<SHORT>(x), static_cast<SHORT>(y)};
  r.Event.MouseEvent.dwButtonState = buttons;
  r.Event.MouseEvent.dwEventFlags = flags;
  return r;
}

struct Windows_Console : ::testing::Test {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::unique_ptr<Console> console;

  void SetUp() override {
    ASSERT_TRUE(FlushConsoleInputBuffer(in)) << "no console: run inside a pseudo-terminal";
    std::string why;
    console = platform::Open_Console_Window(false, why);
    ASSERT_TRUE(console) << why;
    // Wine's window is as tall as the terminal, or 150 rows without one on standard output.
    Resize(80, 25);
  }
  // Makes the window, and the buffer with it, columns x rows cells.
  static void Resize(int columns, int rows) {
    HANDLE out = Active();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    // The buffer may never be smaller than the window: grow it first, shrink it last.
    SetConsoleScreenBufferSize(out, {std::max<SHORT>(info.dwSize.X, static_cast<SHORT>(columns)),
                                     std::max<SHORT>(info.dwSize.Y, static_cast<SHORT>(rows))});
    SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(out, TRUE, &window);
    SetConsoleScreenBufferSize(out, {static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
    CloseHandle(out);
  }
  void Put(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    ASSERT_TRUE(
        WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &written));
    ASSERT_EQ(written, records.size());
  }
  // The screen buffer the console window shows now.
  static HANDLE Active() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  }
  static CHAR_INFO Shown(int x, int y) {
    HANDLE out = Active();
    CHAR_INFO cell{};
    SMALL_RECT from{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x),
                    static_cast<SHORT>(y)};
    ReadConsoleOutputW(out, &cell, {1, 1}, {0, 0}, &from);
    CloseHandle(out);
    return cell;
  }
  platform::Cell& At(int column, int row) {
    return console->Video_Memory()[(row - 1) * platform::Screen_Columns + column - 1];
  }
};

constexpr DWORD Shift = SHIFT_PRESSED, Ctrl = LEFT_CTRL_PRESSED, Alt = LEFT_ALT_PRESSED;

TEST_F(Windows_Console, KeyEventsComeOutAsThePcKeys) {
  const Key_Case cases[] = {
      {"F1", VK_F1, 59, 0, 0, {0, 59}},
      {"Shift-F1", VK_F1, 59, 0, Shift, {0, 84}},
      {"Ctrl-F1", VK_F1, 59, 0, Ctrl, {0, 94}},
      {"Alt-F1", VK_F1, 59, 0, Alt, {0, 104}},
      {"F10", VK_F10, 68, 0, 0, {0, 68}},
      {"F11", VK_F11, 87, 0, 0, {0, 133}},
      {"Shift-F12", VK_F12, 88, 0, Shift, {0, 136}},
      {"Ctrl-F11", VK_F11, 87, 0, RIGHT_CTRL_PRESSED, {0, 137}},
      {"Alt-F12", VK_F12, 88, 0, RIGHT_ALT_PRESSED, {0, 140}},
      {"Alt-E with its letter", 'E', 18, L'e', Alt, {0, 18}},
      {"Alt-D without a letter", 'D', 32, 0, Alt, {0, 32}},
      {"Alt-Q with Caps Lock", 'Q', 16, L'Q', Alt | CAPSLOCK_ON, {0, 16}},
      {"Shift-Tab", VK_TAB, 15, L'\t', Shift, {0, 15}},
      {"Tab", VK_TAB, 15, L'\t', 0, {9}},
      {"Up", VK_UP, 72, 0, ENHANCED_KEY, {0, 72}},
      {"Home", VK_HOME, 71, 0, ENHANCED_KEY, {0, 71}},
      {"Home by its scan code alone, as wine may give it", 0, 71, 0, 0, {0, 71}},
      {"End by its scan code alone", 0, 79, 0, 0, {0, 79}},
      {"PgUp", VK_PRIOR, 73, 0, 0, {0, 73}},
      {"PgDn", VK_NEXT, 81, 0, 0, {0, 81}},
      {"Ins", VK_INSERT, 82, 0, 0, {0, 82}},
      {"Del", VK_DELETE, 83, 0, 0, {0, 83}},
      {"Ctrl-Left", VK_LEFT, 75, 0, Ctrl, {0, 115}},
      {"Ctrl-Right", VK_RIGHT, 77, 0, Ctrl, {0, 116}},
      {"Esc without a character, as wine gives it", VK_ESCAPE, 1, 0, 0, {27}},
      {"Esc", VK_ESCAPE, 1, 27, 0, {27}},
      {"Enter", VK_RETURN, 28, L'\r', 0, {13}},
      {"Ctrl-Enter", VK_RETURN, 28, L'\n', Ctrl, {10}},
      {"Backspace", VK_BACK, 14, 8, 0, {8}},
      {"a", 'A', 30, L'a', 0, {'a'}},
      {"A with Caps Lock and Shift", 'A', 30, L'a', Shift | CAPSLOCK_ON, {'a'}},
      {"Ctrl-A", 'A', 30, 1, Ctrl, {1}},
      {"é", 0, 0, L'é', 0, {130}},
      {"╬ typed as Unicode", 0, 0, L'╬', 0, {206}},
      {"@ by AltGr", 'Q', 16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, {'@'}},
      {"7 on the keypad with Num Lock", VK_NUMPAD7, 71, L'7', NUMLOCK_ON, {'7'}},
  };
  for (const Key_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put({Key_Record(c.vk, c.scan, c.ch, c.state), Key_Record(c.vk, c.scan, c.ch, c.state, false)});
    ASSERT_TRUE(console->Key_Available());
    for (int b : c.bytes) EXPECT_EQ(console->Read_Key(), b);
    EXPECT_FALSE(console->Key_Available()) << "the release gave a key";
  }
}

TEST_F(Windows_Console, EventsThatAreNoKeysGiveNothingAndRepeatsGiveEveryKey) {
  Put({Key_Record(VK_SHIFT, 42, 0, Shift),       // Shift alone
       Key_Record(VK_CONTROL, 29, 0, Ctrl),      // Ctrl alone
       Key_Record(VK_MENU, 56, 0, Alt),          // Alt alone
       Key_Record(VK_CAPITAL, 58, 0, 0),         // Caps Lock
       Key_Record(0, 0, L'€', 0),                // no such character in CP437
       Key_Record(VK_MENU, 56, L'é', 0, false),  // Alt up with a character: typed
       Key_Record('X', 45, L'x', 0, true, 3),    // held down: three of them
       Key_Record('X', 45, L'x', 0, false)});
  std::vector<int> got;
  while (console->Key_Available()) got.push_back(console->Read_Key());
  EXPECT_EQ(got, (std::vector<int>{130, 'x', 'x', 'x'}));
}

TEST_F(Windows_Console, NoKeyIsLostHoweverManyComeAtOnce) {
  std::vector<INPUT_RECORD> burst;
  for (int i = 0; i < 300; ++i) burst.push_back(Key_Record(0, 0, L'a' + i % 26, 0));
  Put(burst);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(console->Read_Key(), 'a' + i % 26) << "key " << i;
  EXPECT_FALSE(console->Key_Available());
}

TEST_F(Windows_Console, MouseEventsMoveThePointerAndCountPresses) {
  console->Mouse_Set_Pos(319, 103);
  // The first report says where the hand is; only moves from there move the pointer.
  Put({Mouse_Record(10, 10, 0, MOUSE_MOVED), Mouse_Record(12, 9, 0, MOUSE_MOVED)});
  console->Wait_Input();
  platform::Mouse_State s = console->Mouse_Read();
  EXPECT_EQ(s.x, 319 + 16);
  EXPECT_EQ(s.y, 103 - 8);
  EXPECT_EQ(s.buttons, 0);

  Put({Mouse_Record(12, 9, FROM_LEFT_1ST_BUTTON_PRESSED), Mouse_Record(12, 9, 0),
       Mouse_Record(12, 9, FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK), Mouse_Record(12, 9, 0)});
  console->Wait_Input();
  EXPECT_EQ(console->Mouse_Read().buttons, 1) << "a press let go before the read reads once";
  EXPECT_EQ(console->Mouse_Presses(platform::Button_Left), 2);
  EXPECT_EQ(console->Mouse_Presses(platform::Button_Left), 0);

  Put({Mouse_Record(12, 9, RIGHTMOST_BUTTON_PRESSED)});
  console->Wait_Input();
  EXPECT_EQ(console->Mouse_Read().buttons, 2);
  EXPECT_EQ(console->Mouse_Presses(platform::Button_Right), 1);
  Put({Mouse_Record(12, 9, 0)});
  console->Wait_Input();
  EXPECT_EQ(console->Mouse_Read().buttons, 0);

  // A wheel notch away from the user moves the pointer three rows up.
  const int y = console->Mouse_Read().y;
  Put({Mouse_Record(12, 9, static_cast<DWORD>(120) << 16, MOUSE_WHEELED)});
  console->Wait_Input();
  EXPECT_EQ(console->Mouse_Read().y, y - 24);
}

TEST_F(Windows_Console, CellsShowTheirGlyphsAndColoursAndBlinkShowsSteady) {
  At(1, 1) = {201, 0x1F};  // ╔ white on blue
  At(2, 1) = {205, 0x1E};  // ═ yellow on blue
  At(80, 25) = {188, 0x0F};
  At(40, 12) = {'A', 0x9E};  // blinking yellow on blue
  At(41, 12) = {0, 0x70};    // byte 0 shows blank
  At(42, 12) = {1, 0x07};    // ☺
  console->Flush_Video();
  struct Expected {
    int x, y;
    wchar_t ch;
    WORD attr;
  } expected[] = {{0, 0, L'╔', 0x1F},   {1, 0, L'═', 0x1E},   {79, 24, L'╝', 0x0F},
                  {39, 11, L'A', 0x1E}, {40, 11, L' ', 0x70}, {41, 11, L'☺', 0x07},
                  {2, 0, L' ', 0x07}};
  for (const Expected& e : expected) {
    CHAR_INFO cell = Shown(e.x, e.y);
    EXPECT_EQ(cell.Char.UnicodeChar, e.ch) << e.x << "," << e.y;
    EXPECT_EQ(cell.Attributes & 0xFF, e.attr) << e.x << "," << e.y;
  }
}

TEST_F(Windows_Console, OnlyChangedCellsAreWritten) {
  At(10, 5) = {'x', 0x1F};
  console->Flush_Video();
  // Something else draws into the console where video memory did not change ...
  HANDLE out = Active();
  DWORD done;
  WriteConsoleOutputCharacterW(out, L"#", 1, {30, 6}, &done);
  CloseHandle(out);
  // ... and the next frame, which changes another cell of that row, leaves it there.
  At(20, 7) = {'y', 0x1F};
  console->Flush_Video();
  EXPECT_EQ(Shown(19, 6).Char.UnicodeChar, L'y');
  EXPECT_EQ(Shown(30, 6).Char.UnicodeChar, L'#');
  EXPECT_EQ(Shown(9, 4).Char.UnicodeChar, L'x');
}

TEST_F(Windows_Console, CursorPositionAndShape) {
  struct Shape {
    int first, last;
    bool visible;
    DWORD percent;
  } shapes[] = {{6, 7, true, 25},   {4, 7, true, 50},    {0, 7, true, 100},
                {12, 13, true, 14}, {0x20, 0, false, 0}, {7, 6, false, 0}};
  for (const Shape& s : shapes) {
    console->Set_Cursor_Pos(10, 5);
    console->Set_Cursor_Shape(s.first, s.last);
    console->Flush_Video();
    HANDLE out = Active();
    CONSOLE_CURSOR_INFO info{};
    CONSOLE_SCREEN_BUFFER_INFO where{};
    GetConsoleCursorInfo(out, &info);
    GetConsoleScreenBufferInfo(out, &where);
    CloseHandle(out);
    EXPECT_EQ(info.bVisible != 0, s.visible) << s.first << "-" << s.last;
    if (!s.visible) continue;
    EXPECT_EQ(info.dwSize, s.percent) << s.first << "-" << s.last;
    EXPECT_EQ(where.dwCursorPosition.X, 9);
    EXPECT_EQ(where.dwCursorPosition.Y, 4);
  }
}

// The program's first screens (the main menu, help, About, the picker) hide the cursor before
// any form has shown it: the console's own buffer starts with a cursor showing.
TEST_F(Windows_Console, TheFirstFrameHidesTheCursor) {
  console->Set_Cursor_Shape(0x20, 0);
  console->Flush_Video();
  HANDLE out = Active();
  CONSOLE_CURSOR_INFO info{};
  ASSERT_TRUE(GetConsoleCursorInfo(out, &info));
  CloseHandle(out);
  EXPECT_FALSE(info.bVisible);
}

TEST_F(Windows_Console, RestorePutsBackTheUsersBufferModeAndTitle) {
  console.reset();  // the fixture's; this test starts its own after marking the user's buffer
  HANDLE user = Active();
  DWORD done;
  WriteConsoleOutputCharacterW(user, L"U", 1, {0, 0}, &done);
  CloseHandle(user);
  DWORD mode_before = 0;
  GetConsoleMode(in, &mode_before);
  SetConsoleTitleW(L"user's title");
  std::string why;
  console = platform::Open_Console_Window(false, why);
  ASSERT_TRUE(console) << why;
  Resize(80, 25);
  At(1, 1) = {'P', 7};
  console->Flush_Video();
  EXPECT_EQ(Shown(0, 0).Char.UnicodeChar, L'P');
  DWORD mode = 0;
  GetConsoleMode(in, &mode);
  EXPECT_NE(mode & ENABLE_MOUSE_INPUT, 0u);
  EXPECT_EQ(mode & ENABLE_PROCESSED_INPUT, 0u) << "Ctrl-C must come as a key";

  console->Restore();
  console->Restore();  // twice is once
  EXPECT_EQ(Shown(0, 0).Char.UnicodeChar, L'U');
  GetConsoleMode(in, &mode);
  EXPECT_EQ(mode & ~ENABLE_EXTENDED_FLAGS, mode_before & ~ENABLE_EXTENDED_FLAGS);
  wchar_t title[64] = {};
  GetConsoleTitleW(title, 64);
  EXPECT_EQ(std::wstring(title), L"user's title");
}

TEST_F(Windows_Console, ALargerWindowShowsTheScreenInItsMiddle) {
  Resize(100, 31);
  At(1, 1) = {201, 0x1F};
  console->Flush_Video();
  EXPECT_EQ(Shown(10, 3).Char.UnicodeChar, L'╔');
  EXPECT_EQ(Shown(9, 3).Attributes & 0xFF, 0x07) << "outside the screen: the console's blank";
  // The mouse moves by cells of the screen wherever the window puts it.
  Put({Mouse_Record(50, 15, 0, MOUSE_MOVED), Mouse_Record(51, 15, 0, MOUSE_MOVED)});
  console->Wait_Input();
  const int x = console->Mouse_Read().x;
  Put({Mouse_Record(52, 15, 0, MOUSE_MOVED)});
  console->Wait_Input();
  EXPECT_EQ(console->Mouse_Read().x, x + 8);
}

TEST_F(Windows_Console, ASmallerWindowShowsTheNoticeAndDropsWhatIsTypedBehindIt) {
  At(1, 1) = {201, 0x1F};
  console->Flush_Video();
  Resize(60, 20);
  console->Flush_Video();
  const std::wstring notice = L"Please enlarge the terminal to 80x25 (now 60x20).";
  const int from = (60 - static_cast<int>(notice.size())) / 2;
  std::wstring shown;
  for (int x = from; x < from + static_cast<int>(notice.size()); ++x)
    shown += Shown(x, 10).Char.UnicodeChar;
  EXPECT_EQ(shown, notice);
  EXPECT_EQ(Shown(0, 0).Char.UnicodeChar, L' ');

  // Nothing acts unseen: keys and mouse actions behind the notice are dropped.
  Put({Key_Record(VK_F1, 59, 0, 0), Mouse_Record(5, 5, FROM_LEFT_1ST_BUTTON_PRESSED)});
  EXPECT_FALSE(console->Key_Available());
  EXPECT_EQ(console->Mouse_Presses(platform::Button_Left), 0);

  Resize(80, 25);
  Put({Key_Record('A', 30, L'a', 0)});
  EXPECT_EQ(console->Read_Key(), 'a');  // the wait draws the screen again, in full
  EXPECT_EQ(Shown(0, 0).Char.UnicodeChar, L'╔');
  EXPECT_EQ(Shown(0, 0).Attributes & 0xFF, 0x1F);
}

TEST_F(Windows_Console, ADelayWithAToneEndsWhenAKeyWaits) {
  // Were the delay not cut short this test would sit out ten minutes and fail by its time-out.
  Put({Key_Record('A', 30, L'a', 0)});
  console->Sound(750);
  console->Delay(600000);
  console->No_Sound();
  EXPECT_EQ(console->Read_Key(), 'a') << "the key that ended the delay is still there";
}

// Typed, Ctrl-C comes as a key event (the console's own Ctrl-C handling is off, so that the key
// is read between operations, never inside a save): it ends the program as Windows ends any
// other, with the user's screen buffer back.
TEST_F(Windows_Console, CtrlCTypedEndsTheProgramWithTheUsersBufferBack) {
  console.reset();
  HANDLE user = Active();
  DWORD done;
  WriteConsoleOutputCharacterW(user, L"U", 1, {0, 0}, &done);
  CloseHandle(user);
  EXPECT_EXIT(
      {
        std::string why;
        std::unique_ptr<Console> own = platform::Open_Console_Window(true, why);
        if (!own) std::_Exit(1);
        Put({Key_Record('C', 46, 3, Ctrl)});
        own->Read_Key();
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(static_cast<int>(0xC000013A)), "");
  EXPECT_EQ(Shown(0, 0).Char.UnicodeChar, L'U');
}

// Ctrl-C sent to the console (as wine sends a typed one, and as Windows sends Ctrl-Break and a
// closing window) reaches the control handler on a thread of its own, in the middle of whatever
// the program does: a save under way is written to its end before the program ends.
void Control_Event_During_A_Save(const std::wstring& marker) {
  std::string why;
  std::unique_ptr<Console> own = platform::Open_Console_Window(true, why);
  if (!own) std::_Exit(1);
  SetConsoleCtrlHandler(nullptr, FALSE);  // the test's own ignoring of Ctrl-C is not ours
  {
    platform::Hold_Signals saving;
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) std::_Exit(3);
    Sleep(300);  // the handler waits meanwhile
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(file, "saved", 5, &written, nullptr);
    CloseHandle(file);
  }
  // The handler ends the program as soon as it runs; on a busy machine that can take a while.
  Sleep(60000);
  std::_Exit(2);  // the handler never ended the program
}

TEST_F(Windows_Console, AControlEventEndsTheProgramOnlyAfterTheSaveUnderWay) {
  console.reset();
  wchar_t directory[MAX_PATH];
  GetTempPathW(MAX_PATH, directory);
  // Named alike in the child, which runs this test again up to the EXPECT_EXIT.
  const std::wstring marker = std::wstring(directory) + L"korvelin-console-test-save";
  DeleteFileW(marker.c_str());
  SetConsoleCtrlHandler(nullptr, TRUE);  // this process stays
  EXPECT_EXIT(Control_Event_During_A_Save(marker),
              ::testing::ExitedWithCode(static_cast<int>(0xC000013A)), "");
  SetConsoleCtrlHandler(nullptr, FALSE);
  HANDLE file = CreateFileW(marker.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char bytes[8] = {};
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  DeleteFileW(marker.c_str());
  EXPECT_EQ(std::string(bytes, got), "saved");
}

}  // namespace
