#include "platform/save_protocol.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/dos_detail.h"
#include "platform/signal_hold.h"

namespace platform {
namespace save_detail {

std::string Copy_Name(std::string_view name) {
  // The longest name a directory entry may have, in bytes of UTF-8 (which are never fewer than
  // Windows' UTF-16 units).
  static constexpr size_t Name_Max = 255;
  static constexpr std::string_view dot = ".", end = ".korvelin-save";
  if (dot.size() + name.size() + end.size() <= Name_Max)
    return std::string(dot).append(name).append(end);
  uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same in every process
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  char tag[18];
  std::snprintf(tag, sizeof tag, "~%016llx", static_cast<unsigned long long>(hash));
  size_t keep = Name_Max - dot.size() - (sizeof tag - 1) - end.size();
  // Not inside a UTF-8 sequence: some file systems take only valid names.
  while (keep > 0 && (static_cast<uint8_t>(name[keep]) & 0xC0) == 0x80) --keep;
  return std::string(dot).append(name.substr(0, keep)).append(tag).append(end);
}

Clock::time_point Lock_Deadline() {
  return Clock::now() + std::chrono::milliseconds(dos_detail::Save_Lock_Wait());
}

namespace {

bool Same_File(const Host_Facts& f, uint64_t device, uint64_t index) {
  return f.device == device && f.index == index;
}

}  // namespace

int Saving_File_Service::Lock_And_Open(const std::string& host_path, Clock::time_point deadline,
                                       int& handle, Save_Lock& lock) {
  for (;;) {
    if (int e = Take_Lock(host_path, deadline, lock)) return e;
    int e = Open_Path(host_path, Open_Mode::Read_Write, handle);
    Host_Facts now;
    if (e == Dos_Ok && (e = Facts_Of(handle, now)) != Dos_Ok) Close_File(handle);
    if (e != Dos_Ok) {
      Drop_Lock(lock);
      return e;
    }
    if (Same_File(now, lock.device, lock.index)) return Dos_Ok;
    // The save that held the lock before us put a new file in the place: that one is locked now.
    Close_File(handle);
    Drop_Lock(lock);
  }
}

int Saving_File_Service::Open(std::string_view dos_path, int& handle) {
  std::string host;
  uint8_t attr = 0;
  if (int e = Resolve_Dos_Path(dos_path, host, attr)) return e;
  return Open_Found(host, attr, true, handle);
}

int Saving_File_Service::Open_Host_Path(std::string_view host_path, Open_Mode mode, int& handle) {
  const std::string host(host_path);
  if (mode != Open_Mode::Read_Write_Held) return Open_Path(host, mode, handle);
  Save_Lock lock;
  if (int e = Lock_And_Open(host, Lock_Deadline(), handle, lock)) return e;
  held_.push_back(lock);
  return Dos_Ok;
}

int Saving_File_Service::Open_Again(const File_Identity& id, int& handle) {
  if (id.host_path.empty()) return Dos_File_Not_Found;
  // A file this program holds is saved under that hold: waiting for it would be waiting for
  // ourselves.
  const bool held = std::any_of(held_.begin(), held_.end(), [&](const Save_Lock& h) {
    return h.device == id.device && h.index == id.inode;
  });
  Save_Lock lock;
  int e = held ? Open_Path(id.host_path, Open_Mode::Read_Write, handle)
               : Lock_And_Open(id.host_path, Lock_Deadline(), handle, lock);
  if (e != Dos_Ok) return e;
  Host_Facts now;
  e = Facts_Of(handle, now);
  // Another file in the loaded one's place: another program saved it (by renaming a new copy
  // over it, as this program does too) or replaced it.
  if (e == Dos_Ok && !Same_File(now, id.device, id.inode)) e = Dos_Sharing_Violation;
  if (e != Dos_Ok) {
    Close_File(handle);
    if (!held) Drop_Lock(lock);
    return e;
  }
  if (held)
    through_.insert(handle);
  else
    locks_[handle] = lock;
  return Dos_Ok;
}

int Saving_File_Service::Close(int handle) {
  through_.erase(handle);
  const auto locked = locks_.find(handle);
  if (locked == locks_.end()) return Close_File(handle);
  Save_Lock lock = locked->second;
  locks_.erase(locked);
  const int e = Close_File(handle);
  Drop_Lock(lock);  // after the file: nobody saves it while we still have it open
  return e;
}

void Saving_File_Service::Release_Held() {
  for (Save_Lock& h : held_) Drop_Lock(h);
  held_.clear();
}

int Saving_File_Service::Save(int handle, const std::vector<Save_Span>& spans, Save_Step& step) {
  step = Save_Step::Checking;
  // A symbolic link leads to the real file: that is what is replaced, in its own directory, and
  // the link stays a link.
  Replace_Dir dir;
  std::string name;
  if (int e = Real_Place(handle, dir, name)) return e;
  Host_Facts file, there;
  if (int e = Facts_Of(handle, file)) return e;
  if (int e = Facts_At(dir.path + name, there)) return e;
  if (!Same_File(there, file.device, file.index)) return Dos_Sharing_Violation;
  // Other names of the file would keep the old bytes: a save that changes only one of them is
  // not what a hard link is for, so nothing is written.
  if (file.links > 1) {
    step = Save_Step::Other_Names;
    return Dos_Access_Denied;
  }
  if (!dos_detail::Spans_Within(spans, file.size)) return Dos_Short_Read;
  if (int e = Seek(handle, 0)) return e;
  bool source_failed = false;
  const int e = Replace(dir, name, handle, file, true, spans, step, source_failed);
  if (e == Dos_Ok || step == Save_Step::Flushing_Directory) {
    // A hold of the old file becomes this handle's lock: it ends with the handle, not before.
    if (through_.erase(handle) > 0) {
      const auto h = std::find_if(held_.begin(), held_.end(), [&](const Save_Lock& l) {
        return l.device == file.device && l.index == file.index;
      });
      if (h != held_.end()) {
        locks_[handle] = *h;
        held_.erase(h);
      }
    }
  }
  return e;
}

int Saving_File_Service::Replace(Replace_Dir& dir, const std::string& name, int source,
                                 const Host_Facts& kept, bool owner_too,
                                 const std::vector<Save_Span>& spans, Save_Step& step,
                                 bool& source_failed) {
  source_failed = false;
  step = Save_Step::Creating;
  if (int e = Open_Dir(dir)) return e;
  // The copy goes again unless it took the file's place; the directory is let go of last.
  struct New_Copy {
    Saving_File_Service& files;
    Replace_Dir& dir;
    std::string name;
    intptr_t handle = -1;
    bool made = false, replaced = false;
    ~New_Copy() {
      if (handle >= 0) files.Close_Copy(handle);
      if (made && !replaced) files.Remove(dir, name);
      files.Close_Dir(dir);
    }
  } copy{*this, dir, Copy_Name(name)};

  int e = Copy_Exists;
  for (int tries = 0; e == Copy_Exists && tries < 10; ++tries) {
    Remove(dir, copy.name);
    e = Create_Copy(dir, copy.name, copy.handle);
  }
  if (e == Copy_Exists) e = Dos_Access_Denied;
  if (e != Dos_Ok) return e;
  copy.made = true;

  step = Save_Step::Keeping_Owner;
  if ((e = Keep_Owner(copy.handle, kept, owner_too)) != Dos_Ok) return e;

  step = Save_Step::Writing;
  std::vector<char> chunk(64 * 1024);
  int64_t at = 0;
  for (;;) {
    int got = 0;
    if ((e = Read(source, chunk.data(), static_cast<int>(chunk.size()), got)) != Dos_Ok) {
      source_failed = true;
      return e;
    }
    if (got == 0) break;
    if (!dos_detail::Apply_Spans(chunk.data(), at, static_cast<size_t>(got), spans)) {
      step = Save_Step::Checking;
      return Dos_Sharing_Violation;
    }
    if ((e = Write_Copy(copy.handle, chunk.data(), static_cast<size_t>(got))) != Dos_Ok) return e;
    at += got;
  }
  // Cut or grown while we read, by a program that does not lock: what we read is no state the
  // file had.
  if (at != kept.size) {
    step = Save_Step::Checking;
    return Dos_Sharing_Violation;
  }

  step = Save_Step::Flushing;
  if ((e = Flush_Copy(copy.handle)) != Dos_Ok) return e;
  Let_Go(source);

  step = Save_Step::Replacing;
  if ((e = Finish_Copy(copy.handle, kept)) != Dos_Ok) return e;
  // A program that holds the file for a moment is waited for, asleep, a little longer each time.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(Replace_Retry_Ms);
  for (auto pause = std::chrono::milliseconds(1);;
       pause = std::min(pause * 2, decltype(pause)(100))) {
    bool transient = false;
    e = Rename(dir, copy.handle, copy.name, name, transient);
    if (e == Dos_Ok || !transient || Clock::now() >= until) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - Clock::now()));
  }
  if (e != Dos_Ok) return e;
  copy.replaced = true;

