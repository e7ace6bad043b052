// The host side of the DOS view: directory tables, paths, the directory search and the file
// services, on POSIX calls.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dir_names.h"
#include "platform/dos_detail.h"

namespace platform {

using dos_detail::Ascii_Upper;
using dos_detail::Retrying;

namespace dos_detail {
namespace {
// open(2) without a mode: these services never create a file.
int Open_No_Mode(const char* path, int flags) {
  return ::open(path, flags);
}
int Fcntl_Int(int fd, int command, int argument) {
  return ::fcntl(fd, command, argument);
}
int Fcntl_Lock(int fd, int command, struct flock* lock) {
  return ::fcntl(fd, command, lock);
}
int Open_At(int dir_fd, const char* name, int flags, mode_t mode) {
  return ::openat(dir_fd, name, flags, mode);
}
constexpr Host_Calls Real{Open_No_Mode, ::read,     ::write,    ::lseek,    ::fstat,    ::stat,
                          Fcntl_Int,    ::fsync,    ::close,    Fcntl_Lock, Open_At,    ::fchown,
                          ::fchmod,     ::renameat, ::unlinkat, ::realpath, ::nanosleep};
Host_Calls calls = Real;
int lock_wait = Save_Lock_Wait_Ms;
}  // namespace

Host_Calls& Calls() {
  return calls;
}
const Host_Calls& Real_Calls() {
  return Real;
}
int& Save_Lock_Wait() {
  return lock_wait;
}
}  // namespace dos_detail

using dos_detail::Entry_Kind;

// What a look at an entry itself tells.
struct Entry_Details {
  uint32_t time = 0;
  int32_t size = 0;
  uint8_t attr = 0;
  bool read = false;
};

struct Dir_Table {
  dos_detail::Name_Table names;  // reading order
  bool root = false;
  std::string host_dir;  // "/" or ending in "/"
  int fd = -1;           // the directory itself, for reading details later
  bool dots_detailed = false;
  uint32_t self_time = 0, parent_time = 0;  // of "." and ".."
  // Details once read by a search that gives them at once, so that the passes of a scan look
  // at each entry once; empty until such a search.
  std::vector<Entry_Details> details;

