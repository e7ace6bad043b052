// Pieces of the DOS view shared by its two halves: the pure rules (dos_names.cpp) and the host
// side (dos.cpp). Not for use outside platform/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos_detail {

// A mask as DOS expands it: 8 name bytes and 3 extension bytes, '?' where anything goes.
void Mask_Pattern(std::string_view mask, uint8_t pattern[11]);
// An 8.3 name blank-padded into the same 11 bytes ("." and ".." stay in the name field).
void Fcb_Form(std::string_view dos_name, uint8_t fcb[11]);
bool Pattern_Matches(const uint8_t pattern[11], const uint8_t fcb[11]);

// Dos_Names over views, so the host side needs no copies of its names.
std::vector<std::string> Dos_Names_Of(const std::vector<std::string_view>& host_names);

inline char Ascii_Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace platform::dos_detail
