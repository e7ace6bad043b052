// The Windows file services: handles of CreateFileW opened as others may share them (so a file
// another program holds without sharing is refused, 5), ReadFile and WriteFile in full,
// FlushFileBuffers, and the identity of a file as its volume's serial number and its index there.
// A save is all or nothing: a new copy beside the file, flushed, then put in its place by
// ReplaceFileW, which keeps the file's attributes and security. Two saves of one file exclude
// each other by a lock (LockFileEx) on one byte far beyond any end, so the lock keeps other
// savers out without keeping anyone from reading the file.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {

int Last_Error(bool writing = false) {
  return win::Dos_Error_Of_Windows(GetLastError(), writing);
}

// The byte the save lock covers.
constexpr DWORD Lock_Offset_High = 0x7FFFFFFF, Lock_Offset_Low = 0xFFFFFFF0;

bool Try_Lock(HANDLE h, DWORD& error) {
  OVERLAPPED at{};
  at.Offset = Lock_Offset_Low;
  at.OffsetHigh = Lock_Offset_High;
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  error = GetLastError();
  return false;
}

class Windows_File_Service final : public File_Service {
 public:
  int Open(std::string_view dos_path, int& handle) override {
    std::string host;
    uint8_t attr = 0;
    if (int e = Resolve_Dos_Path(dos_path, host, attr)) return e;
    return Open_Host(host, attr, handle);
  }

  int Open_Host_Path(std::string_view host_path, Open_Mode mode, int& handle) override {
    const std::string host(host_path);
    if (mode == Open_Mode::Read_Write_Held) return Open_Held(host, handle);
    win::File_Facts facts;
    if (int e = win::Facts_At(host, facts)) return e;
    if (facts.kind == win::File_Facts::Other) return Dos_Access_Denied;
    uint8_t attr = facts.attr;
    if (mode == Open_Mode::Read) attr &= ~Attr_Read_Only;
    return Open_Host(host, attr, handle,
                     mode != Open_Mode::Read_Where_Writable && mode != Open_Mode::Read);
  }

  void Release_Held() override {
    for (const Held& h : held_) CloseHandle(h.handle);
    held_.clear();
  }

  int Open_Again(const File_Identity& id, int& handle) override {
    if (id.host_path.empty()) return Dos_File_Not_Found;
    const Clock::time_point deadline = Lock_Deadline();
    for (;;) {
      win::File_Facts facts;
      if (int e = win::Facts_At(id.host_path, facts)) return e;
      if (int e = Open_Host(id.host_path, facts.attr, handle)) return e;
      File_Identity now;
      int e = Identity(handle, now);
      // Another file in the loaded one's place: another program saved it (by putting a new copy
      // in its place, as this program does too) or replaced it.
      if (e == Dos_Ok && !(now == id)) e = Dos_Sharing_Violation;
      if (e == Dos_Ok) e = Lock(handle, id.host_path, deadline);
      if (e == Dos_Ok) return Dos_Ok;
      Close(handle);
      if (e != Moved) return e;
    }
  }

