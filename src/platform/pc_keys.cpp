/*
 * Turns a host's key and modifiers into the byte pair a BIOS read would give. Named keys take
 * their scan code from a switch, characters go through the control codes first, then Alt, Ctrl and
 * plain text in that order. Both entry points return false and leave the output untouched when the
 * combination has no code.
 */
#include "platform/pc_keys.h"

#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

// BIOS scan codes of a named key: alone (and with Shift), with Ctrl, with Alt. 0: the BIOS gives
// nothing for that combination.
struct Scans {
  uint8_t plain, shift, ctrl, alt;
};

constexpr Scans Scans_Of(Pc_Named k) {
  switch (k) {
    case Pc_Named::F11:
      return {133, 135, 137, 139};
    case Pc_Named::F12:
      return {134, 136, 138, 140};
    case Pc_Named::Home:
      return {71, 71, 119, 151};
    case Pc_Named::Up:
      return {72, 72, 141, 152};
    case Pc_Named::PgUp:
      return {73, 73, 132, 153};
    case Pc_Named::Left:
      return {75, 75, 115, 155};
    case Pc_Named::Right:
      return {77, 77, 116, 157};
    case Pc_Named::End:
      return {79, 79, 117, 159};
    case Pc_Named::Down:
      return {80, 80, 145, 160};
    case Pc_Named::PgDn:
      return {81, 81, 118, 161};
    case Pc_Named::Ins:
      return {82, 82, 146, 162};
    case Pc_Named::Del:
      return {83, 83, 147, 163};
    case Pc_Named::None:
    case Pc_Named::Begin:
      return {0, 0, 0, 0};  // the keypad centre gives no code
    // F1 to F10 lie next to each other in the enum and in each code range, so an offset is enough:
    // F3 has offset 2 and gives 61, 86, 96 or 106. F11 and F12 fall outside these ranges and need
    // their own cases.
    default: {
      auto i = static_cast<uint8_t>(static_cast<int>(k) - static_cast<int>(Pc_Named::F1));
      return {static_cast<uint8_t>(59 + i), static_cast<uint8_t>(84 + i),
              static_cast<uint8_t>(94 + i), static_cast<uint8_t>(104 + i)};
    }
  }
}

// Scan codes of Alt with a printable ASCII character (letters in either case), 0 where none.
constexpr std::array<uint8_t, 128> Alt_Scans = [] {
  // Each string lists neighbouring keys in scan code order, so a character's place is added to the
  // row's first code: "e", third in its row, gets 16 + 2 = 18. Reordering a string changes the
  // codes.
  std::array<uint8_t, 128> t{};
  auto row = [&t](const char* keys, int first) {
    for (int i = 0; keys[i] != 0; ++i) {
      auto c = static_cast<unsigned char>(keys[i]);
      t[c] = static_cast<uint8_t>(first + i);
      if (c >= 'a' && c <= 'z') t[c - 32] = t[c];
    }
  };
  row("qwertyuiop[]", 16);
  row("asdfghjkl;'`", 30);
  row("\\zxcvbnm,./", 43);
  row("1234567890-=", 120);
  return t;
}();

// Returns true so that a caller can fill the key and report success in one expression, after its
// own tests.
bool Key(uint8_t ch, uint8_t scan, Pc_Key& out) {
  out = {ch, scan};
  return true;
}

}  // namespace

bool Pc_Named_Key(Pc_Named key, unsigned mods, Pc_Key& out) {
  Scans s = Scans_Of(key);
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  uint8_t scan = (mods & Pc_Alt)     ? s.alt
                 : (mods & Pc_Ctrl)  ? s.ctrl
                 : (mods & Pc_Shift) ? s.shift
                                     : s.plain;
  return scan != 0 && Key(0, scan, out);
}

bool Pc_Character_Key(char32_t code, unsigned mods, Pc_Key& out) {
  switch (code) {
    case 27:
      return (mods & Pc_Alt) ? Key(0, 1, out) : Key(27, 0, out);
    case 13:
    case 10:
      // A bare line feed stays 10, while Shift alone turns it into 13 like Enter.
      if (code == 10 && mods == 0) return Key(10, 0, out);
      return (mods & Pc_Alt) ? Key(0, 28, out) : Key((mods & Pc_Ctrl) ? 10 : 13, 0, out);
    case 9:
      if (mods & Pc_Alt) return Key(0, 165, out);
      if (mods & Pc_Ctrl) return Key(0, 148, out);
      return (mods & Pc_Shift) ? Key(0, 15, out) : Key(9, 0, out);
    // Either code means Backspace, whichever the host sends: 8 without Ctrl or Alt, 127 with Ctrl.
    case 8:
    case 127:
      if (mods & Pc_Alt) return Key(0, 14, out);
      return Key((mods & Pc_Ctrl) ? 127 : 8, 0, out);
    case 0:
      return Key(0, 3, out);  // Ctrl-@
    default:
      break;
  }
  if (code > 0x10FFFF) return false;
  // The range test must come before the table lookup, which has only 128 entries.
  if (mods & Pc_Alt) return code < 128 && Alt_Scans[code] != 0 && Key(0, Alt_Scans[code], out);
  if (mods & Pc_Ctrl) {
    // The low five bits are the same in both cases: "c" (99) and "C" (67) both give 3.
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))
      return Key(static_cast<uint8_t>(code & 0x1F), 0, out);
    switch (code) {
      case '@':
      case ' ':
      case '2':
        return Key(0, 3, out);
      case '[':
        return Key(27, 0, out);
      case '\\':
        return Key(28, 0, out);
      case ']':
        return Key(29, 0, out);
      case '^':
      case '6':
        return Key(30, 0, out);
      case '_':
      case '-':
        return Key(31, 0, out);
      default:
        return false;
    }
  }
  // Only letters are shifted here; any other character must arrive as Shift has already made it.
  if ((mods & Pc_Shift) && code >= 'a' && code <= 'z') code -= 32;
  if (code < 32) return Key(static_cast<uint8_t>(code), 0, out);
  int b = Unicode_To_Cp437(code);
  // Zero is refused as well, since a character of 0 would announce a scan code.
  return b > 0 && Key(static_cast<uint8_t>(b), 0, out);
}

}  // namespace platform
