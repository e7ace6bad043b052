// The host side of the DOS view: directory tables, paths, the directory search and the file
// services, on POSIX calls.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_detail.h"

namespace platform {

using dos_detail::Ascii_Upper;

enum class Entry_Kind : uint8_t { File, Directory, Other };

struct Dir_Entry {
  std::string host;
  std::string dos;
  Entry_Kind kind = Entry_Kind::Other;
  uint8_t attr = 0;
  uint32_t time = 0;
  int32_t size = 0;
};

struct Dir_Table {
  std::vector<Dir_Entry> entries;  // reading order
  bool root = false;
  uint32_t self_time = 0, parent_time = 0;  // of "." and ".."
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
  if ((st.st_mode & 0222) == 0 || faccessat(dir_fd, path, W_OK, AT_EACCESS) != 0)
    attr |= Attr_Read_Only;
  if (name[0] == '.') attr |= Attr_Hidden;
  return attr;
}

Entry_Kind Kind_Of(mode_t mode) {
  return S_ISREG(mode)   ? Entry_Kind::File
         : S_ISDIR(mode) ? Entry_Kind::Directory
                         : Entry_Kind::Other;
}

// Reads one host directory ("/" or ending in "/") into its table. Entries whose link target is
// missing are left out entirely. With `details` every entry is looked at (attributes, time,
// size); without, only links are, which gives the same names faster.
int Read_Table(const std::string& host_dir, bool details, Dir_Table& table) {
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) return Dos_Error_Of(errno, false);
  int fd = dirfd(dir);
  table.entries.clear();
  table.root = host_dir == "/";
  while (dirent* d = readdir(dir)) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    Dir_Entry e;
    struct stat st;
    bool known = d->d_type != DT_UNKNOWN && d->d_type != DT_LNK;
    if (details || !known) {
      if (fstatat(fd, d->d_name, &st, 0) != 0) continue;
      e.kind = Kind_Of(st.st_mode);
      if (details && e.kind != Entry_Kind::Other) {
        e.attr = Attributes_Of(fd, d->d_name, name, st);
        e.time = Dos_Time_Of(st.st_mtime);
        e.size = e.kind == Entry_Kind::File ? Saturated_Size(st.st_size) : 0;
      }
    } else {
      e.kind = d->d_type == DT_REG   ? Entry_Kind::File
               : d->d_type == DT_DIR ? Entry_Kind::Directory
                                     : Entry_Kind::Other;
    }
    e.host = name;
    table.entries.push_back(std::move(e));
  }
  closedir(dir);

  std::vector<std::string_view> hosts;
  hosts.reserve(table.entries.size());
  for (const Dir_Entry& e : table.entries) hosts.push_back(e.host);
  std::vector<std::string> names = dos_detail::Dos_Names_Of(hosts);
  for (size_t i = 0; i < names.size(); ++i) table.entries[i].dos = std::move(names[i]);

  if (details) {
    struct stat st;
    if (stat(host_dir.c_str(), &st) == 0) table.self_time = Dos_Time_Of(st.st_mtime);
    if (stat((host_dir + "..").c_str(), &st) == 0) table.parent_time = Dos_Time_Of(st.st_mtime);
  }
  return Dos_Ok;
}

const Dir_Entry* Find_Dos(const Dir_Table& t, std::string_view dos) {
  for (const Dir_Entry& e : t.entries)
    if (e.dos == dos) return &e;
  return nullptr;
}

const Dir_Entry* Find_Host(const Dir_Table& t, std::string_view host) {
  for (const Dir_Entry& e : t.entries)
    if (e.host == host) return &e;
  return nullptr;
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
    const Dir_Entry* entry = e == Dos_Ok ? Find_Host(table, parts[k]) : nullptr;
    if (entry == nullptr || (!is_last && entry->kind != Entry_Kind::Directory)) {
      if (ancestor_ok) return Dos_Ok;
      return entry == nullptr && is_last ? Dos_File_Not_Found : Dos_Path_Not_Found;
    }
    std::vector<std::string> names = place.dos;
    names.push_back(entry->dos);
    size_t limit = entry->kind == Entry_Kind::Directory ? Max_Dir_Path : Max_File_Path;
    if (Dos_Length(names) > limit) return ancestor_ok ? Dos_Ok : Dos_Path_Not_Found;
    place.dos = std::move(names);
    place.host += std::string(parts[k]) + (entry->kind == Entry_Kind::Directory ? "/" : "");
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
    const Dir_Entry* e = Find_Dos(table, name);
    if (e == nullptr || e->kind != Entry_Kind::Directory) return Dos_Path_Not_Found;
    place.host += e->host + "/";
    place.dos.push_back(name);
  }
  return Dos_Ok;
}

