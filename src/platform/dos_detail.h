// Pieces of the DOS view shared by its halves: the pure rules (dos_names.cpp), the tables, paths
// and searches (dos.cpp), and the host's own reading of the disk (posix/, windows/). Not for use
// outside platform/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_names.h"
#include "platform/dos.h"

namespace platform {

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
  std::string host_dir;  // a drive's root or a directory, ending in the host's separator
  // The host's hold on the directory, for details read later (POSIX: a descriptor); -1 for none.
  intptr_t host_handle = -1;
  bool dots_detailed = false;
  uint32_t self_time = 0, parent_time = 0;  // of "." and ".."
  // Details once read, by a search that gives them at once (so that the passes of a scan look
  // at each entry once) or with the names where the host's reading gives them; empty until then.
  std::vector<Entry_Details> details;

  Dir_Table() = default;
  Dir_Table(const Dir_Table&) = delete;
  Dir_Table& operator=(const Dir_Table&) = delete;
  ~Dir_Table();  // the host's: lets go of host_handle
};

namespace dos_detail {

// A mask as DOS expands it: 8 name bytes and 3 extension bytes, '?' where anything goes.
void Mask_Pattern(std::string_view mask, uint8_t pattern[11]);
// An 8.3 name blank-padded into the same 11 bytes ("." and ".." stay in the name field).
void Fcb_Form(std::string_view dos_name, uint8_t fcb[11]);
bool Pattern_Matches(const uint8_t pattern[11], const uint8_t fcb[11]);

inline char Ascii_Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

int32_t Saturated_Size(int64_t size);

// A save's new bytes in a piece of the file just read (`size` bytes from offset `at`): each span's
// part there is checked against the bytes it held when loaded and replaced by its new ones.
// False, and the piece part changed, when a span no longer holds its loaded bytes (32).
bool Apply_Spans(char* piece, int64_t at, size_t size, const std::vector<Save_Span>& spans);
// Whether every span lies within a file of that length (else a save writes nothing: 100).
bool Spans_Within(const std::vector<Save_Span>& spans, int64_t length);

// How long Open_Again and a held open wait for another program's save (Save_Lock_Wait_Ms
// unless a test makes it shorter).
int& Save_Lock_Wait();

// What the name and the kind of an entry tell of its attributes: dot-files are hidden.
uint8_t Attributes_Before_Details(Entry_Kind kind, std::string_view name);

// ---- what each host gives (posix/dos_disk.cpp, windows/dos_disk.cpp) ----

// The separator of the host's paths.
extern const char Host_Separator;

// The entries of one host directory (a drive's root or a path ending in the separator), into an
// empty table name by name as the host gives them, "." and ".." left out: the host name and the
// kind, and the details where the reading gives them. Entries whose link target is missing are
// left out. Sets `root` and `host_dir`; with `keep_open` the table holds on to the directory for
// details read later.
int Read_Entries(const std::string& host_dir, bool keep_open, Dir_Table& table);
// Looks at entry i itself for what its name and kind do not tell. An entry that has gone (or
// changed its kind) since keeps what its name and kind told, the first DOS time and size 0.
Entry_Details Detail(const Dir_Table& table, size_t i);
// The times of "." and ".." outside the root.
void Detail_Dots(Dir_Table& table);
// Kind and attribute byte of the entry at a host path (following links); a DOS code. Where the
// game reads another copy of the file (Windows' virtual store), that copy is looked at, and
// host_path then names it.
int Look_At(std::string& host_path, Entry_Kind& kind, uint8_t& attr);
// The host path of the copy the game reads for an entry at host_path: Windows' virtual store's,
// where it has one, else host_path itself (and always on Linux).
std::string Game_Copy_Of(const std::string& host_path);

// The host path of a drive's root ("/" for C: on POSIX, "D:\" on Windows); false when that drive
// is not there.
bool Drive_Root(char letter, std::string& root);
// An absolute host path as its drive letter and its names ("." and empty names left out);
// false when it is not an absolute path on a drive.
bool Split_Host_Path(std::string_view host_path, char& drive, std::vector<std::string_view>& names);
// The letter of the current drive.
char Current_Drive();
// The current directory of a drive as a host path (letter 0: the current drive). 15 when the
// drive is not there.
int Current_Host_Dir(char letter, std::string& dir);

}  // namespace dos_detail
}  // namespace platform
