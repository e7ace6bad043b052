// The POSIX file services: open, read, write, position, identity (device and inode), flush
// (fsync) and close, each call made again when a signal interrupts it; a failed one reports
// the DOS code of its errno.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/posix/dos_calls.h"

namespace platform {

using dos_detail::Attributes_Of;
using dos_detail::Entry_Kind;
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
    if (mode == Open_Mode::Read_Write_Held) return Open_Held(host, handle);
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

  // Open_Host_Path's Read_Write_Held: opened, locked, and the lock kept beyond Close by a handle
  // of our own on the same open file.
  int Open_Held(const std::string& host, int& handle) {
    const Clock::time_point deadline = Lock_Deadline();
    for (;;) {
      if (int e = Open_Host_Path(host, Open_Mode::Read_Write, handle)) return e;
      const int locked = Lock(handle, host, deadline);
      if (locked == Dos_Ok) {
        struct stat st;
        const int kept = Retrying([&] { return Sys().fcntl(handle, F_DUPFD_CLOEXEC, 0); });
        if (kept < 0 || Retrying([&] { return Sys().fstat(kept, &st); }) != 0) {
          const int e = Dos_Error_Of(errno);
          if (kept >= 0) Sys().close(kept);
          Close(handle);
          return e;
        }
        held_.push_back({kept, st.st_dev, st.st_ino});
        return Dos_Ok;
      }
      Close(handle);
      if (locked != Moved) return locked;
    }
  }

  void Release_Held() override {
    for (const Held& h : held_) Sys().close(h.fd);
    held_.clear();
  }

  int Open_Again(const File_Identity& id, int& handle) override {
    if (id.host_path.empty()) return Dos_File_Not_Found;
    const Clock::time_point deadline = Lock_Deadline();
    for (;;) {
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
      int e = Identity(handle, now);
      // Another file in the loaded one's place: another program saved it (by renaming a new
      // copy over it, as this program does too) or replaced it.
      if (e == Dos_Ok && !(now == id)) e = Dos_Sharing_Violation;
      if (e == Dos_Ok) e = Lock(handle, id.host_path, deadline);
      if (e == Dos_Ok) return Dos_Ok;
      Close(handle);
      if (e != Moved) return e;
    }
  }