  step = Save_Step::Flushing_Directory;
  return Flush_Dir(dir);
}

int Saving_File_Service::Copy(std::string_view from, std::string_view to, Copy_Step& step) {
  // A signal waits until the copy is whole in its place or gone.
  Hold_Signals hold;
  step = Copy_Step::Reading;
  int in = -1;
  if (int e = Open_Path(std::string(from), Open_Mode::Read, in)) return e;
  Host_Facts kept;
  int e = Facts_Of(in, kept);
  const size_t split = Host_Dir_Length(to);
  Replace_Dir dir{std::string(to.substr(0, split))};
  Save_Step at = Save_Step::Checking;
  bool source_failed = false;
  if (e == Dos_Ok)
    e = Replace(dir, std::string(to.substr(split)), in, kept, false, {}, at, source_failed);
  Close_File(in);
  if (e == Dos_Ok) return Dos_Ok;
  switch (at) {
    case Save_Step::Checking:
    case Save_Step::Other_Names:
      step = Copy_Step::Reading;
      break;
    case Save_Step::Creating:
    case Save_Step::Keeping_Owner:
      step = Copy_Step::Creating;
      break;
    case Save_Step::Writing:
      step = source_failed ? Copy_Step::Reading : Copy_Step::Writing;
      break;
    case Save_Step::Flushing:
      step = Copy_Step::Flushing;
      break;
    case Save_Step::Replacing:
    case Save_Step::Flushing_Directory:
      step = Copy_Step::Replacing;
      break;
  }
  return e;
}

}  // namespace save_detail

File_Service& Host_Files() {
  return save_detail::Host_Service();
}

int Copy_Host_File(std::string_view from, std::string_view to, Copy_Step& step) {
  return save_detail::Host_Service().Copy(from, to, step);
}

}  // namespace platform