  Dir_Table() = default;
  Dir_Table(const Dir_Table&) = delete;
  Dir_Table& operator=(const Dir_Table&) = delete;
  ~Dir_Table() {
    if (fd >= 0) close(fd);
  }
};

namespace {

int32_t Saturated_Size(int64_t size) {
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

// DOS attributes of a regular file or directory (`path` relative to dir_fd, `name` the entry's
// own). Read-only when no write bit is set (so that chmod a-w protects a file even from root) or
// the user may not write it; dot-files are hidden.
uint8_t Attributes_Of(int dir_fd, const char* path, std::string_view name, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Attr_Directory;
  uint8_t attr = Attr_Archive;
  if ((st.st_mode & 0222) == 0 ||
      Retrying([&] { return faccessat(dir_fd, path, W_OK, AT_EACCESS); }) != 0)
    attr |= Attr_Read_Only;
  if (name[0] == '.') attr |= Attr_Hidden;
  return attr;
}

// What the name and the kind of an entry tell of its attributes.
uint8_t Attributes_Before_Details(Entry_Kind kind, std::string_view name) {
  if (kind == Entry_Kind::Directory) return Attr_Directory;
  return static_cast<uint8_t>(Attr_Archive | (name[0] == '.' ? Attr_Hidden : 0));
}

Entry_Kind Kind_Of(mode_t mode) {
  return S_ISREG(mode)   ? Entry_Kind::File
         : S_ISDIR(mode) ? Entry_Kind::Directory
                         : Entry_Kind::Other;
}

// Looks at entry i itself for what its name and kind do not tell. An entry that has gone (or
// changed its kind) since keeps what its name and kind told, the first DOS time and size 0.
Entry_Details Detail(const Dir_Table& t, size_t i) {
  const std::string_view host = t.names.Host(i);  // NUL-terminated in the table
  const Entry_Kind kind = t.names.Kind(i);
  Entry_Details d;
  d.read = true;
  struct stat st;
  if (Retrying([&] { return fstatat(t.fd, host.data(), &st, 0); }) == 0 &&
      Kind_Of(st.st_mode) == kind) {
    d.attr = Attributes_Of(t.fd, host.data(), host, st);
    d.time = Dos_Time_Of(st.st_mtime);
    d.size = kind == Entry_Kind::File ? Saturated_Size(st.st_size) : 0;
  } else {
    d.attr = Attributes_Before_Details(kind, host);
    d.time = Dos_First_Time;
  }
  return d;
}

void Detail_Dots(Dir_Table& t) {
  if (t.dots_detailed || t.root) return;
  struct stat st;
  if (Retrying([&] { return fstatat(t.fd, ".", &st, 0); }) == 0)
    t.self_time = Dos_Time_Of(st.st_mtime);
  if (Retrying([&] { return fstatat(t.fd, "..", &st, 0); }) == 0)
    t.parent_time = Dos_Time_Of(st.st_mtime);
  t.dots_detailed = true;
}

// Reads one host directory ("/" or ending in "/") into its table, name by name as readdir gives
// them. The kind of an entry comes from the directory itself where it says; links (followed) and
// entries of unknown kind are looked at, and those whose target is missing are left out
// entirely. With `keep_open` the table holds the directory open for details read later.
int Read_Table(const std::string& host_dir, bool keep_open, Dir_Table& table) {
  DIR* dir = nullptr;
  while ((dir = opendir(host_dir.c_str())) == nullptr && errno == EINTR) {
  }
  if (dir == nullptr) return Dos_Error_Of(errno, false);
  struct Closer {
    DIR* d;
    ~Closer() { closedir(d); }
  } closer{dir};
  int fd = dirfd(dir);
  table.names.Clear();
  table.details.clear();
  table.root = host_dir == "/";
  table.host_dir = host_dir;
  for (;;) {
    errno = 0;
    dirent* d = readdir(dir);
    if (d == nullptr) {
      if (errno == EINTR) continue;
      break;
    }
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    Entry_Kind kind = Entry_Kind::Other;
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      struct stat st;
      if (Retrying([&] { return fstatat(fd, d->d_name, &st, 0); }) != 0) continue;
      kind = Kind_Of(st.st_mode);
    } else if (d->d_type == DT_REG) {
      kind = Entry_Kind::File;
    } else if (d->d_type == DT_DIR) {
      kind = Entry_Kind::Directory;
    }
    table.names.Add(name, kind);
  }
  table.names.Name_All();

  if (keep_open) {
    table.fd = Retrying([&] { return fcntl(fd, F_DUPFD_CLOEXEC, 0); });
    if (table.fd < 0) return Dos_Error_Of(errno);
  }
  return Dos_Ok;
}

// A directory as DOS names it from the root and as the host does.
struct Dir_Place {
  std::vector<std::string> dos;  // names below C:\ .
  std::string host = "/";        // always ends in "/"
};

size_t Dos_Length(const std::vector<std::string>& names) {
  size_t n = 3;  // "C:\"
  for (size_t i = 0; i < names.size(); ++i) n += names[i].size() + (i > 0 ? 1 : 0);
  return n;
}

std::string Dos_Text(const std::vector<std::string>& names) {
  std::string t = "C:\\";
  for (size_t i = 0; i < names.size(); ++i) t += (i > 0 ? "\\" : "") + names[i];
  return t;
}

// The DOS form of a host path. With `ancestor_ok` it stops at the deepest directory that can be
// named within the DOS limit (the current directory); otherwise that is an error.
int Place_Of_Host(std::string_view host_path, bool ancestor_ok, Dir_Place& place) {
  place = Dir_Place{};
  if (host_path.empty() || host_path[0] != '/') return Dos_Path_Not_Found;
  std::vector<std::string_view> parts;
  for (size_t i = 1; i <= host_path.size();) {
    size_t j = std::min(host_path.find('/', i), host_path.size());
    if (j > i) parts.push_back(host_path.substr(i, j - i));
    i = j + 1;
  }
  Dir_Table table;
  for (size_t k = 0; k < parts.size(); ++k) {
    bool is_last = k + 1 == parts.size();
    int e = Read_Table(place.host, false, table);
    const size_t i = e == Dos_Ok ? table.names.Find_Host(parts[k]) : table.names.npos;
    const bool found = i != table.names.npos;
    const bool is_dir = found && table.names.Kind(i) == Entry_Kind::Directory;
    if (!found || (!is_last && !is_dir)) {
      if (ancestor_ok) return Dos_Ok;
      return !found && is_last ? Dos_File_Not_Found : Dos_Path_Not_Found;
    }
    std::vector<std::string> names = place.dos;
    names.emplace_back(table.names.Dos(i).View());
    size_t limit = is_dir ? Max_Dir_Path : Max_File_Path;
    if (Dos_Length(names) > limit) return ancestor_ok ? Dos_Ok : Dos_Path_Not_Found;
    place.dos = std::move(names);
    place.host += std::string(parts[k]) + (is_dir ? "/" : "");
  }
  return Dos_Ok;
}

int Current_Place(Dir_Place& place) {
  std::vector<char> buf(PATH_MAX);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return Dos_Path_Not_Found;
    buf.resize(buf.size() * 2);
  }
  return Place_Of_Host(buf.data(), true, place);
}

// A typed path, upper case with "\" only, split into its directory text and last name.
struct Typed_Path {
  std::string dir;   // "C:\DATA\", "C:", "..\", ""
  std::string name;  // "X.SCN", "*.*", ""
};

Typed_Path Split_Typed(std::string_view typed) {
  std::string t(typed);
  for (char& c : t) c = c == '/' ? '\\' : Ascii_Upper(c);
  size_t k = t.rfind('\\');
  if (k == std::string::npos) k = t.size() >= 2 && t[1] == ':' ? 1 : std::string::npos;
  if (k == std::string::npos) return {"", t};
  return {t.substr(0, k + 1), t.substr(k + 1)};
}

// The directory a typed directory text names, walked through the name tables.
int Resolve_Dir(std::string_view text, Dir_Place& place) {
  std::string_view rest = text;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'C') return Dos_Path_Not_Found;
    rest.remove_prefix(2);
  }
  std::vector<std::string> names;
  if (!rest.empty() && rest[0] == '\\') {
    rest.remove_prefix(1);
  } else {
    Dir_Place current;
    if (int e = Current_Place(current)) return e;
    names = current.dos;
  }
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  for (size_t i = 0; !rest.empty() && i <= rest.size();) {
    size_t j = std::min(rest.find('\\', i), rest.size());
    std::string_view part = rest.substr(i, j - i);
    i = j + 1;
    if (part.empty()) return Dos_Path_Not_Found;
    if (part == ".") continue;
    if (part == "..") {
      if (names.empty()) return Dos_Path_Not_Found;
      names.pop_back();
      continue;
    }
    names.emplace_back(part);
  }
  if (Dos_Length(names) > Max_Dir_Path) return Dos_Path_Not_Found;

  place = Dir_Place{};
  Dir_Table table;
  for (const std::string& name : names) {
    if (Read_Table(place.host, false, table) != Dos_Ok) return Dos_Path_Not_Found;
    const size_t i = table.names.Find_Dos(name);
    if (i == table.names.npos || table.names.Kind(i) != Entry_Kind::Directory)
      return Dos_Path_Not_Found;
    place.host += std::string(table.names.Host(i)) + "/";
    place.dos.push_back(name);
  }
  return Dos_Ok;
}

