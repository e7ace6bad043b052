// UTF-8 as the host's names, the terminal's input and the command line's reports carry it: one
// decoder and encoder, and the filter that makes a name safe to print.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The character at the start of `text`: length > 0 and its code point; 0 when the text ends
// inside a sequence that further bytes could complete; -1 when the bytes are no UTF-8 (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
struct Utf8_Char {
  int length;
  char32_t code;
};
Utf8_Char Utf8_At(std::string_view text);

// UTF-8 of a character of the Basic Multilingual Plane, where every CP437 and Windows-1252
// character lies.
inline std::string Utf8_Of(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// C0 controls, DEL and C1 controls.
bool Is_Control(char32_t code);

// What a name may hold when it is printed: UTF-8 (the host's names), or printable ASCII only
// (DOS names; any other byte there was typed by the user or is CP437).
enum class Name_Text { Utf8, Ascii };
// The name with each control character, and each byte that is not of its kind of text, made '?',
// so that no name can send a terminal control sequence.
std::string Printable_Name(std::string_view name, Name_Text text);

}  // namespace platform
