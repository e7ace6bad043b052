#include "platform/windows/shares.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/windows/wide.h"

namespace platform::win {

namespace {

// The shares met so far, each with its letter.
struct Share_Drives {
  std::vector<std::pair<char, std::string>> shares;  // "\\server\share", no "\" at the end
} share_drives;

}  // namespace

void Init_Share_Drives() {
  share_drives = Share_Drives{};
}

bool Same_Text(std::string_view a, std::string_view b) {
  const std::wstring wa = To_Wide(a), wb = To_Wide(b);
  return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool Split_Share(std::string_view path, std::string& share, size_t& rest) {
  size_t from = 0;
  if (path.starts_with("\\\\?\\UNC\\"))
    from = 8;
  else if (path.size() > 2 && (path[0] == '\\' || path[0] == '/') &&
           (path[1] == '\\' || path[1] == '/') && path[2] != '?' && path[2] != '.')
    from = 2;
  else
    return false;
  const size_t server_end = path.find_first_of("\\/", from);
  if (server_end == std::string_view::npos || server_end == from) return false;
  size_t share_end = path.find_first_of("\\/", server_end + 1);
  if (share_end == std::string_view::npos) share_end = path.size();
  if (share_end == server_end + 1) return false;
  share = "\\\\";
  share += path.substr(from, server_end - from);
  share += '\\';
  share += path.substr(server_end + 1, share_end - server_end - 1);
  rest = share_end;
  return true;
}

char Share_Letter(const std::string& share) {
  for (const auto& [letter, known] : share_drives.shares)
    if (Same_Text(known, share)) return letter;
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    bool taken = (drives >> (letter - 'A') & 1) != 0;
    for (const auto& known : share_drives.shares) taken = taken || known.first == letter;
    if (!taken) {
      share_drives.shares.emplace_back(letter, share);
      return letter;
    }
  }
  return 0;
}

const std::string* Share_Of_Letter(char letter) {
  for (const auto& [known, share] : share_drives.shares)
    if (known == letter) return &share;
  return nullptr;
}

}  // namespace platform::win
