#include "platform/windows/wide.h"

#include <vector>

#include "platform/dos.h"
#include "platform/utf8.h"

namespace platform::win {

// Every pass consumes at least one byte, so malformed text still ends the loop. No character needs
// more UTF-16 units than it has UTF-8 bytes, so the reserve is enough.
std::wstring To_Wide(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const Utf8_Char c = Utf8_At(s.substr(i));
    char32_t code = c.code;
    size_t length = c.length > 0 ? static_cast<size_t>(c.length) : 0;
    // A lone surrogate of a Windows name, as To_Utf8 wrote it (ED A0..BF xx).
    if (length == 0 && i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xED &&
        (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0 &&
        (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80) {
      // ED A0 80 gives 0xD000 | 0x20 << 6 | 0 = 0xD800, and ED BF BF gives 0xDFFF, the two ends of
      // the surrogate range.
      code = 0xD000 | (static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6 |
             (static_cast<unsigned char>(s[i + 2]) & 0x3F);
      length = 3;
    }
    if (length == 0) {  // a byte that starts no character
      out += L'\xFFFD';
      // Only one byte is skipped, so a good character right after a bad byte is still read.
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its upper ten bits make 0xD83D and its lower ten 0xDE00.
      code -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code);
    }
    i += length;
  }
  return out;
}

std::string To_Utf8(std::wstring_view w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t c = static_cast<uint16_t>(w[i]);
    // A high surrogate at the end, or with no low one after it, stays as it is and takes the
    // three-byte branch below, the form To_Wide reads back.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size()) {
      const uint32_t low = static_cast<uint16_t>(w[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        // The low half is used up here; the loop's own increment passes the high one.
        ++i;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring Name_Key(std::string_view utf8_name) {
  const std::wstring wide = To_Wide(utf8_name);
  std::wstring upper(wide.size(), L'\0');
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                              static_cast<int>(wide.size()), upper.data(),
                              static_cast<int>(upper.size()), nullptr, nullptr, 0);
  return n == static_cast<int>(wide.size()) ? upper : wide;
}

std::wstring Long_Path(std::string_view host_path) {
  std::wstring path = To_Wide(host_path);
  // Done before the prefix goes on, because Windows does not turn "/" into "\" in a "\\?\" path.
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  if (path.starts_with(L"\\\\?\\")) return path;
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;  // let the call that uses it report the fault
    // On success n is the length without the terminator; when the buffer is too small it is the
    // size needed with it. The loop asks again after growing, since the current directory may have
    // changed meanwhile.
    if (n < full.size()) {
      std::wstring absolute(full.data(), n);
      // "\\server\share\f" becomes "\\?\UNC\server\share\f"; its own two backslashes are dropped.
      if (absolute.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + absolute.substr(2);
      return L"\\\\?\\" + absolute;
    }
    full.resize(n);
  }
}

int Dos_Error_Of_Windows(DWORD error, bool writing) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return Dos_File_Not_Found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:
      return Dos_Path_Not_Found;
    case ERROR_TOO_MANY_OPEN_FILES:
      return Dos_Too_Many_Open_Files;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      // Without `writing`, as when a create finds the disk full, the answer is access denied.
      return writing ? Dos_Short_Write : Dos_Access_Denied;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return writing ? Dos_Write_Fault : Dos_Read_Fault;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:  // another program holds the file
    case ERROR_LOCK_VIOLATION:     // another program locked the bytes
    default:                       // and everything DOS has no word for
      return Dos_Access_Denied;
  }
}

uint8_t Dos_Attributes(DWORD attributes) {
  // Read-only and archive are dropped for a directory: 0x13 becomes 0x12.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return static_cast<uint8_t>(Attr_Directory |
                                (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)));
  return static_cast<uint8_t>(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
}

uint32_t Dos_Time_Of_File_Time(const FILETIME& utc) {
  SYSTEMTIME u, local;
  if (!FileTimeToSystemTime(&utc, &u) || !SystemTimeToTzSpecificLocalTime(nullptr, &u, &local))
    return Dos_First_Time;
  return Pack_Date_Time(
      Date_Time{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
}

int Facts_Of(HANDLE handle, File_Facts& facts) {
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    facts = File_Facts{};
    // An unknown type is either a real answer or a failure, and only GetLastError tells them
    // apart.
    return type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR
               ? Dos_Error_Of_Windows(GetLastError())
               : Dos_Ok;
  }
  // On this failure the caller's facts stay as they were.
  if (!GetFileInformationByHandle(handle, &info)) return Dos_Error_Of_Windows(GetLastError());
  facts.kind =
      info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? File_Facts::Directory : File_Facts::File;
  facts.attr = Dos_Attributes(info.dwFileAttributes);
  facts.written = info.ftLastWriteTime;
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low 0
  // mean 4 GiB.
  facts.size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  facts.links = info.nNumberOfLinks;
  facts.volume = info.dwVolumeSerialNumber;
  facts.index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  return Dos_Ok;
}

int Facts_At(std::string_view host_path, File_Facts& facts) {
  // No access asked for: only the facts are read, so that a file another program holds opens
  // too; backup semantics, so that a directory opens.
  HANDLE h = CreateFileW(Long_Path(host_path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Dos_Error_Of_Windows(GetLastError());
  // Facts_Of has already turned any error into a DOS code, so CloseHandle cannot disturb it.
  const int e = Facts_Of(h, facts);
  CloseHandle(h);
  return e;
}

}  // namespace platform::win
