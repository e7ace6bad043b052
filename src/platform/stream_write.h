// Writing a report to a standard stream whole.
//
// The C library's streams give up on a write that a signal interrupted (they mark the stream
// failed and drop what was in their buffer), although nothing is wrong with the stream; here such
// a write, and one that took only part of the text, is simply made again, as every other call
// to the host is.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

// What the stream holds buffered, then text, all of it. False when the stream cannot take it (a
// closed pipe, a full disk); what was written before stays written.
bool Write_All(std::FILE* stream, std::string_view text);

}  // namespace platform
