// The Windows file services: handles of CreateFileW opened as others may share them (so a file
// another program holds without sharing is refused, 5), ReadFile and WriteFile in full,
// FlushFileBuffers, the identity of a file as its volume's serial number and its index there,
// and the primitives of the save (platform/save_protocol.h).
//
// Windows renames over a file only when no handle is open on it (unless by the POSIX-semantics
// rename of Windows 10, which tolerates handles that share deletion), so the save lock holds no
// handle of the file: it is a named mutex of the file's normalised final path, which every
// process that names the file however (another case, a link, a short name) finds alike, and
// which the system lets go of when its owner dies. The copy takes the file's place by
// SetFileInformationByHandle's POSIX-semantics rename where the system has it, else by
// MoveFileExW: both rename at once, so the name always names the old file or the new one.
// (ReplaceFileW is not used: it moves the old file aside before the copy comes in, and a kill
// between the two leaves no file at the name.)
#include "platform/windows/dos_files.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/save_protocol.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {

using save_detail::Clock;

int Last_Error(bool writing = false) {
  return win::Dos_Error_Of_Windows(GetLastError(), writing);
}

constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attribute bits a new copy takes from the file it replaces: the archive bit is set, as for
// any file that changed.
constexpr DWORD Kept_Attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The path of the file behind a handle, links resolved ("\\?\C:\...").
std::wstring Final_Path(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n + 1);
  }
}

