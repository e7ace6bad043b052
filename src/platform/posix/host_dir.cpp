/*
 * Finds how a name is really spelled in a directory, ignoring ASCII case only, by scanning the
 * entries. An empty result means either no match or a directory that could not be opened.
 */
#include "platform/host_dir.h"

#include <dirent.h>

#include <cerrno>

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
  const std::string path = dir.empty() ? std::string(".") : std::string(dir);
  DIR* d = nullptr;
  while ((d = opendir(path.c_str())) == nullptr && errno == EINTR) {
  }
  if (d == nullptr) return {};
  std::string found;
  while (const dirent* e = readdir(d)) {
    const std::string_view entry = e->d_name;
    if (!Equal_Ignoring_Case(entry, name)) continue;
    if (entry == name) {
      found = entry;
      break;
    }
    // readdir gives no fixed order, so the lowest spelling in byte order wins: "README" beats
    // "Readme" when "readme" is sought.
    if (found.empty() || entry < found) found = entry;
  }
  closedir(d);
  return found;
}

}  // namespace platform