  // All or nothing, by a new copy renamed over the file rather than by writes in place: one
  // write() into a file can be cut short between pages by a kill and is not atomic when the
  // power fails, while a rename either happened or did not. The copy is made from the bytes
  // read just now under the lock, so whatever another program changed outside the spans is
  // kept, and flushed before the rename; the directory is flushed after it.
  int Save(int handle, const std::vector<Save_Span>& spans, Save_Step& step) override {
    step = Save_Step::Checking;
    const auto opened = opened_.find(handle);
    if (opened == opened_.end()) return Dos_Access_Denied;
    // A symbolic link leads to the real file: that is what is replaced, in its own directory,
    // and the link stays a link.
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
    struct stat file, there;
    if (Retrying([&] { return Sys().fstat(handle, &file); }) != 0 ||
        Retrying([&] { return Sys().stat(real.c_str(), &there); }) != 0)
      return Dos_Error_Of(errno, true, true);
    if (file.st_dev != there.st_dev || file.st_ino != there.st_ino) return Dos_Sharing_Violation;
    // Other names of the file would keep the old bytes: a save that changes only one of them
    // is not what a hard link is for, so nothing is written.
    if (file.st_nlink > 1) {
      step = Save_Step::Other_Names;
      return Dos_Access_Denied;
    }
    if (!dos_detail::Spans_Within(spans, file.st_size)) return Dos_Short_Read;

    const size_t slash = real.rfind('/');
    const std::string dir = slash == 0 ? "/" : real.substr(0, slash);
    const std::string name = real.substr(slash + 1);
    const int dir_fd =
        Retrying([&] { return Sys().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dir_fd < 0) return Dos_Error_Of(errno, true, true);
    New_Copy copy{dir_fd, -1, {}, false};
    const int e = Write_Copy(handle, file, name, spans, copy, step);
    if (e == Dos_Ok) {
      // Our holds of the old file end with it: it is no longer at its place, and a program that
      // waits for its lock must get it soon, then find the new file there.
      for (size_t i = 0; i < held_.size();)
        if (held_[i].device == file.st_dev && held_[i].inode == file.st_ino) {
          Sys().close(held_[i].fd);
          held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          ++i;
        }
    }
    return e;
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

  using Clock = std::chrono::steady_clock;
  // Lock's answer when the wait outlasted the file: its place holds another one now.
  static constexpr int Moved = -1;

  static Clock::time_point Lock_Deadline() {
    return Clock::now() + std::chrono::milliseconds(dos_detail::Save_Lock_Wait());
  }

  // Takes the exclusive lock of the open file behind fd, asleep between tries until the
  // deadline (33 then). The locks belong to the open file, not the process, so two handles of
  // one program exclude each other as two programs do, and a lock ends when its last handle
  // closes — also when the program is killed. A file system that keeps no locks saves without
  // one (the rename is all or nothing all the same). Once locked, the path must still name the
  // file: a save that held the lock before us may have put a new file in its place (Moved).
  static int Lock(int fd, const std::string& path, Clock::time_point deadline) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    long pause_ms = 1;
    for (;;) {
      if (Retrying([&] { return Sys().lock(fd, F_OFD_SETLK, &whole); }) == 0) break;
      const int err = errno;
      if (err == ENOLCK || err == EINVAL || err == EOPNOTSUPP) break;
      if (err != EAGAIN && err != EACCES) return Dos_Error_Of(err, true, true);
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return Dos_Lock_Violation;
      const auto pause = std::min<Clock::duration>(left, std::chrono::milliseconds(pause_ms));
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
      const struct timespec wait {
        static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)
      };
      Sys().nanosleep(&wait, nullptr);  // an interrupted pause only tries sooner
      pause_ms = std::min(pause_ms * 2, 50L);
    }
    struct stat at, locked;
    if (Retrying([&] { return Sys().stat(path.c_str(), &at); }) != 0) {
      const int err = errno;
      return Dos_Error_Of(err, Parent_Exists(path));
    }
    if (Retrying([&] { return Sys().fstat(fd, &locked); }) != 0) return Dos_Error_Of(errno);
    return at.st_dev == locked.st_dev && at.st_ino == locked.st_ino ? Dos_Ok : Moved;
  }

  // The new copy of a file being saved, removed again unless it replaced the file.
  struct New_Copy {
    int dir_fd;
    int fd = -1;
    std::string name;
    bool replaced = false;
    ~New_Copy() {
      if (fd >= 0 && !replaced) Sys().unlinkat(dir_fd, name.c_str(), 0);
      if (fd >= 0) Sys().close(fd);
      Sys().close(dir_fd);
    }
  };

  // ".NAME.korvelin-save". A name too long for that keeps only its start, and a hash of the
  // whole name tells it from another that starts the same way.
  static std::string Copy_Name(const std::string& name) {
    static constexpr std::string_view dot = ".", end = ".korvelin-save";
    if (dot.size() + name.size() + end.size() <= NAME_MAX)
      return std::string(dot) + name + std::string(end);
    uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same in every process
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    char tag[18];
    std::snprintf(tag, sizeof tag, "~%016llx", static_cast<unsigned long long>(hash));
    size_t keep = NAME_MAX - dot.size() - (sizeof tag - 1) - end.size();
    // Not inside a UTF-8 sequence: some file systems take only valid names.
    while (keep > 0 && (static_cast<uint8_t>(name[keep]) & 0xC0) == 0x80) --keep;
    return std::string(dot) + name.substr(0, keep) + tag + std::string(end);
  }

