// The Windows side of the DOS view: the real drive letters, directories read with
// FindFirstFileExW (the basic information, fetched in large blocks: one call gives an entry's
// kind, attributes, time and size, so no entry is looked at again), UTF-16 paths of any length.
//
// A folder on a network share has a drive letter of its own here (platform/windows/shares.h).
#include <windows.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/windows/shares.h"
#include "platform/windows/virtual_store.h"
#include "platform/windows/wide.h"

namespace platform {

Dir_Table::~Dir_Table() = default;  // Windows keeps nothing open between reading and details

namespace dos_detail {

const char Host_Separator = '\\';

namespace {

// Gives 0 for anything but an ASCII letter, which callers use as the test for a valid drive.
char Upper_Letter(wchar_t c) {
  return c >= L'a' && c <= L'z'   ? static_cast<char>(c - L'a' + 'A')
         : c >= L'A' && c <= L'Z' ? static_cast<char>(c)
                                  : 0;
}

bool Drive_Present(char letter) {
  return letter >= 'A' && letter <= 'Z' &&
         (win::Share_Of_Letter(letter) != nullptr ||
          (GetLogicalDrives() >> (letter - 'A') & 1) != 0);
}

// The process's current directory as a host path.
std::string Current_Dir() {
  std::vector<wchar_t> dir(MAX_PATH);
  for (;;) {
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
    if (n == 0) return {};
    if (n < dir.size()) return win::To_Utf8(std::wstring_view(dir.data(), n));
    dir.resize(n);
  }
}

// A drive's root or a share's: no "." or ".." there.
bool Is_Root(const std::string& host_dir) {
  std::string share;
  size_t rest = 0;
  if (win::Split_Share(host_dir, share, rest))
    return host_dir.find_first_not_of("\\/", rest) == host_dir.npos;
  return host_dir.size() == 3 && host_dir[1] == ':';
}

Entry_Kind Kind_Of(const win::File_Facts& facts) {
  return facts.kind == win::File_Facts::File        ? Entry_Kind::File
         : facts.kind == win::File_Facts::Directory ? Entry_Kind::Directory
                                                    : Entry_Kind::Other;
}

Entry_Details Details_Of(Entry_Kind kind, uint8_t attr, const FILETIME& written, uint64_t size) {
  Entry_Details d;
  d.attr = attr;
  d.time = win::Dos_Time_Of_File_Time(written);
  d.size = kind == Entry_Kind::File ? Saturated_Size(static_cast<int64_t>(size)) : 0;
  d.read = true;
  return d;
}

// A symbolic link or junction is seen as what it leads to.
bool Is_Link(const WIN32_FIND_DATAW& d) {
  // dwReserved0 holds a reparse tag only when the attribute is set, so the attribute is tested
  // first. Reparse points with other tags count as ordinary entries, described by their own
  // attributes.
  return (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (d.dwReserved0 == IO_REPARSE_TAG_SYMLINK || d.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// Reads one directory: `each` gets every entry but "." and ".." (host name, kind, details); the
// times of those two go into `dots` where given. A DOS code.
template <typename Each>
int Read_Dir(const std::string& dir, Dir_Table* dots, Each&& each) {
  WIN32_FIND_DATAW d;
  HANDLE find = FindFirstFileExW((win::Long_Path(dir) + L"*").c_str(), FindExInfoBasic, &d,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // An empty root has no entry at all; any other directory has "." and "..".
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Dos_Ok;
    const int e = win::Dos_Error_Of_Windows(error);
    return e == Dos_File_Not_Found ? Dos_Path_Not_Found : e;
  }
  struct Closer {
    HANDLE h;
    ~Closer() { FindClose(h); }
  } closer{find};
  do {
    const std::wstring_view name = d.cFileName;
    if (name == L"." || name == L"..") {
      if (dots != nullptr)
        (name == L"." ? dots->self_time : dots->parent_time) =
            win::Dos_Time_Of_File_Time(d.ftLastWriteTime);
      continue;
    }
    std::string host = win::To_Utf8(name);
    Entry_Kind kind = Entry_Kind::Other;
    Entry_Details details;
    if (Is_Link(d)) {
      win::File_Facts facts;
      if (win::Facts_At(dir + host, facts) != Dos_Ok) continue;  // leads nowhere
      kind = Kind_Of(facts);
      details = Details_Of(kind, facts.attr, facts.written, facts.size);
    } else {
      kind = d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Entry_Kind::Directory
             : d.dwFileAttributes & FILE_ATTRIBUTE_DEVICE  ? Entry_Kind::Other
                                                           : Entry_Kind::File;
      details = Details_Of(kind, win::Dos_Attributes(d.dwFileAttributes), d.ftLastWriteTime,
                           uint64_t{d.nFileSizeHigh} << 32 | d.nFileSizeLow);
    }
    each(std::move(host), kind, details);
  } while (FindNextFileW(find, &d));
  return Dos_Ok;
}

}  // namespace

int Read_Entries(const std::string& host_dir, bool /*keep_open*/, Dir_Table& table) {
  table.host_dir = host_dir;
  table.root = Is_Root(host_dir);
  table.dots_detailed = true;
  const auto add = [&](std::string&& host, Entry_Kind kind, const Entry_Details& details) {
    table.names.Add(host, kind);
    table.details.push_back(details);
  };
  const std::string store = win::Store_Place(host_dir);
  if (store.empty()) return Read_Dir(host_dir, &table, add);

  // Under Program Files, the folder as the game sees it: its entries and its virtual store's,
  // each name once, the store's entry where both have it. A folder that only the store has is
  // there too.
  struct Entry {
    std::string host;
    Entry_Kind kind;
    Entry_Details details;
  };
  std::vector<Entry> entries;
  std::unordered_map<std::wstring, size_t> place;
  const int real = Read_Dir(host_dir, &table,
                            [&](std::string&& host, Entry_Kind kind, const Entry_Details& details) {
                              place.emplace(win::Name_Key(host), entries.size());
                              entries.push_back({std::move(host), kind, details});
                            });
  const int stored =
      Read_Dir(store, real == Dos_Ok ? nullptr : &table,
               [&](std::string&& host, Entry_Kind kind, const Entry_Details& details) {
                 const auto [at, is_new] = place.emplace(win::Name_Key(host), entries.size());
                 if (is_new)
                   entries.push_back({std::move(host), kind, details});
                 else
                   entries[at->second] = {std::move(host), kind, details};
               });
  if (real != Dos_Ok && (real != Dos_Path_Not_Found || stored != Dos_Ok)) return real;
  for (Entry& e : entries) add(std::move(e.host), e.kind, e.details);
  return Dos_Ok;
}

Entry_Details Detail(const Dir_Table& table, size_t i) {
  const Entry_Kind kind = table.names.Kind(i);
  const std::string_view host = table.names.Host(i);
  win::File_Facts facts;
  if (win::Facts_At(win::Game_Copy(table.host_dir + std::string(host)), facts) == Dos_Ok &&
      Kind_Of(facts) == kind)
    return Details_Of(kind, facts.attr, facts.written, facts.size);
  Entry_Details gone;
  gone.attr = Attributes_Before_Details(kind, host);
  gone.time = Dos_First_Time;
  gone.read = true;
  return gone;
}

void Detail_Dots(Dir_Table& table) {
  table.dots_detailed = true;  // read with the entries
}

std::string Game_Copy_Of(const std::string& host_path) {
  return win::Game_Copy(host_path);
}

int Look_At(std::string& host_path, Entry_Kind& kind, uint8_t& attr) {
  host_path = Game_Copy_Of(host_path);
  win::File_Facts facts;
  if (int e = win::Facts_At(host_path, facts)) return e;
  kind = Kind_Of(facts);
  attr = facts.attr;
  return Dos_Ok;
}

bool Drive_Root(char letter, std::string& root) {
  if (!Drive_Present(letter)) return false;
  if (const std::string* share = win::Share_Of_Letter(letter))
    root = *share + '\\';
  else
    root = {letter, ':', '\\'};
  return true;
}

bool Split_Host_Path(std::string_view path, char& drive, std::vector<std::string_view>& names) {
  std::string share;
  size_t start = 0;
  if (win::Split_Share(path, share, start)) {
    drive = win::Share_Letter(share);
  } else {
    if (path.starts_with("\\\\?\\")) path.remove_prefix(4);
    if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return false;
    drive = Upper_Letter(static_cast<unsigned char>(path[0]));
    start = 3;
  }
  if (drive == 0) return false;
  names.clear();
  for (size_t i = start; i <= path.size();) {
    size_t j = std::min(path.find_first_of("\\/", i), path.size());
    if (j > i && path.substr(i, j - i) != ".") names.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return true;
}

char Current_Drive() {
  std::string share;
  size_t rest = 0;
  if (win::Split_Share(Current_Dir(), share, rest)) {
    const char letter = win::Share_Letter(share);
    if (letter != 0) return letter;
  }
  wchar_t dir[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, dir);
  // A current directory too long for the buffer still starts with its drive.
  if (n >= 2 && (n >= MAX_PATH || dir[1] == L':')) {
    std::wstring whole(n, L'\0');
    if (n >= MAX_PATH && GetCurrentDirectoryW(n, whole.data()) == 0) return 'C';
    const wchar_t* p = n >= MAX_PATH ? whole.c_str() : dir;
    if (std::wstring_view(p).starts_with(L"\\\\?\\")) p += 4;
    if (p[0] != 0 && p[1] == L':' && Upper_Letter(p[0]) != 0) return Upper_Letter(p[0]);
  }
  return 'C';
}

int Current_Host_Dir(char letter, std::string& dir) {
  std::wstring drive_path;
  if (letter == 0) {
    drive_path = L".";
  } else if (const std::string* on_share = win::Share_Of_Letter(letter)) {
    // A share has no current directory of its own: the process's, when it lies there.
    dir = Current_Dir();
    std::string share;
    size_t rest = 0;
    if (!win::Split_Share(dir, share, rest) || !win::Same_Text(share, *on_share))
      dir = *on_share + '\\';
    return Dos_Ok;
  } else {
    if (!Drive_Present(letter)) return Dos_Invalid_Drive;
    drive_path = {static_cast<wchar_t>(letter), L':'};  // that drive's own current directory
  }
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    DWORD n =
        GetFullPathNameW(drive_path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return Dos_Path_Not_Found;
    if (n < full.size()) {
      dir = win::To_Utf8(std::wstring_view(full.data(), n));
      return Dos_Ok;
    }
    full.resize(n);
  }
}

}  // namespace dos_detail
}  // namespace platform
