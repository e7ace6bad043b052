/*
 * Searches a directory in one pass, the callback keeping the best match so far in a captured
 * string.
 */
#include "platform/host_files.h"

#include "platform/host_files_detail.h"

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
  std::string found;
  host_files_detail::For_Each_Entry(dir, [&](std::string_view entry) {
    if (!Equal_Ignoring_Case(entry, name)) return true;
    if (entry == name) {
      // An exact match replaces even a bytewise smaller one kept earlier.
      found = entry;
      return false;
    }
    // For "readme", entries "Readme" then "README" leave "README", as 'E' (69) sorts before 'e'
    // (101).
    if (found.empty() || entry < found) found = entry;
    return true;
  });
  return found;
}

}  // namespace platform
