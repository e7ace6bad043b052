// terminfo is read here and nowhere else: its header defines macros with everyday names
// (columns, lines), so it comes last.
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/terminal_output.h"
// clang-format off
#include <term.h>
// clang-format on

namespace platform {
namespace {

bool Locale_Is_Utf8() {
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  std::string keep = now != nullptr ? now : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* set = nl_langinfo(CODESET);
    utf8 = set != nullptr && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, keep.c_str());
  return utf8;
}

// A string capability as the bytes to send: terminfo's padding ($<5>) is for terminals on
// slow lines and is left out.
std::string String_Cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string bytes(s);
  for (size_t at; (at = bytes.find("$<")) != std::string::npos;) {
    size_t end = bytes.find('>', at);
    if (end == std::string::npos) break;
    bytes.erase(at, end + 1 - at);
  }
  return bytes;
}

bool Has_String_Cap(const char* name) {
  char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

}  // namespace

Output_Caps Read_Output_Caps(int fd) {
  Output_Caps caps;
  caps.utf8 = Locale_Is_Utf8();
  const char* term = std::getenv("TERM");
  caps.linux_console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  int error = 0;
  if (setupterm(nullptr, fd, &error) != 0) {
    caps.colours = Output_Caps::Eight;
    return caps;
  }
  caps.cannot_address = !Has_String_Cap("cup");
  int colours = tigetnum("colors");
  caps.colours = colours >= 16  ? Output_Caps::Sixteen
                 : colours >= 8 ? Output_Caps::Eight
                                : Output_Caps::Mono;
  if (!caps.utf8) {  // a UTF-8 terminal draws lines as the characters they are
    caps.acsc = String_Cap("acsc");
    caps.enter_acs = String_Cap("smacs");
    caps.exit_acs = String_Cap("rmacs");
    if (caps.enter_acs.empty() || caps.exit_acs.empty()) {
      caps.acsc.clear();  // no way in and out of the set: ASCII stand-ins only
      caps.enter_acs.clear();
      caps.exit_acs.clear();
    } else if (caps.enter_acs == "\x0e") {
      // Shift-Out draws lines only once enacs has made the line set G1, and G1 would then stay
      // so after the program (a terminal starts with ASCII there, the Linux console with the
      // line set). Designating that set as G0 draws the same and leaves G1 alone; ESC ( B puts
      // G0 back to the ASCII every terminal starts with.
      std::string init = String_Cap("enacs");
      size_t at = init.find("\x1b)");
      char set = at != std::string::npos && at + 2 < init.size() ? init[at + 2] : '0';
      caps.enter_acs = std::string("\x1b(") + set;
      caps.exit_acs = "\x1b(B";
    }
  }
  del_curterm(cur_term);
  return caps;
}

}  // namespace platform
