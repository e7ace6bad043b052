// The Windows file services: handles of CreateFileW opened for reading and writing as others
// may (so a file another program holds without sharing is refused, 5), ReadFile and WriteFile
// in full, FlushFileBuffers for a save, and the identity of a file as its volume's serial number
// and the file's index on it.
#include <windows.h>

#include <map>
#include <string>

#include "platform/dos.h"
#include "platform/windows/wide.h"

namespace platform {
namespace {

int Last_Error(bool writing = false) {
  return win::Dos_Error_Of_Windows(GetLastError(), writing);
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
    win::File_Facts facts;
    if (int e = win::Facts_At(host, facts)) return e;
    if (facts.kind == win::File_Facts::Other) return Dos_Access_Denied;
    uint8_t attr = facts.attr;
    if (mode == Open_Mode::Read) attr &= ~Attr_Read_Only;
    return Open_Host(host, attr, handle, mode == Open_Mode::Read_Write);
  }

  int Open_Again(const File_Identity& id, int& handle) override {
    if (id.host_path.empty()) return Dos_File_Not_Found;
    win::File_Facts facts;
    if (int e = win::Facts_At(id.host_path, facts)) return e;
    if (int e = Open_Host(id.host_path, facts.attr, handle)) return e;
    File_Identity now;
    if (int e = Identity(handle, now)) {
      Close(handle);
      return e;
    }
    if (!(now == id)) {
      Close(handle);
      return Dos_File_Not_Found;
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
    while (done < count) {
      DWORD n = 0;
      if (!WriteFile(h, static_cast<const char*>(buffer) + done,
                     static_cast<DWORD>(count - done), &n, nullptr))
        return Last_Error(true);
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return Dos_Ok;
  }

  int Seek(int handle, int64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    HANDLE h = Handle_Of(handle);
    if (h == INVALID_HANDLE_VALUE) return Dos_Access_Denied;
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

  int Close(int handle) override {
    auto open = opened_.find(handle);
    if (open == opened_.end()) return Dos_Access_Denied;
    HANDLE h = open->second.handle;
    opened_.erase(open);
    return CloseHandle(h) ? Dos_Ok : Last_Error(true);
  }

 private:
  struct Open_File {
    HANDLE handle;
    std::string host;  // where it was opened
  };

  HANDLE Handle_Of(int handle) const {
    auto open = opened_.find(handle);
    return open == opened_.end() ? INVALID_HANDLE_VALUE : open->second.handle;
  }

  int Open_Host(const std::string& host, uint8_t attr, int& handle, bool writing = true) {
    if (attr & (Attr_Directory | Attr_Read_Only)) return Dos_Access_Denied;
    // Others may read, write, rename and delete meanwhile, as on Linux; the identity check of a
    // save sees a file that was replaced.
    HANDLE h = CreateFileW(win::Long_Path(host).c_str(),
                           GENERIC_READ | (writing ? GENERIC_WRITE : 0),
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

  std::map<int, Open_File> opened_;
  int next_handle_ = 5;  // after DOS's five standard handles
};

Windows_File_Service host_files;

}  // namespace

File_Service& Host_Files() {
  return host_files;
}

}  // namespace platform
