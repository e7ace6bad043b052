#include "platform/windows/virtual_store.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shlobj.h>

#include <utility>
#include <vector>

#include "platform/windows/wide.h"

namespace platform::win {
namespace {

struct Virtual_Store {
  bool known = false;
  std::vector<std::wstring> program_files;  // absolute, no final "\"
  std::wstring store;                       // %LOCALAPPDATA%\VirtualStore; empty: none known
} virtual_store;

std::wstring Without_Final_Separator(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// An environment variable, else the known folder; empty when neither is there.
std::wstring Folder(const wchar_t* variable, int known_folder) {
  std::vector<wchar_t> value(MAX_PATH);
  for (;;) {
    const DWORD n =
        GetEnvironmentVariableW(variable, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) break;
    if (n < value.size()) return Without_Final_Separator(std::wstring(value.data(), n));
    value.resize(n);
  }
  wchar_t path[MAX_PATH];
  if (known_folder >= 0 &&
      SHGetFolderPathW(nullptr, known_folder, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK)
    return Without_Final_Separator(path);
  return {};
}

// An absolute path as Windows names it: no "\\?\" in front, "\" between names, no "." or "..".
// The DOS view's paths are so already; only others are made so by Windows.
std::wstring Plain(std::string_view host_path) {
  std::wstring path = To_Wide(host_path);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  const bool absolute =
      path.starts_with(L"\\\\") || (path.size() >= 3 && path[1] == L':' && path[2] == L'\\');
  if (!absolute || path.find(L"\\.") != std::wstring::npos) path = Long_Path(host_path);
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

// Whether `folder` is the path or one of its folders.
bool Is_Under(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  return CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL &&
         (path.size() == folder.size() || path[folder.size()] == L'\\');
}

}  // namespace

void Init_Virtual_Store() {
  virtual_store = Virtual_Store{};
  virtual_store.known = true;
  const std::pair<const wchar_t*, int> folders[] = {{L"ProgramFiles", CSIDL_PROGRAM_FILES},
                                                    {L"ProgramFiles(x86)", CSIDL_PROGRAM_FILESX86},
                                                    {L"ProgramW6432", -1}};
  for (const auto& [variable, known_folder] : folders) {
    std::wstring folder = Folder(variable, known_folder);
    if (folder.size() > 3 && folder[1] == L':') virtual_store.program_files.push_back(folder);
  }
  const std::wstring local = Folder(L"LOCALAPPDATA", CSIDL_LOCAL_APPDATA);
  if (!local.empty()) virtual_store.store = local + L"\\VirtualStore";
}

std::string Store_Place(std::string_view host_path) {
  if (!virtual_store.known) Init_Virtual_Store();
  if (virtual_store.store.empty()) return {};
  const std::wstring path = Plain(host_path);
  for (const std::wstring& folder : virtual_store.program_files)
    if (Is_Under(path, folder))  // the store mirrors the path from its drive's root
      return To_Utf8(virtual_store.store + path.substr(2));
  return {};
}

std::string Game_Copy(std::string_view host_path) {
  std::string copy = Store_Place(host_path);
  if (copy.empty()) return std::string(host_path);
  if (GetFileAttributesW(Long_Path(copy).c_str()) == INVALID_FILE_ATTRIBUTES)
    return std::string(host_path);
  return copy;
}

}  // namespace platform::win