// The final path and the facts of the file at a host path, from a handle that asks for no
// access and is closed at once (it must not stand in the way of another program's rename).
int Place_Of(const std::string& host_path, std::wstring& place, win::File_Facts& facts) {
  HANDLE h = CreateFileW(win::Long_Path(host_path).c_str(), 0, Share_All, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Last_Error();
  int e = win::Facts_Of(h, facts);
  if (e == Dos_Ok && (place = Final_Path(h)).empty()) e = Last_Error();
  CloseHandle(h);
  return e;
}

// The save lock's name: a hash of the place, since a mutex's name is limited in length. Global,
// so that saves in other sessions (another user, a remote desktop) are kept out too.
std::wstring Lock_Name(const std::wstring& place, bool global) {
  uint64_t a = 14695981039346656037ull, b = 1099511628211ull * 31;  // FNV-1a, twice
  for (const wchar_t c : place) {
    a = (a ^ static_cast<uint16_t>(c)) * 1099511628211ull;
    b = (b ^ static_cast<uint16_t>(c)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  }
  wchar_t tag[40];
  swprintf(tag, 40, L"%016llx%016llx", static_cast<unsigned long long>(a),
           static_cast<unsigned long long>(b));
  return std::wstring(global ? L"Global\\" : L"Local\\") + L"korvelin-save-" + tag;
}

class Windows_File_Service final : public save_detail::Saving_File_Service {
 public:
  int Read(int handle, void* buffer, int count, int& done) override {
    done = 0;
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
    while (done < count) {
      DWORD n = 0;
      if (!ReadFile(h, static_cast<char*>(buffer) + done, static_cast<DWORD>(count - done), &n,
                    nullptr))
        return Last_Error();
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return Dos_Ok;
  }

  int Write(int handle, const void* buffer, int count, int& done) override {
    done = 0;
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
    return Write_All(h, buffer, count, done);
  }

  int Seek(int handle, int64_t offset) override {
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) ? Dos_Ok : Last_Error();
  }

  int Identity(int handle, File_Identity& id) override {
    auto open = opened_.find(handle);
    if (open == opened_.end()) return Dos_Access_Denied;
    win::File_Facts facts;
    if (int e = win::Facts_Of(open->second.handle, facts)) return e;
    id = File_Identity{facts.volume, facts.index, open->second.host};
    return Dos_Ok;
  }

  int Length(int handle, int64_t& length) override {
    LARGE_INTEGER size;
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
    if (!GetFileSizeEx(h, &size)) return Last_Error();
    length = size.QuadPart;
    return Dos_Ok;
  }

  int Flush(int handle) override {
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
    return FlushFileBuffers(h) ? Dos_Ok : Last_Error(true);
  }

 protected:
  int Open_Found(const std::string& host, uint8_t attr, bool writing, int& handle) override {
    if (attr & (Attr_Directory | Attr_Read_Only)) return Dos_Access_Denied;
    // Others may read, write, rename and delete meanwhile, as on Linux; the identity check of a
    // save sees a file that was replaced.
    HANDLE h =
        CreateFileW(win::Long_Path(host).c_str(), GENERIC_READ | (writing ? GENERIC_WRITE : 0),
                    Share_All, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Last_Error();
    win::File_Facts facts;
    const int e = win::Facts_Of(h, facts);
    if (e != Dos_Ok || facts.kind != win::File_Facts::File) {
      CloseHandle(h);
      return e != Dos_Ok ? e : Dos_Access_Denied;  // a device, a pipe
    }
    handle = next_handle_++;
    opened_[handle] = Open_File{h, host};
    return Dos_Ok;
  }
  int Open_Path(const std::string& host, Open_Mode mode, int& handle) override {
    win::File_Facts facts;
    if (int e = win::Facts_At(host, facts)) return e;
    if (facts.kind == win::File_Facts::Other) return Dos_Access_Denied;
    uint8_t attr = facts.attr;
    if (mode == Open_Mode::Read) attr &= ~Attr_Read_Only;
    return Open_Found(host, attr, mode == Open_Mode::Read_Write, handle);
  }

  int Close_File(int handle) override {
    auto open = opened_.find(handle);
    if (open == opened_.end()) return Dos_Access_Denied;
    HANDLE h = open->second.handle;
    opened_.erase(open);
    return h == INVALID_HANDLE_VALUE || CloseHandle(h) ? Dos_Ok : Last_Error(true);
  }

  void Let_Go(int handle) override {
    auto open = opened_.find(handle);
    if (open == opened_.end() || open->second.handle == INVALID_HANDLE_VALUE) return;
    CloseHandle(open->second.handle);
    open->second.handle = INVALID_HANDLE_VALUE;
  }

  int Facts_Of(int handle, save_detail::Host_Facts& facts) override {
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
    win::File_Facts f;
    if (int e = win::Facts_Of(h, f)) return e;
    facts = Host_Facts_Of(f);
    return Dos_Ok;
  }

  int Facts_At(const std::string& host_path, save_detail::Host_Facts& facts) override {
    win::File_Facts f;
    if (int e = win::Facts_At(host_path, f)) return e;
    facts = Host_Facts_Of(f);
    return Dos_Ok;
  }

  int Real_Place(int handle, save_detail::Replace_Dir& dir, std::string& name) override {
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
    const std::wstring real = Final_Path(h);
    if (real.empty()) return Last_Error(true);
    const size_t slash = real.rfind(L'\\');
    dir.path = win::To_Utf8(real.substr(0, slash + 1));
    name = win::To_Utf8(real.substr(slash + 1));
    return Dos_Ok;
  }

  // The mutex of the file's place, waited for without a handle of the file open. A mutex
  // belongs to the thread that holds it and may be taken again by it, so a second lock of the
  // same place in this process is refused here, as another process would be kept waiting.
  int Take_Lock(const std::string& path, Clock::time_point deadline,
                save_detail::Save_Lock& lock) override {
    for (;;) {
      std::wstring place;
      win::File_Facts facts;
      if (int e = Place_Of(path, place, facts)) return e;
      const std::wstring name = Lock_Name(place, true);
      if (std::any_of(mutexes_.begin(), mutexes_.end(),
                      [&](const auto& m) { return m.second == name; })) {
        std::this_thread::sleep_until(deadline);
        return Dos_Lock_Violation;
      }
      HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
      // Made by another user, whose mutex we may not use: the session's own then.
      if (m == nullptr && GetLastError() == ERROR_ACCESS_DENIED)
        m = CreateMutexW(nullptr, FALSE, Lock_Name(place, false).c_str());
      if (m == nullptr) return Last_Error(true);
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // Abandoned: its owner ended without letting go, and the file is whole all the same.
      const DWORD got = WaitForSingleObject(m, static_cast<DWORD>(std::max<int64_t>(0, left)));
      if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
        const int e = got == WAIT_TIMEOUT ? Dos_Lock_Violation : Last_Error(true);
        CloseHandle(m);
        return e;
      }
      std::wstring now;
      int e = Place_Of(path, now, facts);
      if (e == Dos_Ok && now == place) {
        lock = {reinterpret_cast<intptr_t>(m), facts.volume, facts.index};
        mutexes_[lock.token] = name;
        return Dos_Ok;
      }
      // The path leads elsewhere now (a link changed): that place's lock is the one.
      ReleaseMutex(m);
      CloseHandle(m);
      if (e != Dos_Ok) return e;
    }
  }

  void Drop_Lock(save_detail::Save_Lock& lock) override {
    if (lock.token == -1) return;
    HANDLE m = reinterpret_cast<HANDLE>(lock.token);
    ReleaseMutex(m);
    CloseHandle(m);
    mutexes_.erase(lock.token);
    lock.token = -1;
  }

  // Windows has no handle of a directory to keep, nor a flush of it: NTFS journals the rename.
  int Open_Dir(save_detail::Replace_Dir&) override { return Dos_Ok; }
  void Close_Dir(save_detail::Replace_Dir&) override {}
  int Flush_Dir(const save_detail::Replace_Dir&) override { return Dos_Ok; }

  void Remove(const save_detail::Replace_Dir& dir, const std::string& name) override {
    const std::wstring path = win::Long_Path(dir.path + name);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a left copy may be read-only
    DeleteFileW(path.c_str());
  }

  // Hidden while it exists, as its name starts with a dot on Linux; nobody else reads or writes
  // it, but it may be renamed while open (MoveFileExW does that).
  int Create_Copy(const save_detail::Replace_Dir& dir, const std::string& name,
                  intptr_t& copy) override {
    HANDLE h =
        CreateFileW(win::Long_Path(dir.path + name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                    FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                 ? Copy_Exists
                 : win::Dos_Error_Of_Windows(error, true);
    }
    copy = reinterpret_cast<intptr_t>(h);
    return Dos_Ok;
  }

  // The owner is whoever saves, and the security the folder's, as for any new file there; the
  // attributes come at Finish_Copy.
  int Keep_Owner(intptr_t, const save_detail::Host_Facts&, bool) override { return Dos_Ok; }

  int Write_Copy(intptr_t copy, const char* bytes, size_t size) override {
    int done = 0;
    if (int e = Write_All(reinterpret_cast<HANDLE>(copy), bytes, static_cast<int>(size), done))
      return e;
    return done < static_cast<int>(size) ? Dos_Short_Write : Dos_Ok;
  }

  int Flush_Copy(intptr_t copy) override {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(copy)) ? Dos_Ok : Last_Error(true);
  }

  int Finish_Copy(intptr_t copy, const save_detail::Host_Facts& of) override {
    FILE_BASIC_INFO info{};  // times of 0 stay as they are
    info.CreationTime.QuadPart = static_cast<LONGLONG>(of.created);
    info.FileAttributes = (of.mode & Kept_Attributes) | FILE_ATTRIBUTE_ARCHIVE;
    return SetFileInformationByHandle(reinterpret_cast<HANDLE>(copy), FileBasicInfo, &info,
                                      sizeof info)
               ? Dos_Ok
               : Last_Error(true);
  }

  int Rename(const save_detail::Replace_Dir& dir, intptr_t& copy, const std::string& copy_name,
             const std::string& name, bool& transient) override {
    const std::wstring target = win::Long_Path(dir.path + name);
    DWORD error = ERROR_SUCCESS;
    if (posix_rename_ && Posix_Rename(reinterpret_cast<HANDLE>(copy), target, error)) return Dos_Ok;
    // Not there before Windows 10 1607, nor on every file system, nor under wine.
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
        error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED ||
        error == ERROR_INVALID_LEVEL)
      posix_rename_ = false;
    if (!posix_rename_) {
      if (MoveFileExW(win::Long_Path(dir.path + copy_name).c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Dos_Ok;
      error = GetLastError();
    }
    // Another program has the file open for a moment. Access is denied also while a program
    // holds the file open and the rename cannot take its place; not when the file is read-only,
    // which no wait mends. The folder is writable: the copy was made in it.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    transient = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & FILE_ATTRIBUTE_READONLY) == 0);
    return win::Dos_Error_Of_Windows(error, true);
  }

  void Close_Copy(intptr_t copy) override { CloseHandle(reinterpret_cast<HANDLE>(copy)); }

 private:
  struct Open_File {
    HANDLE handle;
    std::string host;  // where it was opened
  };

  static save_detail::Host_Facts Host_Facts_Of(const win::File_Facts& f) {
    save_detail::Host_Facts facts;
    facts.device = f.volume;
    facts.index = f.index;
    facts.size = static_cast<int64_t>(f.size);
    facts.links = f.links;
    facts.mode = f.attributes;
    facts.created = uint64_t{f.created.dwHighDateTime} << 32 | f.created.dwLowDateTime;
    return facts;
  }

  // The rename of an open file over another that others may hold open, if they share deletion.
  static bool Posix_Rename(HANDLE copy, const std::wstring& target, DWORD& error) {
    constexpr DWORD Replace_If_Exists = 0x1, Posix_Semantics = 0x2;
    constexpr int Rename_Info_Ex = 22;  // FileRenameInfoEx, of Windows 10 1607
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // The Flags of the Ex form share their place with ReplaceIfExists.
    const DWORD flags = Replace_If_Exists | Posix_Semantics;
    std::memcpy(buffer.data(), &flags, sizeof flags);
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.data(), target.size() * sizeof(wchar_t));
    if (SetFileInformationByHandle(copy, static_cast<FILE_INFO_BY_HANDLE_CLASS>(Rename_Info_Ex),
                                   buffer.data(), static_cast<DWORD>(buffer.size())))
      return true;
    error = GetLastError();
    return false;
  }

  static int Write_All(HANDLE h, const void* buffer, int count, int& done) {
    done = 0;
    while (done < count) {
      DWORD n = 0;
      if (!WriteFile(h, static_cast<const char*>(buffer) + done, static_cast<DWORD>(count - done),
                     &n, nullptr))
        return Last_Error(true);
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return Dos_Ok;
  }

  HANDLE Handle_Of(int handle) const {
    auto open = opened_.find(handle);
    return open == opened_.end() ? INVALID_HANDLE_VALUE : open->second.handle;
  }

  std::map<int, Open_File> opened_;
  std::map<intptr_t, std::wstring> mutexes_;  // the save locks this process holds, by name
  int next_handle_ = 5;                       // after DOS's five standard handles
  bool posix_rename_ = true;                  // until the system says it has none
};

Windows_File_Service host_files;

}  // namespace

save_detail::Saving_File_Service& save_detail::Host_Service() {
  return host_files;
}

std::wstring win::Save_Lock_Name(const std::string& host_path) {
  std::wstring place;
  win::File_Facts facts;
  return Place_Of(host_path, place, facts) == Dos_Ok ? Lock_Name(place, true) : std::wstring();
}

}  // namespace platform
