// The disk as a DOS program sees it, made of the host's file system.
//
// On Linux drive C: is the host root "/" and every other drive letter is not ready; on Windows
// the drives are the real drive letters, with the files' real attributes. Each host directory is
// seen through one table of 8.3 names, built from its whole listing, so a name never depends on
// the order the directory happens to give; listing and opening go through the same table, so a
// listed name always opens the file it names. Only regular files and directories are listed; other
// kinds of entry keep a name (so that a typed name of one is refused with "access denied" instead
// of "not found") but are never listed and never opened.
//
// Every service reports a DOS error code (0 = done). Texts are code page 437 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- error codes, as DOS numbers them, and the two of the runtime ----
inline constexpr int Dos_Ok = 0;
inline constexpr int Dos_File_Not_Found = 2;
inline constexpr int Dos_Path_Not_Found =
    3;  // missing or non-directory parent, bad drive, too long
inline constexpr int Dos_Too_Many_Open_Files = 4;
inline constexpr int Dos_Access_Denied = 5;  // read-only file for writing; a directory or device
inline constexpr int Dos_Not_Enough_Memory = 8;
inline constexpr int Dos_Invalid_Drive = 15;
inline constexpr int Dos_No_More_Files = 18;
inline constexpr int Dos_Write_Fault = 29;  // the device failed (EIO) in a save
// DOS's sharing violation: another program changed the file since it was loaded (its bytes, or
// another file put in its place), so a save writes nothing.
inline constexpr int Dos_Sharing_Violation = 32;
// DOS's lock violation: another program's save of the file did not end within the wait.
inline constexpr int Dos_Lock_Violation = 33;
inline constexpr int Dos_Read_Fault = 30;  // the device failed (EIO) in a load
inline constexpr int Dos_Short_Read = 100;
inline constexpr int Dos_Short_Write = 101;
// Every number a load or a save can end with: the full-screen program's "Runtime error N" and
// its exit code, a command's exit status. The players' guides explain each one.
inline constexpr int File_Error_Codes[] = {
    Dos_File_Not_Found, Dos_Path_Not_Found, Dos_Too_Many_Open_Files, Dos_Access_Denied,
    Dos_Write_Fault,    Dos_Read_Fault,     Dos_Sharing_Violation,   Dos_Lock_Violation,
    Dos_Short_Read,     Dos_Short_Write};

// The DOS code for a failed host call's errno. `parent_exists` decides ENOENT (2 when the
// directory was there, else 3); `writing` turns ENOSPC into a short write and EIO into a write
// fault (a read fault otherwise).
int Dos_Error_Of(int err, bool parent_exists = true, bool writing = false);

// ---- attribute bits ----
inline constexpr uint8_t Attr_Read_Only = 1;
inline constexpr uint8_t Attr_Hidden = 2;
inline constexpr uint8_t Attr_System = 4;
inline constexpr uint8_t Attr_Volume = 8;
inline constexpr uint8_t Attr_Directory = 16;
inline constexpr uint8_t Attr_Archive = 32;

// ---- limits of a DOS path, counted with the drive ("C:\") ----
inline constexpr int Max_Dir_Path = 66;
inline constexpr int Max_File_Path = 79;