  // The copy, from creating it beside the file to flushing the directory that it replaced the
  // file in. Its name starts with a dot, so that a DOS listing hides it while it exists, and is
  // the file's own: only a save that holds the file's lock uses it, so one found there was left
  // by a save that was killed, and goes (removed, never written through: it may be a link).
  static int Write_Copy(int handle, const struct stat& file, const std::string& name,
                        const std::vector<Save_Span>& spans, New_Copy& copy, Save_Step& step) {
    step = Save_Step::Creating;
    copy.name = Copy_Name(name);
    for (int tries = 0; copy.fd < 0; ++tries) {
      Retrying([&] { return Sys().unlinkat(copy.dir_fd, copy.name.c_str(), 0); });
      copy.fd = Retrying([&] {
        return Sys().create_at(copy.dir_fd, copy.name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      });
      if (copy.fd < 0 && (errno != EEXIST || tries == 9)) return Dos_Error_Of(errno, true, true);
    }

    // Owner and group first (changing them clears the set-id bits), then the mode. A copy that
    // would belong to someone else than the file does is not made: the owner would lose it.
    step = Save_Step::Keeping_Owner;
    struct stat made;
    if (Retrying([&] { return Sys().fstat(copy.fd, &made); }) != 0)
      return Dos_Error_Of(errno, true, true);
    if ((made.st_uid != file.st_uid || made.st_gid != file.st_gid) &&
        Retrying([&] { return Sys().fchown(copy.fd, file.st_uid, file.st_gid); }) != 0)
      return Dos_Error_Of(errno, true, true);
    if (Retrying([&] { return Sys().fchmod(copy.fd, file.st_mode & 07777); }) != 0)
      return Dos_Error_Of(errno, true, true);

    step = Save_Step::Writing;
    if (Retrying([&] { return Sys().lseek(handle, 0, SEEK_SET); }) < 0)
      return Dos_Error_Of(errno, true, true);
    std::vector<char> chunk(64 * 1024);
    int64_t at = 0;
    for (;;) {
      const ssize_t got = Retrying([&] { return Sys().read(handle, chunk.data(), chunk.size()); });
      if (got < 0) return Dos_Error_Of(errno, true, true);
      if (got == 0) break;
      const int64_t end = at + got;
      if (!dos_detail::Apply_Spans(chunk.data(), at, static_cast<size_t>(got), spans)) {
        step = Save_Step::Checking;
        return Dos_Sharing_Violation;
      }
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = Retrying([&] {
          return Sys().write(copy.fd, chunk.data() + done, static_cast<size_t>(got - done));
        });
        if (put < 0) return Dos_Error_Of(errno, true, true);
        if (put == 0) return Dos_Short_Write;
        done += put;
      }
      at = end;
    }
    // Cut or grown while we read, by a program that does not lock: what we read is no state the
    // file had.
    if (at != file.st_size) {
      step = Save_Step::Checking;
      return Dos_Sharing_Violation;
    }

    step = Save_Step::Flushing;
    if (Retrying([&] { return Sys().fsync(copy.fd); }) != 0) return Dos_Error_Of(errno, true, true);
    // The new file is locked before anyone can open it, until its save is on the disk.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    Retrying([&] { return Sys().lock(copy.fd, F_OFD_SETLK, &whole); });

    step = Save_Step::Replacing;
    if (Retrying([&] {
          return Sys().renameat(copy.dir_fd, copy.name.c_str(), copy.dir_fd, name.c_str());
        }) != 0)
      return Dos_Error_Of(errno, true, true);
    copy.replaced = true;

    // A directory that cannot be flushed (some file systems say so with EINVAL) has nothing to
    // flush.
    step = Save_Step::Flushing_Directory;
    if (Retrying([&] { return Sys().fsync(copy.dir_fd); }) != 0 && errno != EINVAL)
      return Dos_Error_Of(errno, true, true);
    return Dos_Ok;
  }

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
    // A file this program holds is opened through the held handle, which shares its lock.
    for (const Held& h : held_)
      if (writing && h.device == st.st_dev && h.inode == st.st_ino) {
        Sys().close(fd);
        fd = Retrying([&] { return Sys().fcntl(h.fd, F_DUPFD_CLOEXEC, 0); });
        if (fd < 0) return Dos_Error_Of(errno);
        break;
      }
    int flags = Retrying([&] { return Sys().fcntl(fd, F_GETFL, 0); });
    if (flags < 0 || Retrying([&] { return Sys().fcntl(fd, F_SETFL, flags & ~O_NONBLOCK); }) < 0)
      return Give_Up(fd, Dos_Error_Of(errno));
    opened_[fd] = host;
    handle = fd;
    return Dos_Ok;
  }

  std::map<int, std::string> opened_;  // the host path of every open handle
  struct Held {
    int fd;
    dev_t device;
    ino_t inode;
  };
  std::vector<Held> held_;  // files locked from their load to their save
};

Host_File_Service host_files;

}  // namespace

File_Service& Host_Files() {
  return host_files;
}

}  // namespace platform
