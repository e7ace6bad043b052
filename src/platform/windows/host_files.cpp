#include "platform/host_files.h"

#include <windows.h>

#include "platform/host_files_detail.h"
#include "platform/windows/wide.h"

namespace platform {

// The separator counts: "C:\a\b.txt" gives 5, "C:b.txt" 2 and "b.txt" 0, so directory and name
// join again as they are.
size_t Host_Dir_Length(std::string_view path) {
  const size_t end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? 0 : end + 1;
}

bool host_files_detail::For_Each_Entry(std::string_view dir,
                                       const std::function<bool(std::string_view)>& each) {
  // "C:" is that drive's current directory, as "" is the current one.
  std::wstring pattern = win::Long_Path(dir.empty() ? std::string_view(".") : dir);
  if (pattern.back() != L'\\') pattern += L'\\';
  WIN32_FIND_DATAW d;
  HANDLE find = FindFirstFileExW((pattern + L"*").c_str(), FindExInfoBasic, &d,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return false;
  // The first entry is already in d, so it is handed over before another is fetched; a false from
  // the callback ends the walk, which still returns true.
  while (each(win::To_Utf8(d.cFileName)) && FindNextFileW(find, &d)) {
  }
  FindClose(find);
  return true;
}

}  // namespace platform