// ---- packed date-time: date in the high 16 bits, time (2-second steps) in the low ----
struct Date_Time {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  friend bool operator==(const Date_Time&, const Date_Time&) = default;
};
inline constexpr uint32_t Dos_First_Time = (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
inline constexpr uint32_t Dos_Last_Time =                         // 2107-12-31 23:59:58
    (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
// Before 1980 gives the first DOS time, after 2107 the last; seconds are rounded down to even.
uint32_t Pack_Date_Time(const Date_Time& t);
Date_Time Unpack_Date_Time(uint32_t packed);
// A host time (seconds since 1970) in local time, packed.
uint32_t Dos_Time_Of(int64_t unix_seconds);

// ---- 8.3 names and masks ----
// True for a host name that DOS can show as it is (after upper-casing ASCII letters).
bool Is_Legal_Dos_Name(std::string_view host_name);
// The DOS names of all entries of one directory, index for index. The result depends only on
// the set of names, not on their order.
std::vector<std::string> Dos_Names(const std::vector<std::string>& host_names);
// DOS's matching of a wildcard mask ("*.SCN", "A?C", lower case allowed) against an 8.3 name.
bool Mask_Matches(std::string_view mask, std::string_view dos_name);

// ---- drives and paths ----
// Current directory of a drive (0 = the current drive, 1 = A:, 3 = C:) as drive letter, colon
// and path, "\" at the end only for the root: "C:\DATA". 15 for a drive that is not there.
int Get_Current_Dir(int drive, std::string& dir);
// The DOS form ("C:\GAMES\PZ2") of an absolute host path of an existing directory or file.
int Dos_Path_Of(std::string_view host_path, std::string& dos_path);
// The host path of the existing entry a typed DOS path names ("c:/games/../x.scn", "X.SCN",
// "\GAMES\X.SCN"); `attr` gets its attribute byte. 2 when the last name is missing, 3 when a
// directory on the way is, or the path is malformed or longer than DOS allows.
int Resolve_Dos_Path(std::string_view dos_path, std::string& host_path, uint8_t& attr);
// The DOS form ("C:\GAMES\PANZER~1\SAVE") of an existing host directory named as a file manager
// names it: an absolute host path ("/home/me/pg2/SAVE", "C:\Games\Panzer General II\SAVE"), or
// one from the current directory. "/" and "\" both separate names, "." and ".." are what they
// say, and each name is matched without regard to the case of ASCII letters (the exact name
// first), so a path that the line editor upper-cased still finds its folder. 3 when there is no
// such directory or its DOS form would be longer than DOS allows.
int Dos_Dir_Of_Host_Folder(std::string_view path, std::string& dos_dir);

// ---- directory search ----
struct Dir_Table;  // one reading of a directory: its names and entries, in reading order

// A reading of a directory that searches can share, and that keeps what is needed to read the
// details of its entries later.
using Dir_Listing = std::shared_ptr<Dir_Table>;

// What a search reads of each match. The kind of an entry, so whether it is a directory and
// whether it is listed at all, comes with its name; its size, time and read-only bit take a
// look at the entry itself, which a caller that shows names only can leave for later.
enum class Search_Details : uint8_t { Now, When_Asked };

// DOS's search record: the last result and where find-next goes on.
struct Search_Rec {
  std::string Name;  // 8.3 name, at most 12 characters
  uint8_t Attr = 0;
  uint32_t Time = 0;
  int32_t Size = 0;
  int Error = Dos_No_More_Files;  // result of the last Find_First/Find_Next
  // With Search_Details::When_Asked: Time and Size are 0 and the read-only bit is not set yet;
  // Read_Details(table, Entry) gives them. The other bits of Attr are final.
  bool Pending = false;
  uint32_t Entry = 0;  // the result's place in the search's listing

  Dir_Listing table;
  size_t next = 0;  // position in the table's virtual list ("." and ".." first outside the root)
  uint8_t pattern[11] = {};
  uint8_t attr_mask = 0;
  bool details_now = true;
};

// Starts a search: path is a directory part and a mask ("C:\DATA\*.SCN"). Plain files always
// match the attributes; hidden, system and directory entries only when their bits are in attr.
// 18 when nothing matches, 3 for a bad or too long path, 8 when there is no memory to read the
// directory. With `listing`, a reading of the same directory held there is searched again
// instead of reading it anew, and the reading made is left there.
int Find_First(std::string_view path, uint8_t attr, Search_Rec& rec,
               Search_Details details = Search_Details::Now, Dir_Listing* listing = nullptr);
// The next match, or 18 at the end.
int Find_Next(Search_Rec& rec);
// Attribute byte, time and size of the entry a search left pending. An entry that has gone
// since the directory was read keeps its attributes, the first DOS time and size 0.
void Read_Details(const Dir_Listing& listing, uint32_t entry, uint8_t& attr, uint32_t& time,
                  int32_t& size);

// What a reading holds of one of its entries beyond its 8.3 name; `entry` is its place there as
// a search gave it (Search_Rec::Entry).
struct Listed_Entry {
  std::string host_name;  // as the host names it; "." and ".." for those two
  // Where the host has it (a directory's ends in the host's separator): under Program Files the
  // virtual store's copy where the store has one, as opening the name gives.
  std::string host_path;
  bool alias = false;  // the 8.3 name is made up, not the host name upper-cased
};
Listed_Entry Listed_Entry_Of(const Dir_Listing& listing, uint32_t entry);
// The reading's entry whose host name is `name` but for the case of ASCII letters, chosen as
// Host_Name_Ignoring_Case chooses; an empty host_name when there is none.
Listed_Entry Listed_Entry_Ignoring_Case(const Dir_Listing& listing, std::string_view name);

// ---- file services ----
// What tells one host file from another, whatever its DOS name, and where it was opened. A save
// goes back to the file that was loaded through this, not through its DOS name: an alias moves
// to another file when a name that sorts before it appears in its directory or in any directory
// above it, so the name may no longer lead to that file, or may lead to another one.
struct File_Identity {
  uint64_t device = 0, inode = 0;
  std::string host_path;  // where it was opened; a way back, not part of the identity
  friend bool operator==(const File_Identity& a, const File_Identity& b) {
    return a.device == b.device && a.inode == b.inode;
  }
};

// How a file named by its host path is opened.
enum class Open_Mode {
  Read_Write,           // as Open: refused when read-only
  Read,                 // for reading only: a read-only file opens too
  Read_Where_Writable,  // refused exactly as Read_Write would be, but opened for reading only
  // As Read_Write, and the file's save lock is taken (waiting as Open_Again does) and held until
  // Release_Held: a load that the save of the same file follows, so that no other program's
  // save comes between them. A second program doing the same waits, then works on the result
  // of the first.
  Read_Write_Held,
};

// One stretch of a file that a save changes: where it starts, the bytes it held when the file
// was loaded, and the bytes it is to hold (as many).
struct Save_Span {
  int64_t offset = 0;
  const void* loaded = nullptr;
  const void* saved = nullptr;
  int size = 0;
};

// Where an all-or-nothing save stopped. Up to Replacing the file holds every old byte; a
// failure at Flushing_Directory leaves the new result in the file's place, but perhaps not on
// the disk.
enum class Save_Step : uint8_t {
  Checking,            // its place and length; its bytes against those loaded (32)
  Other_Names,         // hard links, which would keep the old bytes (5)
  Creating,            // the new copy, beside the file (a directory the user may not write: 5)
  Keeping_Owner,       // the file's owner, group and mode onto the copy (5 where not allowed)
  Writing,             // the copy: the file's bytes as they are now, with the spans' new bytes
  Flushing,            // the copy to the disk
  Replacing,           // the copy renamed over the file
  Flushing_Directory,  // the renaming to the disk
};

// Handles of open files. Reads and writes report in `done` how many bytes they moved; a count
// short of the request with result 0 means the end of the file (read) or a full disk (write).
class File_Service {
 public:
  virtual ~File_Service() = default;
  // Opens an existing regular file for reading and writing; never creates or truncates.
  virtual int Open(std::string_view dos_path, int& handle) = 0;
  // The same for a file named by a host path, outside the DOS view: only a regular file opens
  // (5 for anything else), 2 when it is missing, 3 when a directory on the way is.
  virtual int Open_Host_Path(std::string_view host_path, Open_Mode mode, int& handle) = 0;
  virtual int Read(int handle, void* buffer, int count, int& done) = 0;
  virtual int Write(int handle, const void* buffer, int count, int& done) = 0;
  // Absolute position; beyond the end is allowed (a read there gets nothing).
  virtual int Seek(int handle, int64_t offset) = 0;
  virtual int Identity(int handle, File_Identity& id) = 0;
  // The file's length now (another program may have changed it since it was opened).
  virtual int Length(int handle, int64_t& length) = 0;
  // Opens again, by the same rules as Open, the file an Identity described, for saving it: 2
  // when nothing is at its place any more (3 without its directory), 32 when another file is
  // (another program replaced it). Takes the file's exclusive save lock, waiting up to
  // Save_Lock_Wait_Ms for another program's save to end (33 when it does not); a file whose
  // place was given to a new file while we waited is looked at again. The lock lasts until
  // Close.
  virtual int Open_Again(const File_Identity& id, int& handle) = 0;
  // Saves all or nothing, into the file behind a handle from Open_Again: the file's bytes as
  // they are now, with each span's new bytes in place, become the file's whole contents at once
  // — a new copy beside it, with its owner, group and mode, flushed and renamed over it (a
  // symbolic link leads to the real file, which is replaced). Nothing is written when a span
  // no longer holds its loaded bytes (32; a span without them is not compared) or lies beyond
  // the end (100), when the file has other
  // names (hard links, which would keep the old bytes: 5), or when its owner or group cannot be
  // kept (5). `step` tells where a failure stopped. Afterwards the handle is only to be closed;
  // the lock lasts until Close, a hold of the file (Read_Write_Held) becoming the handle's.
  virtual int Save(int handle, const std::vector<Save_Span>& spans, Save_Step& step) = 0;
  // Lets go of every file held since Open_Host_Path(..., Read_Write_Held).
  virtual void Release_Held() = 0;
  // Brings what was written to the disk itself.
  virtual int Flush(int handle) = 0;
  // Closes the handle, even when reporting an error.
  virtual int Close(int handle) = 0;
};

// How long a save waits for another program's save of the same file to end.
inline constexpr int Save_Lock_Wait_Ms = 5000;

// The file services in use: the host's, unless a test installed its own.
File_Service& The_Files();
void Use_Files(File_Service* files);  // nullptr: the host's again
File_Service& Host_Files();

}  // namespace platform
