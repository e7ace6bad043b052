// The POSIX file services: open, read, write, position, identity (device and inode), flush
// (fsync) and close, each call made again when a signal interrupts it; a failed one reports
// the DOS code of its errno.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/posix/dos_calls.h"

namespace platform {

using dos_detail::Attributes_Of;
using dos_detail::Kind_Of;
using dos_detail::Retrying;

namespace {

class Host_File_Service final : public File_Service {
 public:
  int Open(std::string_view dos_path, int& handle) override {
    std::string host;
    uint8_t attr = 0;
    if (int e = Resolve_Dos_Path(dos_path, host, attr)) return e;
    return Open_Host(host, attr, handle);
  }

  int Open_Host_Path(std::string_view host_path, Open_Mode mode, int& handle) override {
    const std::string host(host_path);
    struct stat st;
    const size_t slash = host.rfind('/');
    // Missing: 2 when the directory it would be in is there, else 3.
    if (Retrying([&] { return Sys().stat(host.c_str(), &st); }) != 0) {
      const int err = errno;  // before the parent is looked at
      return Dos_Error_Of(err, Parent_Exists(host));
    }
    if (Kind_Of(st.st_mode) == Entry_Kind::Other) return Dos_Access_Denied;
    const std::string_view name =
        std::string_view(host).substr(slash == std::string::npos ? 0 : slash + 1);
    uint8_t attr = Attributes_Of(AT_FDCWD, host.c_str(), name, st);
    if (mode == Open_Mode::Read) attr &= ~Attr_Read_Only;
    return Open_Host(host, attr, handle, mode == Open_Mode::Read_Write);
  }

  int Open_Again(const File_Identity& id, int& handle) override {
    if (id.host_path.empty()) return Dos_File_Not_Found;
    struct stat st;
    if (Retrying([&] { return Sys().stat(id.host_path.c_str(), &st); }) != 0) {
      const int err = errno;  // before the parent is looked at
      return Dos_Error_Of(err, Parent_Exists(id.host_path));
    }
    size_t slash = id.host_path.rfind('/');
    std::string_view name = std::string_view(id.host_path).substr(slash + 1);
    if (int e = Open_Host(id.host_path, Attributes_Of(AT_FDCWD, id.host_path.c_str(), name, st),
                          handle))
      return e;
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
    while (done < count) {
      ssize_t n = Retrying([&] {
        return Sys().read(handle, static_cast<char*>(buffer) + done,
                          static_cast<size_t>(count - done));
      });
      if (n < 0) return Dos_Error_Of(errno);
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return Dos_Ok;
  }

  int Write(int handle, const void* buffer, int count, int& done) override {
    done = 0;
    while (done < count) {
      ssize_t n = Retrying([&] {
        return Sys().write(handle, static_cast<const char*>(buffer) + done,
                           static_cast<size_t>(count - done));
      });
      if (n < 0) return Dos_Error_Of(errno, true, true);
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return Dos_Ok;
  }

  int Seek(int handle, int64_t offset) override {
    off_t at = Retrying([&] { return Sys().lseek(handle, static_cast<off_t>(offset), SEEK_SET); });
    return at < 0 ? Dos_Error_Of(errno) : Dos_Ok;
  }

  int Identity(int handle, File_Identity& id) override {
    struct stat st;
    if (Retrying([&] { return Sys().fstat(handle, &st); }) != 0) return Dos_Error_Of(errno);
    auto place = opened_.find(handle);
    id = File_Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                       place == opened_.end() ? std::string() : place->second};
    return Dos_Ok;
  }

  int Length(int handle, int64_t& length) override {
    struct stat st;
    if (Retrying([&] { return Sys().fstat(handle, &st); }) != 0) return Dos_Error_Of(errno);
    length = static_cast<int64_t>(st.st_size);
    return Dos_Ok;
  }

  int Flush(int handle) override {
    return Retrying([&] { return Sys().fsync(handle); }) != 0 ? Dos_Error_Of(errno, true, true)
                                                              : Dos_Ok;
  }

  int Close(int handle) override {
    opened_.erase(handle);
    // Linux frees the handle even when close reports an error, so it is never made again: an
    // interrupted close has closed the file (what was written is on the disk already, the save
    // flushed it), any other error is reported.
    if (Sys().close(handle) == 0 || errno == EINTR) return Dos_Ok;
    return Dos_Error_Of(errno, true, true);
  }

 private:
  static const dos_detail::Host_Calls& Sys() { return dos_detail::Calls(); }

  static bool Parent_Exists(const std::string& host_path) {
    size_t slash = host_path.rfind('/');
    // "x.scn" is in ".".
    std::string parent = slash == std::string::npos ? "." : host_path.substr(0, slash + 1);
    struct stat st;
    return Retrying([&] { return Sys().stat(parent.c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
  }

  // Closes a handle that is given up on an error; the error reported is the first one.
  static int Give_Up(int fd, int error) {
    Sys().close(fd);
    return error;
  }

  int Open_Host(const std::string& host, uint8_t attr, int& handle, bool writing = true) {
    if (attr & (Attr_Directory | Attr_Read_Only)) return Dos_Access_Denied;
    // Non-blocking, so that a FIFO put in the file's place since the lookup cannot hang us; the
    // check below refuses it at once.
    int fd = Retrying([&] {
      return Sys().open(host.c_str(),
                        (writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) return Dos_Error_Of(errno);
    struct stat st;
    if (Retrying([&] { return Sys().fstat(fd, &st); }) != 0)
      return Give_Up(fd, Dos_Error_Of(errno));
    if (!S_ISREG(st.st_mode)) return Give_Up(fd, Dos_Access_Denied);
    int flags = Retrying([&] { return Sys().fcntl(fd, F_GETFL, 0); });
    if (flags < 0 || Retrying([&] { return Sys().fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); }) < 0)
      return Give_Up(fd, Dos_Error_Of(errno));
    opened_[fd] = host;
    handle = fd;
    return Dos_Ok;
  }

  std::map<int, std::string> opened_;  // the host path of every open handle
};

Host_File_Service host_files;

}  // namespace

File_Service& Host_Files() {
  return host_files;
}

}  // namespace platform
