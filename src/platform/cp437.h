// Code page 437: the character set of the PC's text video memory.
//
// Texts of the program are byte strings in this code page. `"╔═╗"_cp` turns a UTF-8 literal into
// those bytes at compile time, so the source shows the glyphs instead of rows of escapes; a
// character with no CP437 form stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace platform {

// Unicode of every CP437 byte, the control range 1-31 and 127 as their glyphs. Byte 0 shows blank.
inline constexpr std::array<char32_t, 256> Cp437_To_Unicode = {
    U'\u0020', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U'\u0020', U'\u0021', U'\u0022', U'\u0023', U'\u0024', U'\u0025', U'\u0026', U'\u0027',
    U'\u0028', U'\u0029', U'\u002A', U'\u002B', U'\u002C', U'\u002D', U'\u002E', U'\u002F',
    U'\u0030', U'\u0031', U'\u0032', U'\u0033', U'\u0034', U'\u0035', U'\u0036', U'\u0037',
    U'\u0038', U'\u0039', U'\u003A', U'\u003B', U'\u003C', U'\u003D', U'\u003E', U'\u003F',
    U'\u0040', U'\u0041', U'\u0042', U'\u0043', U'\u0044', U'\u0045', U'\u0046', U'\u0047',
    U'\u0048', U'\u0049', U'\u004A', U'\u004B', U'\u004C', U'\u004D', U'\u004E', U'\u004F',
    U'\u0050', U'\u0051', U'\u0052', U'\u0053', U'\u0054', U'\u0055', U'\u0056', U'\u0057',
    U'\u0058', U'\u0059', U'\u005A', U'\u005B', U'\u005C', U'\u005D', U'\u005E', U'\u005F',
    U'\u0060', U'\u0061', U'\u0062', U'\u0063', U'\u0064', U'\u0065', U'\u0066', U'\u0067',
    U'\u0068', U'\u0069', U'\u006A', U'\u006B', U'\u006C', U'\u006D', U'\u006E', U'\u006F',
    U'\u0070', U'\u0071', U'\u0072', U'\u0073', U'\u0074', U'\u0075', U'\u0076', U'\u0077',
    U'\u0078', U'\u0079', U'\u007A', U'\u007B', U'\u007C', U'\u007D', U'\u007E', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The CP437 byte of a Unicode character, or -1. Printable ASCII maps to itself first, so a space
// is 32 and never the blank-looking byte 0.
constexpr int Unicode_To_Cp437(char32_t u) {
  if (u >= 32 && u < 127) return static_cast<int>(u);
  for (int b = 128; b < 256; ++b)
    if (Cp437_To_Unicode[b] == u) return b;
  for (int b = 1; b < 32; ++b)
    if (Cp437_To_Unicode[b] == u) return b;
  if (u == Cp437_To_Unicode[127]) return 127;
  if (u == 0) return 0;
  return -1;
}

namespace cp437_detail {

template <std::size_t N>
struct Utf8_Literal {
  char bytes[N];
  consteval Utf8_Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// Decoded form of a literal: at most as many CP437 bytes as it has UTF-8 bytes.
template <std::size_t N>
struct Cp437_Text {
  char bytes[N] = {};
  std::size_t size = 0;
  constexpr operator std::string_view() const { return {bytes, size}; }
  operator std::string() const { return std::string(bytes, size); }
  constexpr std::string_view view() const { return {bytes, size}; }
};

void Not_In_Code_Page_437();  // never defined: called only in constant evaluation to fail it

template <std::size_t N>
consteval Cp437_Text<N> Decode(const Utf8_Literal<N>& lit) {
  Cp437_Text<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {  // the last byte is the literal's terminating NUL
    auto c = static_cast<unsigned char>(lit.bytes[i]);
    char32_t u;
    int len;
    if (c < 0x80) {
      u = c, len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      u = c & 0x1F, len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      u = c & 0x0F, len = 3;
    } else {
      u = c & 0x07, len = 4;
    }
    for (int k = 1; k < len; ++k)
      u = (u << 6) | (static_cast<unsigned char>(lit.bytes[i + k]) & 0x3F);
    i += len;
    int b = Unicode_To_Cp437(u);
    if (b < 0) Not_In_Code_Page_437();
    out.bytes[out.size++] = static_cast<char>(b);
  }
  return out;
}

}  // namespace cp437_detail

// UTF-8 to CP437 for a single character, usable where a byte is wanted: Cp437_Char(U'║') == 186.
consteval uint8_t Cp437_Char(char32_t u) {
  int b = Unicode_To_Cp437(u);
  if (b < 0) cp437_detail::Not_In_Code_Page_437();
  return static_cast<uint8_t>(b);
}

}  // namespace platform

template <platform::cp437_detail::Utf8_Literal L>
consteval auto operator""_cp() {
  return platform::cp437_detail::Decode(L);
}
