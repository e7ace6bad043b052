// TEMPORARY: stands in for the picker's entry until the picker lands on main; delete this file
// at that merge. Every pick ends as if left with Esc, so no operation runs.
#include "picker/pick_file.h"

void Pick_File(CountedString&, std::string_view, int16_t& code) {
  code = Pick_Escaped;
}
