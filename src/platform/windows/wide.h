// Text and paths between the program's UTF-8 and Windows' UTF-16. Not for use outside platform/.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::win {

// UTF-8 to UTF-16 and back. A name Windows gives with an unpaired surrogate keeps it (encoded as
// its own three bytes), so that the name leads back to the same file.
std::wstring To_Wide(std::string_view utf8);
std::string To_Utf8(std::wstring_view utf16);

// A file name as Windows compares names (letters in either case alike), for looking one up.
std::wstring Name_Key(std::string_view utf8_name);

// A host path as the W calls take it: absolute ("\\?\C:\..."), so that no length limit applies;
// a relative path is taken from the current directory, "/" stands for "\".
std::wstring Long_Path(std::string_view host_path);

// The DOS code for a failed call's GetLastError(). `writing` turns a full disk into a short
// write and a device fault into a write fault (a read fault otherwise). Windows' own codes 2, 3,
// 4 and 5 are DOS's; a file another program holds (a sharing or lock violation) is 5.
int Dos_Error_Of_Windows(DWORD error, bool writing = false);

// What a look at the file itself (links followed) tells: the DOS attribute byte, whether it is a
// directory, a file on a disk, or something else (a device, a pipe).
struct File_Facts {
  enum Kind : uint8_t { File, Directory, Other } kind = Other;
  uint8_t attr = 0;
  FILETIME written{};
  uint64_t size = 0;
  uint32_t links = 1;  // names of the file (hard links)
  uint32_t volume = 0;
  uint64_t index = 0;
};
// The facts of an open handle, or a DOS code.
int Facts_Of(HANDLE handle, File_Facts& facts);
// The facts of the file at a host path, or a DOS code.
int Facts_At(std::string_view host_path, File_Facts& facts);

// The DOS attribute byte of Windows' attributes: read-only, hidden, system, archive and
// directory are DOS's own bits.
uint8_t Dos_Attributes(DWORD attributes);
// A file time (UTC) as DOS's packed local date-time, by the time zone's rules for that date.
uint32_t Dos_Time_Of_File_Time(const FILETIME& utc);

}  // namespace platform::win