  int Save(int handle, const std::vector<Save_Span>& spans, Save_Step& step) override {
    step = Save_Step::Checking;
    const auto opened = opened_.find(handle);
    if (opened == opened_.end()) return Dos_Access_Denied;
    HANDLE h = opened->second.handle;
    // A symbolic link leads to the real file: that is what is replaced, in its own directory.
    std::wstring real = Final_Path(h);
    if (real.empty()) return Last_Error(true);
    win::File_Facts file, there;
    if (int e = win::Facts_Of(h, file)) return e;
    if (int e = win::Facts_At(win::To_Utf8(real), there)) return e;
    if (file.volume != there.volume || file.index != there.index) return Dos_Sharing_Violation;
    // Other names of the file would keep the old bytes.
    if (file.links > 1) {
      step = Save_Step::Other_Names;
      return Dos_Access_Denied;
    }
    if (!dos_detail::Spans_Within(spans, static_cast<int64_t>(file.size))) return Dos_Short_Read;

    const size_t slash = real.rfind(L'\\');
    const std::wstring dir = real.substr(0, slash + 1), name = real.substr(slash + 1);
    New_Copy copy;
    if (int e = Write_Copy(h, file, dir, name, spans, copy, step)) return e;

    step = Save_Step::Replacing;
    CloseHandle(copy.handle);  // flushed; ReplaceFileW wants it closed
    copy.handle = INVALID_HANDLE_VALUE;
    if (!ReplaceFileW(real.c_str(), copy.path.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr))
      return Last_Error(true);
    copy.replaced = true;
    // NTFS journals the renaming itself; there is no directory of its own to flush.
    step = Save_Step::Flushing_Directory;

    // Our holds of the old file end with it: it is no longer at its place, and a program that
    // waits for its lock must get it soon, then find the new file there. This handle becomes the
    // new file, still locked.
    for (size_t i = 0; i < held_.size();)
      if (held_[i].volume == file.volume && held_[i].index == file.index) {
        CloseHandle(held_[i].handle);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    HANDLE now = CreateFileW(real.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD ignored = 0;
    if (now != INVALID_HANDLE_VALUE && Try_Lock(now, ignored)) {
      CloseHandle(h);
      opened->second.handle = now;
      opened->second.shares_held_lock = false;
    } else if (now != INVALID_HANDLE_VALUE) {
      CloseHandle(now);
    }
    return Dos_Ok;
  }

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
    return Seek_To(h, offset) ? Dos_Ok : Last_Error();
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

  int Close(int handle) override {
    auto open = opened_.find(handle);
    if (open == opened_.end()) return Dos_Access_Denied;
    HANDLE h = open->second.handle;
    opened_.erase(open);
    // Closing ends the handle's lock too.
    return CloseHandle(h) ? Dos_Ok : Last_Error(true);
  }

 private:
  using Clock = std::chrono::steady_clock;
  // Lock's answer when the wait outlasted the file: its place holds another one now.
  static constexpr int Moved = -1;

  struct Open_File {
    HANDLE handle;
    std::string host;               // where it was opened
    bool shares_held_lock = false;  // opened through a held handle
  };
  struct Held {
    HANDLE handle;
    uint32_t volume;
    uint64_t index;
  };

  // The new copy of a file being saved, deleted again unless it replaced the file.
  struct New_Copy {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;
    bool replaced = false;
    ~New_Copy() {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
      if (!path.empty() && !replaced) DeleteFileW(path.c_str());
    }
  };

  static Clock::time_point Lock_Deadline() {
    return Clock::now() + std::chrono::milliseconds(dos_detail::Save_Lock_Wait());
  }

  static bool Seek_To(HANDLE h, int64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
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

  // The path of the file behind a handle, links resolved ("\\?\C:\...").
  static std::wstring Final_Path(HANDLE h) {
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

  // Takes the save lock of the file behind the handle, asleep between tries until the deadline
  // (33 then). Locks belong to the open file, so two handles of one program exclude each other
  // as two programs do, and a lock ends when its handle closes — also when the program is
  // killed. Once locked, the path must still name the file: a save that held the lock before us
  // may have put a new file in its place (Moved).
  int Lock(int handle, const std::string& path, Clock::time_point deadline) {
    HANDLE h = Handle_Of(handle);
    DWORD pause_ms = 1;
    // A held lock is not taken again: its owner would wait for itself.
    const auto open = opened_.find(handle);
    const bool held = open != opened_.end() && open->second.shares_held_lock;
    while (!held) {
      DWORD error = 0;
      if (Try_Lock(h, error)) break;
      // A file system that keeps no locks saves without one (the replacing is all or nothing
      // all the same).
      if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) break;
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_SHARING_VIOLATION &&
          error != ERROR_IO_PENDING)
        return win::Dos_Error_Of_Windows(error, true);
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return Dos_Lock_Violation;
      const auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
      Sleep(std::min<DWORD>(pause_ms, static_cast<DWORD>(std::max<int64_t>(1, left_ms))));
      pause_ms = std::min<DWORD>(pause_ms * 2, 50);
    }
    win::File_Facts at, locked;
    if (int e = win::Facts_At(path, at)) return e;
    if (int e = win::Facts_Of(h, locked)) return e;
    return at.volume == locked.volume && at.index == locked.index ? Dos_Ok : Moved;
  }

  // Open_Host_Path's Read_Write_Held: opened, locked, and the lock kept beyond Close by a handle
  // of our own on the same open file.
  int Open_Held(const std::string& host, int& handle) {
    const Clock::time_point deadline = Lock_Deadline();
    for (;;) {
      if (int e = Open_Host_Path(host, Open_Mode::Read_Write, handle)) return e;
      const int locked = Lock(handle, host, deadline);
      if (locked == Dos_Ok) {
        HANDLE kept = INVALID_HANDLE_VALUE;
        win::File_Facts facts;
        int e = Dos_Ok;
        if (!DuplicateHandle(GetCurrentProcess(), Handle_Of(handle), GetCurrentProcess(), &kept, 0,
                             FALSE, DUPLICATE_SAME_ACCESS))
          e = Last_Error();
        else
          e = win::Facts_Of(kept, facts);
        if (e != Dos_Ok) {
          if (kept != INVALID_HANDLE_VALUE) CloseHandle(kept);
          Close(handle);
          return e;
        }
        held_.push_back({kept, facts.volume, facts.index});
        return Dos_Ok;
      }
      Close(handle);
      if (locked != Moved) return locked;
    }
  }

  // The copy, from creating it beside the file to flushing it: hidden while it exists, as its
  // name starts with a dot on Linux. Its name is the file's own: only a save that holds the
  // file's lock uses it, so one found there was left by a save that was killed, and goes.
  static int Write_Copy(HANDLE file_handle, const win::File_Facts& file, const std::wstring& dir,
                        const std::wstring& name, const std::vector<Save_Span>& spans,
                        New_Copy& copy, Save_Step& step) {
    step = Save_Step::Creating;
    const std::wstring path = dir + L"." + name + L".korvelin-save";
    for (int tries = 0; copy.handle == INVALID_HANDLE_VALUE; ++tries) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // a left copy may be read-only
      DeleteFileW(path.c_str());
      copy.handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
      const DWORD error = GetLastError();
      if (copy.handle == INVALID_HANDLE_VALUE &&
          ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || tries == 9))
        return win::Dos_Error_Of_Windows(error, true);
    }
    copy.path = path;
    // The owner, the security and the attributes are the file's by ReplaceFileW.
    step = Save_Step::Writing;
    if (!Seek_To(file_handle, 0)) return Last_Error(true);
    std::vector<char> chunk(64 * 1024);
    int64_t at = 0;
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file_handle, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr))
        return Last_Error(true);
      if (got == 0) break;
      const int64_t end = at + got;
      if (!dos_detail::Apply_Spans(chunk.data(), at, static_cast<size_t>(got), spans)) {
        step = Save_Step::Checking;
        return Dos_Sharing_Violation;
      }
      int put = 0;
      if (int e = Write_All(copy.handle, chunk.data(), static_cast<int>(got), put)) return e;
      if (put < static_cast<int>(got)) return Dos_Short_Write;
      at = end;
    }
    // Cut or grown while we read, by a program that does not lock: what we read is no state the
    // file had.
    if (at != static_cast<int64_t>(file.size)) {
      step = Save_Step::Checking;
      return Dos_Sharing_Violation;
    }
    step = Save_Step::Flushing;
    if (!FlushFileBuffers(copy.handle)) return Last_Error(true);
    return Dos_Ok;
  }

  HANDLE Handle_Of(int handle) const {
    auto open = opened_.find(handle);
    return open == opened_.end() ? INVALID_HANDLE_VALUE : open->second.handle;
  }

  int Open_Host(const std::string& host, uint8_t attr, int& handle, bool writing = true) {
    if (attr & (Attr_Directory | Attr_Read_Only)) return Dos_Access_Denied;
    // Others may read, write, rename and delete meanwhile, as on Linux; the identity check of a
    // save sees a file that was replaced.
    HANDLE h =
        CreateFileW(win::Long_Path(host).c_str(), GENERIC_READ | (writing ? GENERIC_WRITE : 0),
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Last_Error();
    win::File_Facts facts;
    const int e = win::Facts_Of(h, facts);
    if (e != Dos_Ok || facts.kind != win::File_Facts::File) {
      CloseHandle(h);
      return e != Dos_Ok ? e : Dos_Access_Denied;  // a device, a pipe
    }
    // A file this program holds is opened through the held handle, which shares its lock.
    bool shares_held_lock = false;
    for (const Held& held : held_)
      if (writing && held.volume == facts.volume && held.index == facts.index) {
        CloseHandle(h);
        if (!DuplicateHandle(GetCurrentProcess(), held.handle, GetCurrentProcess(), &h, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
          return Last_Error();
        shares_held_lock = true;
        break;
      }
    handle = next_handle_++;
    opened_[handle] = Open_File{h, host, shares_held_lock};
    return Dos_Ok;
  }

  std::map<int, Open_File> opened_;
  std::vector<Held> held_;  // files locked from their load to their save
  int next_handle_ = 5;     // after DOS's five standard handles
};

Windows_File_Service host_files;

}  // namespace

File_Service& Host_Files() {
  return host_files;
}

}  // namespace platform