// The host's file services.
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
    if (stat(host.c_str(), &st) != 0) {
      // Missing: 2 when the directory it would be in is there ("x.scn" is in "."), else 3.
      const int err = errno;
      const std::string dir = slash == std::string::npos ? "." : host.substr(0, slash + 1);
      return Dos_Error_Of(err, stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }
    if (Kind_Of(st.st_mode) == Entry_Kind::Other) return Dos_Access_Denied;
    const std::string_view name =
        std::string_view(host).substr(slash == std::string::npos ? 0 : slash + 1);
    uint8_t attr = Attributes_Of(AT_FDCWD, host.c_str(), name, st);
    if (mode == Open_Mode::Read) attr &= ~Attr_Read_Only;
    return Open_Host(host, attr, handle, mode == Open_Mode::Read_Write);
  }

  int Open_Again(const File_Identity& id, int& handle) override {
    struct stat st;
    if (id.host_path.empty() || stat(id.host_path.c_str(), &st) != 0) return Dos_File_Not_Found;
    size_t slash = id.host_path.rfind('/');
    std::string_view name = std::string_view(id.host_path).substr(slash + 1);
    if (int e = Open_Host(id.host_path, Attributes_Of(AT_FDCWD, id.host_path.c_str(), name, st),
                          handle))
      return e;
    File_Identity now;
    if (Identity(handle, now) != Dos_Ok || !(now == id)) {
      Close(handle);
      return Dos_File_Not_Found;
    }
    return Dos_Ok;
  }

  int Read(int handle, void* buffer, int count, int& done) override {
    done = 0;
    while (done < count) {
      ssize_t n = read(handle, static_cast<char*>(buffer) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Dos_Error_Of(errno);
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return Dos_Ok;
  }

  int Write(int handle, const void* buffer, int count, int& done) override {
    done = 0;
    while (done < count) {
      ssize_t n = write(handle, static_cast<const char*>(buffer) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Dos_Error_Of(errno, true, true);
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return Dos_Ok;
  }

  int Seek(int handle, int64_t offset) override {
    return lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? Dos_Error_Of(errno) : Dos_Ok;
  }

  int Identity(int handle, File_Identity& id) override {
    struct stat st;
    if (fstat(handle, &st) != 0) return Dos_Error_Of(errno);
    auto place = opened_.find(handle);
    id = File_Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                       place == opened_.end() ? std::string() : place->second};
    return Dos_Ok;
  }

  int Flush(int handle) override {
    return fsync(handle) != 0 ? Dos_Error_Of(errno, true, true) : Dos_Ok;
  }

  int Close(int handle) override {
    opened_.erase(handle);
    // Linux frees the handle even when close reports an error; never retry.
    return close(handle) != 0 ? Dos_Error_Of(errno, true, true) : Dos_Ok;
  }

 private:
  int Open_Host(const std::string& host, uint8_t attr, int& handle, bool writing = true) {
    if (attr & (Attr_Directory | Attr_Read_Only)) return Dos_Access_Denied;
    // Non-blocking, so that a FIFO put in the file's place since the lookup cannot hang us; the
    // check below refuses it at once.
    int fd = open(host.c_str(), (writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Dos_Error_Of(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return Dos_Access_Denied;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
      int e = Dos_Error_Of(errno);
      close(fd);
      return e;
    }
    opened_[fd] = host;
    handle = fd;
    return Dos_Ok;
  }

  std::map<int, std::string> opened_;  // the host path of every open handle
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
  const Dir_Entry* e = Find_Dos(table, typed.name);
  if (e == nullptr) return Dos_File_Not_Found;
  if (e->kind == Entry_Kind::Other) return Dos_Access_Denied;
  host_path = place.host + e->host;
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return Dos_Error_Of(errno);
  if (Kind_Of(st.st_mode) == Entry_Kind::Other) return Dos_Access_Denied;
  attr = Attributes_Of(AT_FDCWD, host_path.c_str(), e->host, st);
  return Dos_Ok;
}

// ---- directory search ----

namespace {

// Moves the search to its next match. The list searched is the table with "." and ".." in front
// of it outside the root; entries that are neither file nor directory are passed over.
bool Search_Step(Search_Rec& rec) {
  const Dir_Table& t = *rec.table;
  size_t dots = t.root ? 0 : 2;
  uint8_t fcb[11];
  while (rec.next < dots + t.entries.size()) {
    size_t p = rec.next++;
    std::string_view name;
    uint8_t attr;
    uint32_t time;
    int32_t size = 0;
    if (p < dots) {
      name = p == 0 ? "." : "..";
      attr = Attr_Directory;
      time = p == 0 ? t.self_time : t.parent_time;
    } else {
      const Dir_Entry& e = t.entries[p - dots];
      if (e.kind == Entry_Kind::Other) continue;
      name = e.dos, attr = e.attr, time = e.time, size = e.size;
    }
    if (attr & (Attr_Hidden | Attr_System | Attr_Directory) & ~rec.attr_mask) continue;
    dos_detail::Fcb_Form(name, fcb);
    if (!dos_detail::Pattern_Matches(rec.pattern, fcb)) continue;
    rec.Name = name;
    rec.Attr = attr;
    rec.Time = time;
    rec.Size = size;
    return true;
  }
  rec.table.reset();  // the search is over: let its table go
  return false;
}

}  // namespace

int Find_First(std::string_view path, uint8_t attr, Search_Rec& rec) {
  rec.table.reset();
  rec.next = 0;
  rec.Error = Dos_No_More_Files;
  Typed_Path typed = Split_Typed(path);
  Dir_Place place;
  if (int e = Resolve_Dir(typed.dir, place)) return rec.Error = e;
  std::vector<std::string> names = place.dos;
  names.push_back(typed.name);
  if (Dos_Length(names) > Max_File_Path) return rec.Error = Dos_Path_Not_Found;
  auto table = std::make_shared<Dir_Table>();
  if (int e = Read_Table(place.host, true, *table)) return rec.Error = e;
  rec.table = std::move(table);
  dos_detail::Mask_Pattern(typed.name, rec.pattern);
  rec.attr_mask = attr;
  rec.Error = Search_Step(rec) ? Dos_Ok : Dos_No_More_Files;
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
