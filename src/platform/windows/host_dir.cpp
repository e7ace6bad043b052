/*
 * Looks through a directory for the entry whose name equals a given one when ASCII case is
 * ignored; the exact spelling ends the search, and an empty string means no match or no listing.
 */
#include "platform/host_dir.h"

#include <windows.h>

#include "platform/windows/wide.h"

namespace platform {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Equal_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::string Host_Name_Ignoring_Case(std::string_view dir, std::string_view name) {
  std::string pattern(dir.empty() ? std::string_view(".\\") : dir);
  // A bare drive such as "C:" gets no backslash, which would turn its current directory into its
  // root.
  if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
  WIN32_FIND_DATAW d;
  HANDLE find = FindFirstFileExW((win::Long_Path(pattern) + L"*").c_str(), FindExInfoBasic, &d,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return {};
  std::string found;
  do {
    const std::string entry = win::To_Utf8(d.cFileName);
    if (!Equal_Ignoring_Case(entry, name)) continue;
    if (entry == name) {
      found = entry;
      break;
    }
    // Of "Readme" and "README" for "readme", "README" wins in either listing order, as its bytes
    // sort first.
    if (found.empty() || entry < found) found = entry;
  } while (FindNextFileW(find, &d));
  FindClose(find);
  return found;
}

}  // namespace platform