// The host's file services. Every call is made again when a signal interrupts it; a failed one
// reports the DOS code of its errno.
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
    for (const Save_Span& s : spans)
      if (s.offset < 0 || s.offset + s.size > file.st_size) return Dos_Short_Read;

    const size_t slash = real.rfind('/');
    const std::string dir = slash == 0 ? "/" : real.substr(0, slash);
    const std::string name = real.substr(slash + 1);
    const int dir_fd =
        Retrying([&] { return Sys().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dir_fd < 0) return Dos_Error_Of(errno, true, true);
    New_Copy copy{dir_fd, -1, {}, false};
    const int e = Write_Copy(handle, file, name, spans, copy, step);
    if (e == Dos_Ok) {
      // Every other holder of the old file finds, once it has the lock, that its place now holds
      // the new one.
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

  // The copy, from creating it beside the file to flushing the directory that it replaced the
  // file in. Its name starts with a dot, so that a DOS listing hides it while it exists.
  static int Write_Copy(int handle, const struct stat& file, const std::string& name,
                        const std::vector<Save_Span>& spans, New_Copy& copy, Save_Step& step) {
    step = Save_Step::Creating;
    for (int n = 0; copy.fd < 0; ++n) {
      copy.name = "." + name + ".korvelin-" + std::to_string(getpid()) + "-" + std::to_string(n);
      copy.fd = Retrying([&] {
        return Sys().create_at(copy.dir_fd, copy.name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      });
      if (copy.fd < 0 && (errno != EEXIST || n == 99)) return Dos_Error_Of(errno, true, true);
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
      for (const Save_Span& s : spans) {
        const int64_t from = std::max(at, s.offset), to = std::min(end, s.offset + s.size);
        if (from >= to) continue;
        char* here = chunk.data() + (from - at);
        const size_t n = static_cast<size_t>(to - from);
        const auto* loaded = static_cast<const char*>(s.loaded) + (from - s.offset);
        if (s.loaded != nullptr && std::memcmp(here, loaded, n) != 0) {
          step = Save_Step::Checking;
          return Dos_Sharing_Violation;
        }
        std::memcpy(here, static_cast<const char*>(s.saved) + (from - s.offset), n);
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
File_Service* files_in_use = &host_files;

}  // namespace

int Get_Current_Dir(int drive, std::string& dir) {
  if (drive != 0 && drive != 3) return Dos_Invalid_Drive;
  Dir_Place place;
  if (int e = Current_Place(place)) return e;
  dir = Dos_Text(place.dos);
  return Dos_Ok;
}

int Dos_Path_Of(std::string_view host_path, std::string& dos_path) {
  Dir_Place place;
  if (int e = Place_Of_Host(host_path, false, place)) return e;
  dos_path = Dos_Text(place.dos);
  return Dos_Ok;
}

int Resolve_Dos_Path(std::string_view dos_path, std::string& host_path, uint8_t& attr) {
  Typed_Path typed = Split_Typed(dos_path);
  if (typed.name == "." || typed.name == "..") {  // a directory after all
    typed.dir += typed.name;
    typed.name.clear();
  }
  Dir_Place place;
  if (typed.name.empty()) {
    // A directory named by its path alone ("C:\DATA\", "C:\").
    if (typed.dir.empty() || (typed.dir.back() != '\\' && typed.dir.back() != '.'))
      return Dos_Path_Not_Found;
    if (int e = Resolve_Dir(typed.dir, place)) return e;
    host_path = place.host;
    attr = Attr_Directory;
    return Dos_Ok;
  }
  if (int e = Resolve_Dir(typed.dir, place)) return e;
  std::vector<std::string> names = place.dos;
  names.push_back(typed.name);
  if (Dos_Length(names) > Max_File_Path) return Dos_Path_Not_Found;

  Dir_Table table;
  if (Read_Table(place.host, false, table) != Dos_Ok) return Dos_Path_Not_Found;
  const size_t i = table.names.Find_Dos(typed.name);
  if (i == table.names.npos) return Dos_File_Not_Found;
  if (table.names.Kind(i) == Entry_Kind::Other) return Dos_Access_Denied;
  const std::string host_name(table.names.Host(i));
  host_path = place.host + host_name;
  struct stat st;
  if (Retrying([&] { return dos_detail::Calls().stat(host_path.c_str(), &st); }) != 0)
    return Dos_Error_Of(errno);
  if (Kind_Of(st.st_mode) == Entry_Kind::Other) return Dos_Access_Denied;
  attr = Attributes_Of(AT_FDCWD, host_path.c_str(), host_name, st);
  return Dos_Ok;
}

// ---- directory search ----

namespace {

// Moves the search to its next match. The list searched is the table with "." and ".." in front
// of it outside the root; entries that are neither file nor directory are passed over.
bool Search_Step(Search_Rec& rec) {
  Dir_Table& t = *rec.table;
  const size_t dots = t.root ? 0 : 2;
  uint8_t fcb[11];
  while (rec.next < dots + t.names.Size()) {
    const size_t p = rec.next++;
    uint8_t attr = Attr_Directory;
    if (p >= dots) {
      const Entry_Kind kind = t.names.Kind(p - dots);
      if (kind == Entry_Kind::Other) continue;
      attr = Attributes_Before_Details(kind, t.names.Host(p - dots));
    }
    if (attr & (Attr_Hidden | Attr_System | Attr_Directory) & ~rec.attr_mask) continue;
    const dos_detail::Dos_Name name =
        p < dots ? dos_detail::Dos_Name(p == 0 ? "." : "..") : t.names.Dos(p - dots);
    dos_detail::Fcb_Form(name.View(), fcb);
    if (!dos_detail::Pattern_Matches(rec.pattern, fcb)) continue;
    rec.Name = name.View();
    rec.Entry = static_cast<uint32_t>(p);
    rec.Pending = !rec.details_now;
    if (rec.Pending) {
      rec.Attr = attr;
      rec.Time = 0;
      rec.Size = 0;
    } else if (p < dots) {
      Read_Details(rec.table, rec.Entry, rec.Attr, rec.Time, rec.Size);
    } else {
      // Kept: the other pass of the scan comes by the same entry.
      if (t.details.empty()) t.details.resize(t.names.Size());
      Entry_Details& d = t.details[p - dots];
      if (!d.read) d = Detail(t, p - dots);
      rec.Attr = d.attr;
      rec.Time = d.time;
      rec.Size = d.size;
    }
    return true;
  }
  rec.table.reset();  // the search is over: let its table go
  return false;
}

}  // namespace

void Read_Details(const Dir_Listing& listing, uint32_t entry, uint8_t& attr, uint32_t& time,
                  int32_t& size) {
  Dir_Table& t = *listing;
  const size_t dots = t.root ? 0 : 2;
  if (entry < dots) {
    Detail_Dots(t);
    attr = Attr_Directory;
    time = entry == 0 ? t.self_time : t.parent_time;
    size = 0;
    return;
  }
  const size_t i = entry - dots;
  if (i >= t.names.Size()) throw std::out_of_range("Read_Details: no such entry");
  const Entry_Details d = i < t.details.size() && t.details[i].read ? t.details[i] : Detail(t, i);
  attr = d.attr;
  time = d.time;
  size = d.size;
}

int Find_First(std::string_view path, uint8_t attr, Search_Rec& rec, Search_Details details,
               Dir_Listing* listing) {
  rec.table.reset();
  rec.next = 0;
  rec.Pending = false;
  rec.Error = Dos_No_More_Files;
  try {
    Typed_Path typed = Split_Typed(path);
    Dir_Place place;
    if (int e = Resolve_Dir(typed.dir, place)) return rec.Error = e;
    std::vector<std::string> names = place.dos;
    names.push_back(typed.name);
    if (Dos_Length(names) > Max_File_Path) return rec.Error = Dos_Path_Not_Found;
    if (listing != nullptr && *listing != nullptr && (*listing)->host_dir == place.host) {
      rec.table = *listing;
    } else {
      auto table = std::make_shared<Dir_Table>();
      if (int e = Read_Table(place.host, true, *table)) return rec.Error = e;
      rec.table = std::move(table);
      if (listing != nullptr) *listing = rec.table;
    }
    dos_detail::Mask_Pattern(typed.name, rec.pattern);
    rec.attr_mask = attr;
    rec.details_now = details == Search_Details::Now;
    rec.Error = Search_Step(rec) ? Dos_Ok : Dos_No_More_Files;
  } catch (const std::bad_alloc&) {
    // The reading of a large directory is the one big block a search takes.
    rec.table.reset();
    return rec.Error = Dos_Not_Enough_Memory;
  }
  return rec.Error;
}

int Find_Next(Search_Rec& rec) {
  rec.Error = rec.table != nullptr && Search_Step(rec) ? Dos_Ok : Dos_No_More_Files;
  return rec.Error;
}

// ---- file services ----

File_Service& The_Files() {
  return *files_in_use;
}
void Use_Files(File_Service* files) {
  files_in_use = files != nullptr ? files : &host_files;
}
File_Service& Host_Files() {
  return host_files;
}

}  // namespace platform
