// The all-or-nothing replace of a file and the save lock, written once over what each host
// gives (posix/dos_files.cpp, windows/dos_files.cpp): the file services' Save, Open_Again and
// held opens, and Copy_Host_File. Not for use outside platform/.
//
// A replace writes a new copy beside the file (".NAME.korvelin-save", hidden while it exists),
// gives it what the file had, flushes it and renames it over the file, then flushes the
// directory: a rename either happened or did not, while writes into the file itself can be cut
// between pages by a kill or a power loss. The copy's name is the file's own, and only a replace
// that holds the file's save lock uses it, so one found there was left by a replace that was
// killed, and goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/host_files.h"

namespace platform::save_detail {

using Clock = std::chrono::steady_clock;

// What a look at a file tells the protocol.
struct Host_Facts {
  uint64_t device = 0, index = 0;  // its identity, as File_Identity has it
  int64_t size = 0;
  uint32_t links = 1;  // names of the file (hard links)
  // What a new copy keeps of the file, in the host's terms: POSIX its owner, group and mode bits;
  // Windows its attribute bits (owner and group unused) and its creation time.
  uint32_t owner = 0, group = 0, mode = 0;
  uint64_t created = 0;
};

// A save lock taken: the host's hold on it, and the identity of the file at its place then.
struct Save_Lock {
  intptr_t token = -1;  // POSIX: the descriptor whose lock it is; Windows: the mutex
  uint64_t device = 0, index = 0;
};

// The directory a file is replaced in (a path ending in the host's separator, or empty for the
// current one), and the host's hold on it for the steps of one replace.
struct Replace_Dir {
  std::string path;
  intptr_t handle = -1;
};

// The name of a file's new copy: ".NAME.korvelin-save". A name too long for that keeps only its
// start, cut between characters, and a hash of the whole name tells it from another that starts
// the same way.
std::string Copy_Name(std::string_view name);

// How long a replace tries again when a program holds the file for a moment (Windows: a
// scanner, an indexer, a sync client).
inline constexpr int Replace_Retry_Ms = 2000;

// The file services of a host whose save and lock are the protocol's: the host gives the
// primitives below, each a DOS code (0 done).
class Saving_File_Service : public File_Service {
 public:
  int Open(std::string_view dos_path, int& handle) final;
  int Open_Host_Path(std::string_view host_path, Open_Mode mode, int& handle) final;
  int Open_Again(const File_Identity& id, int& handle) final;
  int Save(int handle, const std::vector<Save_Span>& spans, Save_Step& step) final;
  void Release_Held() final;
  int Close(int handle) final;
  // Copy_Host_File.
  int Copy(std::string_view from, std::string_view to, Copy_Step& step);

 protected:
  // ---- files ----
  // Opens the regular file at a host path whose attribute byte is known (refused with 5 when it
  // is a directory or read-only), for reading and writing or for reading only.
  virtual int Open_Found(const std::string& host_path, uint8_t attr, bool writing, int& handle) = 0;
  // Opens a file by its host path, in every mode but Read_Write_Held.
  virtual int Open_Path(const std::string& host_path, Open_Mode mode, int& handle) = 0;
  // Closes the handle and what is behind it.
  virtual int Close_File(int handle) = 0;
  // Lets go of the host's file behind the handle before that file is replaced (Windows renames
  // over a file only when no handle of ours is open on it); the handle stays, to be closed.
  virtual void Let_Go(int handle) = 0;
  virtual int Facts_Of(int handle, Host_Facts& facts) = 0;
  virtual int Facts_At(const std::string& host_path, Host_Facts& facts) = 0;
  // The real file behind a handle (links followed), as its directory and its name there.
  virtual int Real_Place(int handle, Replace_Dir& dir, std::string& name) = 0;

  // ---- the save lock ----
  // Takes the save lock of the file at a host path, asleep while another save holds it, until
  // the deadline (33 then); fills in the identity of the file at the place once locked. A file
  // system that keeps no locks gives a lock that excludes nobody.
  virtual int Take_Lock(const std::string& host_path, Clock::time_point deadline,
                        Save_Lock& lock) = 0;
  virtual void Drop_Lock(Save_Lock& lock) = 0;

  // ---- the replace ----
  virtual int Open_Dir(Replace_Dir& dir) = 0;
  virtual void Close_Dir(Replace_Dir& dir) = 0;
  // Removes an entry of the directory if it is there (never through a link).
  virtual void Remove(const Replace_Dir& dir, const std::string& name) = 0;
  // Creates the copy new, hidden, for this process only; Copy_Exists when the name is taken.
  static constexpr int Copy_Exists = -1;
  virtual int Create_Copy(const Replace_Dir& dir, const std::string& name, intptr_t& copy) = 0;
  // What the copy keeps of the file that it replaces or is made from: on POSIX its mode, and its
  // owner and group too with `owner_too` (5 where that is not allowed).
  virtual int Keep_Owner(intptr_t copy, const Host_Facts& of, bool owner_too) = 0;
  // All the bytes, or 101 (a full disk) or the host's error.
  virtual int Write_Copy(intptr_t copy, const char* bytes, size_t size) = 0;
  virtual int Flush_Copy(intptr_t copy) = 0;
  // The last touches before the copy takes the name: POSIX locks it, so that nobody saves the
  // new file before its directory is flushed; Windows gives it the file's attributes (hidden,
  // system, ..., archive set) and creation time.
  virtual int Finish_Copy(intptr_t copy, const Host_Facts& of) = 0;
  // Renames the copy over `name`. `transient`: a program holds the file for a moment, and a try
  // a little later may succeed. The copy may be closed on the way (-1 then).
  virtual int Rename(const Replace_Dir& dir, intptr_t& copy, const std::string& copy_name,
                     const std::string& name, bool& transient) = 0;
  // A file system that cannot flush a directory has nothing to flush.
  virtual int Flush_Dir(const Replace_Dir& dir) = 0;
  virtual void Close_Copy(intptr_t copy) = 0;

 private:
  // The new copy of a file, from nothing to the file's place; removed unless it got there.
  // The bytes come from `source`, read from where it stands to its end, with the spans' new
  // bytes put in; `source_failed` tells a failed read of it from a failed write of the copy.
  int Replace(Replace_Dir& dir, const std::string& name, int source, const Host_Facts& kept,
              bool owner_too, const std::vector<Save_Span>& spans, Save_Step& step,
              bool& source_failed);
  // Lock, then open for writing; again when another file took the place while we waited.
  int Lock_And_Open(const std::string& host_path, Clock::time_point deadline, int& handle,
                    Save_Lock& lock);

  std::map<int, Save_Lock> locks_;  // the lock each handle from Open_Again holds
  std::set<int> through_;           // handles from Open_Again that go through a hold
  std::vector<Save_Lock> held_;     // files locked from their load to their save
};

// The host's file services.
Saving_File_Service& Host_Service();

// When a save that waits for the lock gives up (Save_Lock_Wait from now).
Clock::time_point Lock_Deadline();

}  // namespace platform::save_detail
