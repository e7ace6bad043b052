/*
 * Decodes UTF-8 one character at a time, and uses that decoder to replace control characters and
 * undecodable bytes in names with '?'.
 */
#include "platform/utf8.h"

namespace platform {

Utf8_Char Utf8_At(std::string_view text) {
  if (text.empty()) return {0, 0};
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(0);
  if (b < 0x80) return {1, b};
  // C0 and C1 could only begin overlong forms and F5 upward would pass U+10FFFF, so none of them
  // counts as a lead byte.
  const int length = b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
  if (length == 0) return {-1, 0};
  // The mask drops the length bits: for E2, length 3, 0x7F >> 3 is 0x0F and leaves 2.
  char32_t code = b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if (static_cast<size_t>(k) >= text.size()) return {0, 0};
    if ((byte(k) & 0xC0) != 0x80) return {-1, 0};
    code = code << 6 | (byte(k) & 0x3F);
  }
  static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {-1, 0};
  return {length, code};
}

bool Is_Control(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

std::string Printable_Name(std::string_view name, Name_Text text) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const Utf8_Char c = text == Name_Text::Utf8 ? Utf8_At(name.substr(i))
                                                : Utf8_Char{1, static_cast<unsigned char>(name[i])};
    const bool shown =
        c.length > 0 && !Is_Control(c.code) && (text == Name_Text::Utf8 || c.code < 0x80);
    if (shown) {
      out.append(name.substr(i, static_cast<size_t>(c.length)));
      i += static_cast<size_t>(c.length);
    } else {
      out += '?';
      // A malformed or cut-off sequence advances one byte, so the loop cannot stall.
      i += c.length > 0 ? static_cast<size_t>(c.length) : 1;
    }
  }
  return out;
}

}  // namespace platform
