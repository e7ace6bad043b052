// The POSIX side of the DOS view: drive C: is the host root "/", directories read with readdir,
// the details of an entry from stat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/posix/dos_calls.h"

namespace platform {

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
}  // namespace

Host_Calls& Calls() {
  return calls;
}
const Host_Calls& Real_Calls() {
  return Real;
}
}  // namespace dos_detail

Dir_Table::~Dir_Table() {
  if (host_handle >= 0) close(static_cast<int>(host_handle));
}

namespace dos_detail {

const char Host_Separator = '/';

// Read-only when no write bit is set (so that chmod a-w protects a file even from root) or the
// user may not write it; dot-files are hidden.
uint8_t Attributes_Of(int dir_fd, const char* path, std::string_view name, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Attr_Directory;
  uint8_t attr = Attr_Archive;
  if ((st.st_mode & 0222) == 0 ||
      Retrying([&] { return faccessat(dir_fd, path, W_OK, AT_EACCESS); }) != 0)
    attr |= Attr_Read_Only;
  if (name[0] == '.') attr |= Attr_Hidden;
  return attr;
}

namespace {

int Dir_Fd(const Dir_Table& t) {
  return static_cast<int>(t.host_handle);
}

}  // namespace

Entry_Details Detail(const Dir_Table& t, size_t i) {
  const std::string_view host = t.names.Host(i);  // NUL-terminated in the table
  const Entry_Kind kind = t.names.Kind(i);
  Entry_Details d;
  d.read = true;
  struct stat st;
  if (Retrying([&] { return fstatat(Dir_Fd(t), host.data(), &st, 0); }) == 0 &&
      Kind_Of(st.st_mode) == kind) {
    d.attr = Attributes_Of(Dir_Fd(t), host.data(), host, st);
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
  if (Retrying([&] { return fstatat(Dir_Fd(t), ".", &st, 0); }) == 0)
    t.self_time = Dos_Time_Of(st.st_mtime);
  if (Retrying([&] { return fstatat(Dir_Fd(t), "..", &st, 0); }) == 0)
    t.parent_time = Dos_Time_Of(st.st_mtime);
  t.dots_detailed = true;
}

// Name by name as readdir gives them. The kind of an entry comes from the directory itself where
// it says; links (followed) and entries of unknown kind are looked at.
int Read_Entries(const std::string& host_dir, bool keep_open, Dir_Table& table) {
  DIR* dir = nullptr;
  while ((dir = opendir(host_dir.c_str())) == nullptr && errno == EINTR) {
  }
  if (dir == nullptr) return Dos_Error_Of(errno, false);
  struct Closer {
    DIR* d;
    ~Closer() { closedir(d); }
  } closer{dir};
  int fd = dirfd(dir);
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
  if (keep_open) {
    table.host_handle = Retrying([&] { return fcntl(fd, F_DUPFD_CLOEXEC, 0); });
    if (table.host_handle < 0) return Dos_Error_Of(errno);
  }
  return Dos_Ok;
}

std::string Game_Copy_Of(const std::string& host_path) {
  return host_path;
}

int Look_At(std::string& host_path, Entry_Kind& kind, uint8_t& attr) {
  struct stat st;
  if (Retrying([&] { return Calls().stat(host_path.c_str(), &st); }) != 0)
    return Dos_Error_Of(errno);
  kind = Kind_Of(st.st_mode);
  const size_t slash = host_path.rfind('/');
  const std::string_view name =
      std::string_view(host_path).substr(slash == std::string::npos ? 0 : slash + 1);
  attr = kind == Entry_Kind::Other ? 0 : Attributes_Of(AT_FDCWD, host_path.c_str(), name, st);
  return Dos_Ok;
}

bool Drive_Root(char letter, std::string& root) {
  if (letter != 'C') return false;
  root.assign(1, '/');  // not = "/": GCC 12 warns falsely of overlap there at -O3
  return true;
}

bool Split_Host_Path(std::string_view host_path, char& drive,
                     std::vector<std::string_view>& names) {
  if (host_path.empty() || host_path[0] != '/') return false;
  drive = 'C';
  names.clear();
  for (size_t i = 1; i <= host_path.size();) {
    size_t j = std::min(host_path.find('/', i), host_path.size());
    if (j > i) names.push_back(host_path.substr(i, j - i));
    i = j + 1;
  }
  return true;
}

char Current_Drive() {
  return 'C';
}

int Current_Host_Dir(char letter, std::string& dir) {
  if (letter != 0 && letter != 'C') return Dos_Invalid_Drive;
  std::vector<char> buf(PATH_MAX);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return Dos_Path_Not_Found;
    buf.resize(buf.size() * 2);
  }
  dir = buf.data();
  return Dos_Ok;
}

}  // namespace dos_detail
}  // namespace platform
