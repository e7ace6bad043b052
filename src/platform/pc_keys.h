// The keys of a PC keyboard as the BIOS hands them out, for every host's keyboard: a character,
// or character 0 with the key's scan code, which depends on Shift, Ctrl and Alt.
//
// A terminal names its keys by escape sequences, a Windows console by virtual keys; both end up
// here, so that one key gives one code on every host.
#pragma once

#include <cstdint>

namespace platform {

// A key as the BIOS keyboard buffer holds it: a character (ch != 0), or ch == 0 and a scan code.
struct Pc_Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  friend bool operator==(const Pc_Key&, const Pc_Key&) = default;
};

// Modifier bits.
inline constexpr unsigned Pc_Shift = 1, Pc_Alt = 2, Pc_Ctrl = 4;

// The keys that have scan codes of their own and no character. Begin is the keypad's centre.
// clang-format off
enum class Pc_Named : uint8_t {
  None, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Begin
};
// clang-format on

// The named key with the modifiers held. False when the BIOS gives nothing for that combination.
bool Pc_Named_Key(Pc_Named key, unsigned mods, Pc_Key& out);

// A character key (a Unicode code point, or a control code 0-31 / 127 as a terminal sends Enter,
// Tab, Backspace and Ctrl-letters) with the modifiers held. Alt with a letter, digit or
// punctuation key gives its scan code; a character code page 437 lacks gives nothing (false).
bool Pc_Character_Key(char32_t code, unsigned mods, Pc_Key& out);

}  // namespace platform
