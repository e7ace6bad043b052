#include "platform/host.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "platform/dos.h"
#include "platform/host_files.h"
#include "platform/utf8.h"
#include "platform/windows/arguments.h"
#include "platform/windows/console_input.h"
#include "platform/windows/virtual_store.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {

char32_t Folded(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// A shell's wildcard match of one name: "*" any run of characters, "?" any one; letters in either
// case, as Windows' file names are.
bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (size_t i = 0;; ++i) {
      if (Matches(pattern.substr(1), name.substr(i))) return true;
      if (i == name.size()) return false;
    }
  }
  if (name.empty()) return false;
  const Utf8_Char p = Utf8_At(pattern), n = Utf8_At(name);
  const size_t p_length = p.length > 0 ? static_cast<size_t>(p.length) : 1;
  const size_t n_length = n.length > 0 ? static_cast<size_t>(n.length) : 1;
  if (pattern[0] != '?' && (p.length <= 0 || n.length <= 0 || Folded(p.code) != Folded(n.code)))
    return false;
  return Matches(pattern.substr(p_length), name.substr(n_length));
}

// A file named under Program Files stands for the copy the game reads (virtual_store.h); a
// folder stays as it is, the DOS view lists it with its store's entries.
std::string Game_File(const std::string& arg) {
  const std::string copy = win::Game_Copy(arg);
  if (copy == arg) return arg;
  const DWORD attributes = GetFileAttributesW(win::Long_Path(copy).c_str());
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? arg : copy;
}

// The names of a host directory ("X:\...\", with the separator), put into `names` once each.
void Add_Names(const std::wstring& search, std::vector<std::string>& names,
               std::unordered_set<std::wstring>& seen) {
  WIN32_FIND_DATAW d;
  HANDLE find = FindFirstFileExW((search + L"*").c_str(), FindExInfoBasic, &d,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = win::To_Utf8(d.cFileName);
    if (seen.insert(win::Name_Key(name)).second) names.push_back(name);
  } while (FindNextFileW(find, &d));
  FindClose(find);
}

// What a Unix shell makes of a wildcard in the last name of a path, which neither cmd nor
// PowerShell does for a program: the names it matches, in byte order, with the path's directory
// in front ("." and ".." only when asked for by a leading dot). A wildcard that matches nothing
// stays as it is, so that the command says what is missing. Under Program Files the names are
// the game's: the folder's and its virtual store's.
void Expand(const std::string& arg, std::vector<std::string>& args) {
  const size_t dir_length = Host_Dir_Length(arg);
  const std::string_view pattern = std::string_view(arg).substr(dir_length);
  if (pattern.find_first_of("*?") == std::string_view::npos) {
    args.push_back(arg);
    return;
  }
  const std::string dir = arg.substr(0, dir_length);
  std::wstring search = win::Long_Path(dir.empty() ? "." : dir);
  if (search.back() != L'\\') search += L'\\';
  std::vector<std::string> names;
  std::unordered_set<std::wstring> seen;
  Add_Names(search, names, seen);
  const std::string store = win::Store_Place(win::To_Utf8(search));
  if (!store.empty()) Add_Names(win::Long_Path(store), names, seen);
  std::vector<std::string> found;
  for (const std::string& name : names)
    if ((name[0] != '.' || pattern[0] == '.') && name != "." && name != ".." &&
        Matches(pattern, name))
      found.push_back(dir + name);
  if (found.empty()) {
    args.push_back(arg);
    return;
  }
  std::sort(found.begin(), found.end());
  args.insert(args.end(), found.begin(), found.end());
}

bool Pause_Wanted() {
  // Set to anything but the empty text (a length of 0 is unset or empty).
  wchar_t flag[2];
  if (GetEnvironmentVariableW(L"KORVELIN_NO_PAUSE", flag, 2) > 0) return false;
  // Only this process has the console: it was made for the program and goes with it. A shell
  // that started the program shares it and keeps it open.
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1 && Standard_Streams_Interactive();
}

}  // namespace

void Start_Host_Process() {
  // Without it, a look at an empty drive stops the program until the player answers Windows'
  // "no disk" box; with it the look fails at once (ERROR_NOT_READY: path not found, 3).
  SetErrorMode(SEM_FAILCRITICALERRORS);
}

void Pause_Before_Closing() {
  if (!Pause_Wanted()) return;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::fflush(stdout);
  std::fflush(stderr);
  std::wstring text = L"Press any key to close this window.";
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info) && info.dwCursorPosition.X != 0)
    text.insert(0, L"\r\n");
  DWORD written;
  WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  // A key typed before the text was there does not close the window unread.
  FlushConsoleInputBuffer(in);
  for (;;) {
    if (WaitForSingleObject(in, INFINITE) != WAIT_OBJECT_0) return;
    INPUT_RECORD event;
    DWORD read = 0;
    if (!ReadConsoleInputW(in, &event, 1, &read)) return;
    Pc_Key key;  // a key press, not Shift, Ctrl, Alt or a lock alone
    if (read == 1 && event.EventType == KEY_EVENT && Pc_Key_Of(event.Event.KeyEvent, key)) return;
  }
}

std::vector<std::string> win::Expanded_Arguments(const std::vector<std::string>& words) {
  std::vector<std::string> args;
  // No Windows name holds "*" or "?", so a wildcard is never taken from a file's own name.
  for (const std::string& word : words) Expand(word, args);
  return args;
}

std::vector<std::string> Host_Arguments(int argc, char** argv) {
  // The narrow argv went through the code page, which may lack a name's characters.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(win::To_Utf8(wide[i]));
  LocalFree(wide);
  return win::Expanded_Arguments(words);
}

std::vector<std::string> Game_Copies(std::vector<std::string> args) {
  for (std::string& arg : args) arg = Game_File(arg);
  return args;
}

bool Standard_Streams_Interactive() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

Host_Entry_Kind Host_Entry_At(const std::string& path, std::string& absolute) {
  const std::wstring wide = win::To_Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return Host_Entry_Kind::None;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return Host_Entry_Kind::None;
  full.resize(got);
  win::File_Facts facts;
  if (win::Facts_At(win::To_Utf8(full), facts) != Dos_Ok) return Host_Entry_Kind::None;
  absolute = win::To_Utf8(full);
  if (facts.kind == win::File_Facts::File) return Host_Entry_Kind::File;
  if (facts.kind == win::File_Facts::Directory) return Host_Entry_Kind::Directory;
  return Host_Entry_Kind::None;
}

bool Set_Current_Host_Dir(const std::string& dir) {
  return SetCurrentDirectoryW(win::To_Wide(dir).c_str()) != 0;
}

}  // namespace platform
