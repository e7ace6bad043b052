// The DOS view's own logic, the same on every host: the name tables of directories, DOS paths
// walked through them, the directory search and the choice of file services. What the disk
// itself says comes from the host's half (posix/, windows/: dos_detail.h).
#include "platform/dos.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dir_names.h"
#include "platform/dos_detail.h"
#include "platform/host_files.h"

namespace platform {

using dos_detail::Ascii_Upper;
using dos_detail::Attributes_Before_Details;
using dos_detail::Entry_Kind;

namespace dos_detail {

int& Save_Lock_Wait() {
  static int wait = Save_Lock_Wait_Ms;
  return wait;
}

bool Apply_Spans(char* piece, int64_t at, size_t size, const std::vector<Save_Span>& spans) {
  const int64_t end = at + static_cast<int64_t>(size);
  for (const Save_Span& s : spans) {
    const int64_t from = std::max(at, s.offset), to = std::min(end, s.offset + s.size);
    if (from >= to) continue;
    char* here = piece + (from - at);
    const size_t n = static_cast<size_t>(to - from);
    const auto* loaded = static_cast<const char*>(s.loaded) + (from - s.offset);
    if (s.loaded != nullptr && std::memcmp(here, loaded, n) != 0) return false;
    std::memcpy(here, static_cast<const char*>(s.saved) + (from - s.offset), n);
  }
  return true;
}

bool Spans_Within(const std::vector<Save_Span>& spans, int64_t length) {
  for (const Save_Span& s : spans)
    if (s.offset < 0 || s.offset + s.size > length) return false;
  return true;
}

int32_t Saturated_Size(int64_t size) {
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

uint8_t Attributes_Before_Details(Entry_Kind kind, std::string_view name) {
  if (kind == Entry_Kind::Directory) return Attr_Directory;
  return static_cast<uint8_t>(Attr_Archive | (name[0] == '.' ? Attr_Hidden : 0));
}

}  // namespace dos_detail

namespace {

// Reads one host directory into its table, and names its entries.
int Read_Table(const std::string& host_dir, bool keep_open, Dir_Table& table) {
  table.names.Clear();
  table.details.clear();
  if (int e = dos_detail::Read_Entries(host_dir, keep_open, table)) return e;
  table.names.Name_All();
  return Dos_Ok;
}

// The details of entry i where they were read already.
const Entry_Details* Details_Read(const Dir_Table& t, size_t i) {
  return i < t.details.size() && t.details[i].read ? &t.details[i] : nullptr;
}

// A directory as DOS names it from its drive's root and as the host does.
struct Dir_Place {
  char drive = 'C';
  std::vector<std::string> dos;  // names below the root
  std::string host;              // always ends in the host's separator
};

size_t Dos_Length(const std::vector<std::string>& names) {
  size_t n = 3;  // "C:\"
  for (size_t i = 0; i < names.size(); ++i) n += names[i].size() + (i > 0 ? 1 : 0);
  return n;
}

std::string Dos_Text(const Dir_Place& place) {
  std::string t = {place.drive, ':', '\\'};
  for (size_t i = 0; i < place.dos.size(); ++i) t += (i > 0 ? "\\" : "") + place.dos[i];
  return t;
}

// The root of a drive; false when the drive is not there.
bool Root_Place(char drive, Dir_Place& place) {
  place = Dir_Place{};
  place.drive = drive;
  return dos_detail::Drive_Root(drive, place.host);
}

// The entry of a table that is `name`, or with `any_case` the one Name_Choice takes for it.
size_t Find_Host_Name(const dos_detail::Name_Table& names, std::string_view name, bool any_case) {
  const size_t i = names.Find_Host(name);
  if (i != names.npos || !any_case) return i;
  Name_Choice choice(name);
  for (size_t k = 0; k < names.Size() && choice.Consider(names.Host(k)); ++k) {
  }
  return choice.Chosen().empty() ? names.npos : names.Find_Host(choice.Chosen());
}

// Walks from a directory down through host names, each a directory but perhaps the last. With
// `ancestor_ok` it stops at the deepest directory that can be named within the DOS limit (the
// current directory); otherwise that is an error.
int Walk_Down(const std::vector<std::string_view>& parts, bool ancestor_ok, bool any_case,
              Dir_Place& place) {
  Dir_Table table;
  for (size_t k = 0; k < parts.size(); ++k) {
    bool is_last = k + 1 == parts.size();
    int e = Read_Table(place.host, false, table);
    const size_t i =
        e == Dos_Ok ? Find_Host_Name(table.names, parts[k], any_case) : table.names.npos;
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
    place.host += table.names.Host(i);
    if (is_dir) place.host += dos_detail::Host_Separator;
  }
  return Dos_Ok;
}

// The DOS form of a host path.
int Place_Of_Host(std::string_view host_path, bool ancestor_ok, Dir_Place& place) {
  char drive = 0;
  std::vector<std::string_view> parts;
  if (!dos_detail::Split_Host_Path(host_path, drive, parts) || !Root_Place(drive, place))
    return Dos_Path_Not_Found;
  return Walk_Down(parts, ancestor_ok, false, place);
}

// The current directory of a drive (0: the current drive).
int Current_Place(char drive, Dir_Place& place) {
  std::string dir;
  if (int e = dos_detail::Current_Host_Dir(drive, dir)) return e;
  return Place_Of_Host(dir, true, place);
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
  char drive = 0;  // the current drive
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest[0];
    if (!Root_Place(drive, place)) return Dos_Path_Not_Found;
    rest.remove_prefix(2);
  }
  std::vector<std::string> names;
  if (!rest.empty() && rest[0] == '\\') {
    rest.remove_prefix(1);
    if (drive == 0) drive = dos_detail::Current_Drive();
  } else {
    Dir_Place current;
    if (int e = Current_Place(drive, current)) return e;
    drive = current.drive;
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

  if (!Root_Place(drive, place)) return Dos_Path_Not_Found;
  Dir_Table table;
  for (const std::string& name : names) {
    if (Read_Table(place.host, false, table) != Dos_Ok) return Dos_Path_Not_Found;
    const size_t i = table.names.Find_Dos(name);
    if (i == table.names.npos || table.names.Kind(i) != Entry_Kind::Directory)
      return Dos_Path_Not_Found;
    place.host += table.names.Host(i);
    place.host += dos_detail::Host_Separator;
    place.dos.push_back(name);
  }
  return Dos_Ok;
}

}  // namespace

int Get_Current_Dir(int drive, std::string& dir) {
  if (drive < 0 || drive > 26) return Dos_Invalid_Drive;
  Dir_Place place;
  if (int e = Current_Place(drive == 0 ? 0 : static_cast<char>('A' + drive - 1), place)) return e;
  dir = Dos_Text(place);
  return Dos_Ok;
}

int Dos_Path_Of(std::string_view host_path, std::string& dos_path) {
  Dir_Place place;
  if (int e = Place_Of_Host(host_path, false, place)) return e;
  dos_path = Dos_Text(place);
  return Dos_Ok;
}

int Dos_Dir_Of_Host_Folder(std::string_view path, std::string& dos_dir) {
  const char sep = dos_detail::Host_Separator;
  std::string host(path);
  for (char& c : host)
    if (c == '/' || c == '\\') c = sep;
  char drive = 0;
  std::vector<std::string_view> split;
  try {
    if (!dos_detail::Split_Host_Path(host, drive, split)) {
      // A drive and a path on a host that names its drives otherwise, a path from the current
      // drive's root, or a path from the current directory.
      std::string root;
      if (host.size() >= 2 && host[1] == ':') {
        if (!dos_detail::Drive_Root(Ascii_Upper(host[0]), root)) return Dos_Path_Not_Found;
        host = root + host.substr(2);
      } else if (!host.empty() && host[0] == sep) {
        if (!dos_detail::Drive_Root(dos_detail::Current_Drive(), root)) return Dos_Path_Not_Found;
        host = root + host.substr(1);
      } else {
        std::string current;
        if (dos_detail::Current_Host_Dir(0, current) != Dos_Ok) return Dos_Path_Not_Found;
        host = current + sep + host;
      }
      if (!dos_detail::Split_Host_Path(host, drive, split)) return Dos_Path_Not_Found;
    }
    // "." and ".." by what they say, as a file manager's path means them.
    std::vector<std::string_view> names;
    for (std::string_view name : split) {
      if (name == "..") {
        if (!names.empty()) names.pop_back();
      } else if (!name.empty() && name != ".") {
        names.push_back(name);
      }
    }
    Dir_Place place;
    if (!Root_Place(drive, place) || Walk_Down(names, false, true, place) != Dos_Ok ||
        place.host.back() != sep)
      return Dos_Path_Not_Found;
    dos_dir = Dos_Text(place);
  } catch (const std::bad_alloc&) {
    return Dos_Not_Enough_Memory;
  }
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
  host_path = place.host + std::string(table.names.Host(i));
  Entry_Kind kind = Entry_Kind::Other;
  if (int error = dos_detail::Look_At(host_path, kind, attr)) return error;
  if (kind == Entry_Kind::Other) return Dos_Access_Denied;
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
    const Entry_Details* known = nullptr;
    if (p >= dots) {
      const size_t i = p - dots;
      const Entry_Kind kind = t.names.Kind(i);
      if (kind == Entry_Kind::Other) continue;
      known = Details_Read(t, i);
      attr = known != nullptr ? known->attr : Attributes_Before_Details(kind, t.names.Host(i));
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
      rec.Attr = static_cast<uint8_t>(attr & ~Attr_Read_Only);
      rec.Time = 0;
      rec.Size = 0;
    } else if (p < dots) {
      Read_Details(rec.table, rec.Entry, rec.Attr, rec.Time, rec.Size);
    } else {
      // Kept: the other pass of the scan comes by the same entry.
      if (t.details.empty()) t.details.resize(t.names.Size());
      Entry_Details& d = t.details[p - dots];
      if (!d.read) d = dos_detail::Detail(t, p - dots);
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
    dos_detail::Detail_Dots(t);
    attr = Attr_Directory;
    time = entry == 0 ? t.self_time : t.parent_time;
    size = 0;
    return;
  }
  const size_t i = entry - dots;
  if (i >= t.names.Size()) throw std::out_of_range("Read_Details: no such entry");
  const Entry_Details* known = Details_Read(t, i);
  const Entry_Details d = known != nullptr ? *known : dos_detail::Detail(t, i);
  attr = d.attr;
  time = d.time;
  size = d.size;
}

Listed_Entry Listed_Entry_Of(const Dir_Listing& listing, uint32_t entry) {
  const Dir_Table& t = *listing;
  const size_t dots = t.root ? 0 : 2;
  Listed_Entry e;
  if (entry < dots) {
    e.host_name = entry == 0 ? "." : "..";
    e.host_path = t.host_dir + e.host_name + dos_detail::Host_Separator;
    return e;
  }
  const size_t i = entry - dots;
  if (i >= t.names.Size()) throw std::out_of_range("Listed_Entry_Of: no such entry");
  e.host_name = t.names.Host(i);
  e.host_path = t.host_dir + e.host_name;
  if (t.names.Kind(i) == Entry_Kind::Directory) e.host_path += dos_detail::Host_Separator;
  // Under Program Files a listed name may stand for the virtual store's copy (as opening it does).
  e.host_path = dos_detail::Game_Copy_Of(e.host_path);
  e.alias = t.names.Is_Alias(i);
  return e;
}

Listed_Entry Listed_Entry_Ignoring_Case(const Dir_Listing& listing, std::string_view name) {
  const dos_detail::Name_Table& names = listing->names;
  const size_t i = Find_Host_Name(names, name, true);
  if (i == names.npos) return {};
  return Listed_Entry_Of(listing, static_cast<uint32_t>(i + (listing->root ? 0 : 2)));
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

namespace {
File_Service* files_in_use = nullptr;  // the host's
}

File_Service& The_Files() {
  return files_in_use != nullptr ? *files_in_use : Host_Files();
}
void Use_Files(File_Service* files) {
  files_in_use = files;
}

}  // namespace platform
