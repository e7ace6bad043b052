// The POSIX file services: open, read, write, position, identity (device and inode), flush
// (fsync) and close, and the primitives of the save (platform/save_protocol.h), each call made
// again when a signal interrupts it; a failed one reports the DOS code of its errno.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/posix/dos_calls.h"
#include "platform/save_protocol.h"

namespace platform {

using dos_detail::Attributes_Of;
using dos_detail::Entry_Kind;
using dos_detail::Kind_Of;
using dos_detail::Retrying;

namespace {

class Host_File_Service final : public save_detail::Saving_File_Service {
 public:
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

 protected:
  int Open_Found(const std::string& host, uint8_t attr, bool writing, int& handle) override {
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
  int Open_Path(const std::string& host, Open_Mode mode, int& handle) override {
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
    return Open_Found(host, attr, mode == Open_Mode::Read_Write, handle);
  }

  int Close_File(int handle) override {
    opened_.erase(handle);
    // Linux frees the handle even when close reports an error, so it is never made again: an
    // interrupted close has closed the file (what was written is on the disk already, the save
    // flushed it), any other error is reported.
    if (Sys().close(handle) == 0 || errno == EINTR) return Dos_Ok;
    return Dos_Error_Of(errno, true, true);
  }

  // A rename over a file that we hold open is fine here.
  void Let_Go(int) override {}

  int Facts_Of(int handle, save_detail::Host_Facts& facts) override {
    struct stat st;
    if (Retrying([&] { return Sys().fstat(handle, &st); }) != 0)
      return Dos_Error_Of(errno, true, true);
    facts = Facts_Of_Stat(st);
    return Dos_Ok;
  }

  int Facts_At(const std::string& host_path, save_detail::Host_Facts& facts) override {
    struct stat st;
    if (Retrying([&] { return Sys().stat(host_path.c_str(), &st); }) != 0) {
      const int err = errno;
      return Dos_Error_Of(err, Parent_Exists(host_path), true);
    }
    facts = Facts_Of_Stat(st);
    return Dos_Ok;
  }

  int Real_Place(int handle, save_detail::Replace_Dir& dir, std::string& name) override {
    const auto opened = opened_.find(handle);
    if (opened == opened_.end()) return Dos_Access_Denied;
    char* resolved = nullptr;
    while ((resolved = Sys().realpath(opened->second.c_str(), nullptr)) == nullptr &&
           errno == EINTR) {
    }
    if (resolved == nullptr) {
      const int err = errno;
      return Dos_Error_Of(err, Parent_Exists(opened->second), true);
    }
    const std::string real(resolved);
    std::free(resolved);
    const size_t slash = real.rfind('/');
    dir.path = real.substr(0, slash + 1);
    name = real.substr(slash + 1);
    return Dos_Ok;
  }

  // An exclusive lock of the whole open file, on a descriptor of its own. The locks belong to
  // the open file, not the process, so two of one program exclude each other as two programs
  // do, and a lock ends when its descriptor closes — also when the program is killed.
  int Take_Lock(const std::string& path, save_detail::Clock::time_point deadline,
                save_detail::Save_Lock& lock) override {
    // Non-blocking, so that a FIFO in the file's place cannot hang us; the open for the save
    // refuses it.
    const int fd = Retrying(
        [&] { return Sys().open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) {
      const int err = errno;
      return Dos_Error_Of(err, Parent_Exists(path));
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    long pause_ms = 1;
    for (;;) {
      if (Retrying([&] { return Sys().lock(fd, F_OFD_SETLK, &whole); }) == 0) break;
      const int err = errno;
      // A file system that keeps no locks saves without one (the rename is all or nothing all
      // the same).
      if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP) break;
      if (err != EAGAIN && err != EACCES) return Give_Up(fd, Dos_Error_Of(err, true, true));
      const auto left = deadline - save_detail::Clock::now();
      if (left <= save_detail::Clock::duration::zero()) return Give_Up(fd, Dos_Lock_Violation);
      const auto pause =
          std::min<save_detail::Clock::duration>(left, std::chrono::milliseconds(pause_ms));
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
      const struct timespec wait {
        static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)
      };
      Sys().nanosleep(&wait, nullptr);  // an interrupted pause only tries sooner
      pause_ms = std::min(pause_ms * 2, 50L);
    }
    struct stat st;
    if (Retrying([&] { return Sys().fstat(fd, &st); }) != 0)
      return Give_Up(fd, Dos_Error_Of(errno));
    lock = {fd, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return Dos_Ok;
  }

  void Drop_Lock(save_detail::Save_Lock& lock) override {
    if (lock.token >= 0) Sys().close(static_cast<int>(lock.token));
    lock.token = -1;
  }

  int Open_Dir(save_detail::Replace_Dir& dir) override {
    const std::string path = dir.path.empty() ? std::string(".") : dir.path;
    const int fd =
        Retrying([&] { return Sys().open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return Dos_Error_Of(errno, false, true);
    dir.handle = fd;
    return Dos_Ok;
  }

  void Close_Dir(save_detail::Replace_Dir& dir) override {
    if (dir.handle >= 0) Sys().close(static_cast<int>(dir.handle));
    dir.handle = -1;
  }

  void Remove(const save_detail::Replace_Dir& dir, const std::string& name) override {
    Retrying([&] { return Sys().unlinkat(static_cast<int>(dir.handle), name.c_str(), 0); });
  }

  int Create_Copy(const save_detail::Replace_Dir& dir, const std::string& name,
                  intptr_t& copy) override {
    const int fd = Retrying([&] {
      return Sys().create_at(static_cast<int>(dir.handle), name.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0) return errno == EEXIST ? Copy_Exists : Dos_Error_Of(errno, true, true);
    copy = fd;
    return Dos_Ok;
  }

  // Owner and group first (changing them clears the set-id bits), then the mode. A copy that
  // would belong to someone else than the file does is not made: the owner would lose it.
  int Keep_Owner(intptr_t copy, const save_detail::Host_Facts& of, bool owner_too) override {
    const int fd = static_cast<int>(copy);
    struct stat made;
    if (Retrying([&] { return Sys().fstat(fd, &made); }) != 0)
      return Dos_Error_Of(errno, true, true);
    if (owner_too && (made.st_uid != of.owner || made.st_gid != of.group) &&
        Retrying([&] { return Sys().fchown(fd, of.owner, of.group); }) != 0)
      return Dos_Error_Of(errno, true, true);
    if (Retrying([&] { return Sys().fchmod(fd, of.mode & 07777); }) != 0)
      return Dos_Error_Of(errno, true, true);
    return Dos_Ok;
  }

  int Write_Copy(intptr_t copy, const char* bytes, size_t size) override {
    for (size_t done = 0; done < size;) {
      const ssize_t put =
          Retrying([&] { return Sys().write(static_cast<int>(copy), bytes + done, size - done); });
      if (put < 0) return Dos_Error_Of(errno, true, true);
      if (put == 0) return Dos_Short_Write;
      done += static_cast<size_t>(put);
    }
    return Dos_Ok;
  }

  int Flush_Copy(intptr_t copy) override { return Flush(static_cast<int>(copy)); }

  // The new file is locked before anyone can open it, until its save is on the disk.
  int Finish_Copy(intptr_t copy, const save_detail::Host_Facts&) override {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    Retrying([&] { return Sys().lock(static_cast<int>(copy), F_OFD_SETLK, &whole); });
    return Dos_Ok;
  }

  int Rename(const save_detail::Replace_Dir& dir, intptr_t&, const std::string& copy_name,
             const std::string& name, bool& transient) override {
    transient = false;
    const int d = static_cast<int>(dir.handle);
    if (Retrying([&] { return Sys().renameat(d, copy_name.c_str(), d, name.c_str()); }) != 0)
      return Dos_Error_Of(errno, true, true);
    return Dos_Ok;
  }

  // Some file systems say with EINVAL that a directory cannot be flushed.
  int Flush_Dir(const save_detail::Replace_Dir& dir) override {
    if (Retrying([&] { return Sys().fsync(static_cast<int>(dir.handle)); }) != 0 && errno != EINVAL)
      return Dos_Error_Of(errno, true, true);
    return Dos_Ok;
  }

  void Close_Copy(intptr_t copy) override { Sys().close(static_cast<int>(copy)); }

 private:
  static const dos_detail::Host_Calls& Sys() { return dos_detail::Calls(); }

  static save_detail::Host_Facts Facts_Of_Stat(const struct stat& st) {
    save_detail::Host_Facts f;
    f.device = static_cast<uint64_t>(st.st_dev);
    f.index = static_cast<uint64_t>(st.st_ino);
    f.size = static_cast<int64_t>(st.st_size);
    f.links = static_cast<uint32_t>(st.st_nlink);
    f.owner = st.st_uid;
    f.group = st.st_gid;
    f.mode = st.st_mode;
    return f;
  }

  static bool Parent_Exists(const std::string& host_path) {
    size_t slash = host_path.rfind('/');
    // "x.scn" is in ".".
    std::string parent = slash == std::string::npos ? "." : host_path.substr(0, slash + 1);
    struct stat st;
    return Retrying([&] { return Sys().stat(parent.c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
  }

  // Closes a descriptor that is given up on an error; the error reported is the first one.
  static int Give_Up(int fd, int error) {
    Sys().close(fd);
    return error;
  }

  std::map<int, std::string> opened_;  // the host path of every open handle
};

Host_File_Service host_files;

}  // namespace

save_detail::Saving_File_Service& save_detail::Host_Service() {
  return host_files;
}

}  // namespace platform
