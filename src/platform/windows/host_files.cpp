/*
 * Splits a path after its directory, walks a directory's entries and copies a file. A copy is
 * written in full to a temporary file beside the target, flushed and closed, and only then renamed
 * over it, so a failure before the renaming leaves the target as it was. The step passed back
 * tells which stage failed.
 */
#include "platform/host_files.h"

#include <windows.h>

#include <vector>

#include "platform/dos.h"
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

int Copy_Host_File(std::string_view from, std::string_view to, Copy_Step& step) {
  step = Copy_Step::Reading;
  HANDLE in = CreateFileW(win::Long_Path(from).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return win::Dos_Error_Of_Windows(GetLastError());
  win::File_Facts facts;
  if (win::Facts_Of(in, facts) != Dos_Ok || facts.kind != win::File_Facts::File) {
    CloseHandle(in);
    return Dos_Access_Denied;
  }

  // The new file beside `to`, under a name of its own, hidden while it exists.
  step = Copy_Step::Creating;
  const std::wstring target = win::Long_Path(to);
  std::wstring temporary;
  HANDLE out = INVALID_HANDLE_VALUE;
  // CREATE_NEW refuses a name that exists, so a taken one moves on to the next n, up to 99;
  // another error ends the copy at once.
  for (int n = 0; out == INVALID_HANDLE_VALUE; ++n) {
    temporary =
        target + L".korvelin-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
    out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_HIDDEN, nullptr);
    const DWORD error = GetLastError();
    if (out == INVALID_HANDLE_VALUE &&
        ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || n == 99)) {
      CloseHandle(in);
      return win::Dos_Error_Of_Windows(error, true);
    }
  }
  int result = Dos_Ok;
  // Reads GetLastError, so it must run right after the failed call, before another can change the
  // code.
  auto fail = [&](Copy_Step at) {
    step = at;
    result = win::Dos_Error_Of_Windows(GetLastError(), at != Copy_Step::Reading);
  };
  std::vector<char> buffer(1 << 16);
  while (result == Dos_Ok) {
    DWORD got = 0, put = 0;
    if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      fail(Copy_Step::Reading);
      break;
    }
    if (got == 0) break;
    if (!WriteFile(out, buffer.data(), got, &put, nullptr)) {
      fail(Copy_Step::Writing);
    } else if (put < got) {
      // WriteFile succeeded here and left no error code to translate, so the result is set
      // directly.
      step = Copy_Step::Writing;
      result = Dos_Short_Write;
    }
  }
  CloseHandle(in);
  if (result == Dos_Ok && !FlushFileBuffers(out)) fail(Copy_Step::Flushing);
  // Closed even after a failure: opened without sharing, the file could not be renamed or deleted
  // while this handle lived.
  if (!CloseHandle(out) && result == Dos_Ok) fail(Copy_Step::Flushing);
  // The copy is not hidden once it has its name; it takes the name on the disk before the call
  // returns.
  if (result == Dos_Ok && !SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL))
    fail(Copy_Step::Creating);
  if (result == Dos_Ok && !MoveFileExW(temporary.c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail(Copy_Step::Replacing);
  if (result != Dos_Ok) DeleteFileW(temporary.c_str());
  return result;
}

}  // namespace platform
