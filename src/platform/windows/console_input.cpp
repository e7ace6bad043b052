#include "platform/windows/console_input.h"

namespace platform {
namespace {

unsigned Mods_Of(DWORD state) {
  unsigned mods = 0;
  if (state & SHIFT_PRESSED) mods |= Pc_Shift;
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) mods |= Pc_Ctrl;
  if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) mods |= Pc_Alt;
  return mods;
}

Pc_Named Named_Of_Virtual_Key(WORD vk) {
  if (vk >= VK_F1 && vk <= VK_F12)
    return static_cast<Pc_Named>(static_cast<int>(Pc_Named::F1) + (vk - VK_F1));
  switch (vk) {
    case VK_UP:
      return Pc_Named::Up;
    case VK_DOWN:
      return Pc_Named::Down;
    case VK_LEFT:
      return Pc_Named::Left;
    case VK_RIGHT:
      return Pc_Named::Right;
    case VK_HOME:
      return Pc_Named::Home;
    case VK_END:
      return Pc_Named::End;
    case VK_PRIOR:
      return Pc_Named::PgUp;
    case VK_NEXT:
      return Pc_Named::PgDn;
    case VK_INSERT:
      return Pc_Named::Ins;
    case VK_DELETE:
      return Pc_Named::Del;
    case VK_CLEAR:
      return Pc_Named::Begin;
    default:
      return Pc_Named::None;
  }
}

// The named key of a PC scan code, for events that carry the scan code alone.
Pc_Named Named_Of_Scan(WORD scan) {
  if (scan >= 59 && scan <= 68)
    return static_cast<Pc_Named>(static_cast<int>(Pc_Named::F1) + (scan - 59));
  switch (scan) {
    case 87:
      return Pc_Named::F11;
    case 88:
      return Pc_Named::F12;
    case 71:
      return Pc_Named::Home;
    case 72:
      return Pc_Named::Up;
    case 73:
      return Pc_Named::PgUp;
    case 75:
      return Pc_Named::Left;
    case 76:
      return Pc_Named::Begin;
    case 77:
      return Pc_Named::Right;
    case 79:
      return Pc_Named::End;
    case 80:
      return Pc_Named::Down;
    case 81:
      return Pc_Named::PgDn;
    case 82:
      return Pc_Named::Ins;
    case 83:
      return Pc_Named::Del;
    default:
      return Pc_Named::None;
  }
}

bool Is_Modifier_Or_Lock(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// The key's own character for Ctrl and Alt combinations, which a console gives as a control
// code or not at all: letters in lower case, digits; 0 when the key has none.
char32_t Base_Character(WORD vk, char32_t ch) {
  if (ch >= 32 && ch < 127) return ch;
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return vk;
  return 0;
}

}  // namespace

bool Pc_Key_Of(const KEY_EVENT_RECORD& event, Pc_Key& key) {
  const WORD vk = event.wVirtualKeyCode;
  const char32_t ch = event.uChar.UnicodeChar;
  if (!event.bKeyDown) return vk == VK_MENU && ch != 0 && Pc_Character_Key(ch, 0, key);
  if (Is_Modifier_Or_Lock(vk)) return false;
  unsigned mods = Mods_Of(event.dwControlKeyState);
  // AltGr is Ctrl and Alt to the console; with a character it types that character.
  if ((mods & (Pc_Ctrl | Pc_Alt)) == (Pc_Ctrl | Pc_Alt) && ch >= 32)
    return Pc_Character_Key(ch, 0, key);

  // Keypad keys with Num Lock on have virtual keys of their own and type their digits; wine
  // gives Home and End by neither virtual key nor character, only (where it can) the scan code.
  Pc_Named named = Named_Of_Virtual_Key(vk);
  if (named == Pc_Named::None && ch == 0) named = Named_Of_Scan(event.wVirtualScanCode);
  if (named != Pc_Named::None) return Pc_Named_Key(named, mods, key);

  switch (vk) {
    case VK_ESCAPE:  // wine gives Esc no character
      return Pc_Character_Key(27, mods, key);
    case VK_RETURN:
      return Pc_Character_Key(13, mods, key);
    case VK_TAB:
      return Pc_Character_Key(9, mods, key);
    case VK_BACK:
      return Pc_Character_Key(8, mods, key);
    default:
      break;
  }
  if (mods & (Pc_Ctrl | Pc_Alt)) {
    // Ctrl with a letter comes as its control code already; Alt wants the key's own character.
    if ((mods & Pc_Alt) == 0 && ch > 0 && ch < 32) return Pc_Character_Key(ch, 0, key);
    char32_t base = Base_Character(vk, ch);
    return base != 0 && Pc_Character_Key(base, mods & (Pc_Ctrl | Pc_Alt), key);
  }
  // A character as typed; Shift and Caps Lock are in it already.
  return ch != 0 && Pc_Character_Key(ch, 0, key);
}

void Mouse_Reports_Of(const MOUSE_EVENT_RECORD& event, DWORD& buttons, int column, int row,
                      std::vector<Mouse_Report>& reports) {
  auto add = [&](Mouse_Report::Kind kind, int button) {
    reports.push_back({kind, button, column, row});
  };
  if (event.dwEventFlags & MOUSE_WHEELED) {
    // The high word is the distance turned, positive away from the user.
    auto delta = static_cast<SHORT>(HIWORD(event.dwButtonState));
    if (delta != 0) add(delta > 0 ? Mouse_Report::Wheel_Up : Mouse_Report::Wheel_Down, 0);
    return;
  }
  if (event.dwEventFlags & MOUSE_HWHEELED) return;
  // Left, right and middle as the console numbers them; reports number them 0, 2, 1.
  struct Button {
    DWORD bit;
    int number;
  };
  constexpr Button Buttons[] = {{FROM_LEFT_1ST_BUTTON_PRESSED, 0},
                                {RIGHTMOST_BUTTON_PRESSED, 2},
                                {FROM_LEFT_2ND_BUTTON_PRESSED, 1}};
  const DWORD now = event.dwButtonState & 0x7;
  bool changed = false;
  for (const Button& b : Buttons) {
    bool was = (buttons & b.bit) != 0, is = (now & b.bit) != 0;
    // A double click is a second press of a button the console may not have seen let go.
    if (is && (!was || (event.dwEventFlags & DOUBLE_CLICK))) {
      if (was) add(Mouse_Report::Release, b.number);
      add(Mouse_Report::Press, b.number);
      changed = true;
    } else if (!is && was) {
      add(Mouse_Report::Release, b.number);
      changed = true;
    }
  }
  buttons = now;
  if (!changed) {
    int held = (now & FROM_LEFT_1ST_BUTTON_PRESSED)   ? 0
               : (now & RIGHTMOST_BUTTON_PRESSED)     ? 2
               : (now & FROM_LEFT_2ND_BUTTON_PRESSED) ? 1
                                                      : -1;
    add(Mouse_Report::Motion, held);
  }
}

}  // namespace platform
