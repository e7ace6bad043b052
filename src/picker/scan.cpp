// Reading a directory into the picker's list, the list itself, and the path texts.
#include <algorithm>
#include <new>

#include "picker/picker_internal.h"
#include "platform/memory.h"

namespace {

constexpr size_t Path_Limit = 80;

CountedString Cut(std::string_view text, size_t n = Path_Limit) {
  return CountedString(text.substr(0, n));
}

// Whether the pick shows sizes, times or attributes, or orders by them, from the start.
bool Details_Shown(const PickState& state) {
  return PickerSettings.ShowHeader || state.LongFormat || state.SortKey == Sort_Size ||
         state.SortKey == Sort_Time;
}

}  // namespace

// ---- path texts ----

CountedString Add_Backslash(std::string_view text) {
  if (!text.empty() && text.back() == '\\') return Cut(text);
  return Cut(CountedString(text) + '\\');
}

CountedString Strip_Backslash(std::string_view text) {
  if (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  return Cut(text);
}

CountedString Parent_Dir(std::string_view dir) {
  // A root ("C:\", "\") has no parent of its own: it stays where it is.
  if (dir == "\\" || (dir.size() == 3 && dir.substr(1) == ":\\")) return Cut(dir);
  CountedString t = Strip_Backslash(dir);
  const size_t drive = t.size() >= 2 && t[1] == ':' ? 2 : 0;  // "C:SUB" is relative to C:
  const size_t k = std::max(static_cast<size_t>(Last_Pos('\\', t)), drive);
  // A relative place that ends in "." or ".." (or is the current directory itself) has no
  // last name to drop: its parent is one step up from it.
  const std::string_view last = std::string_view(t).substr(k);
  if (last.empty() || last == "." || last == "..") return Cut(CountedString(dir) + "..\\");
  // "SUB\" gives the empty text: the current directory.
  return Cut(t, k);
}

CountedString Sub_Dir(const PickState& state, std::string_view name) {
  return Add_Backslash(state.Dir + CountedString(name));
}

void Split_Spec(PickState& state) {
  const CountedString& spec = state.Spec;
  size_t k = static_cast<size_t>(Last_Pos('\\', spec));
  size_t colon = spec.find(':');
  size_t c = colon == CountedString::npos ? 0 : colon + 1;
  if (c == 0 && k == 0) {
    state.Mask = Cut(spec);
    state.Dir = Add_Backslash(state.StartDir);
  } else if (k == spec.size()) {
    state.Mask = "*.*";
    state.Dir = Cut(spec);
  } else if (c == 2 && k == 0) {
    state.Mask = Cut(std::string_view(spec).substr(2));
    CountedString current;
    int drive = static_cast<unsigned char>(Upper_Str(spec.substr(0, 1))[0]) - 64;
    state.Dir = platform::Get_Current_Dir(drive, current) == platform::Dos_Ok
                    ? Add_Backslash(current)
                    : Add_Backslash(state.StartDir);
  } else {
    state.Mask = Cut(std::string_view(spec).substr(k), 12);
    state.Dir = Cut(spec, k);
  }
}

// ---- the list ----

void Free_List(PickState& state) {
  platform::Give_Memory(static_cast<int64_t>(state.Entries.Size()) * Entry_Bytes);
  state.Entries.Clear();
  state.Listing.reset();
  state.FirstEntry = nullptr;
  state.LastEntry = nullptr;
}

void Read_Entry_Details(PickState& state) {
  if (state.Listing == nullptr) return;
  for (size_t i = 0; i < state.Entries.Size(); ++i) {
    FileEntry& e = state.Entries[i];
    if (!e.Pending) continue;
    platform::Read_Details(state.Listing, e.Listed - 1, e.Attributes, e.Time, e.Size);
    e.Pending = false;
    state.TotalBytes += e.Size;
  }
}

FileEntry* Nth_Entry(PickState& state, int32_t i) {
  if (state.FirstEntry == nullptr) return nullptr;
  size_t steps = i < 2 ? 0 : static_cast<size_t>(i) - 1;
  size_t n = state.Entries.Size();
  if (steps >= n) return nullptr;
  return &state.Entries[state.Ascending ? steps : n - 1 - steps];
}

CountedString Entry_File_Name(PickState& state, int32_t i) {
  const FileEntry* e = Nth_Entry(state, i);
  if (e == nullptr) return {};
  return e->Ext.empty() ? CountedString(e->Name.View()) : e->Name + "." + e->Ext;
}

void Add_Entry(PickState& state, const platform::Search_Rec& item, uint8_t passAttr) {
  // The directory pass keeps only plain directories.
  if (passAttr == platform::Attr_Directory && item.Attr != platform::Attr_Directory) return;
  if (item.Name == "." || item.Error != platform::Dos_Ok) return;
  if (!platform::Take_Memory(Entry_Bytes)) {
    OutOfMemory = true;
    return;
  }
  FileEntry* e = nullptr;
  try {
    e = &state.Entries.Append();
  } catch (const std::bad_alloc&) {
    // Memory the process could not get, although the check let it try: as if none was left.
    platform::Give_Memory(Entry_Bytes);
    OutOfMemory = true;
    return;
  }
  e->Attributes = item.Attr;
  e->Time = item.Time;
  e->Size = item.Size;
  size_t p = item.Name.find('.');
  if (item.Name == ".." || p == CountedString::npos) {
    e->Name = Cut(item.Name, item.Name == ".." ? 2 : 8);
    e->Ext = "";
  } else {
    e->Name = Cut(item.Name, std::min<size_t>(p, 8));
    e->Ext = Cut(std::string_view(item.Name).substr(p + 1), 3);
  }
  e->DosIndex = static_cast<uint32_t>(state.Count) + 1;
  e->Pending = item.Pending;
  e->Listed = item.Entry + 1;
  e->Next = nullptr;
  if (state.Count == 0)
    state.FirstEntry = e;
  else
    state.LastEntry->Next = e;
  state.LastEntry = e;
  state.TotalBytes += e->Size;
  ++state.Count;
  if (e->Attributes == platform::Attr_Directory) ++state.DirCount;
}

void Read_Files(PickState& state, std::string_view mask, uint8_t attr) {
  mask = mask.substr(0, Path_Limit);
  if (platform::Max_Avail() < 2 * Entry_Bytes) {
    OutOfMemory = true;
    return;
  }
  Write_Attr(state.BoxX1 + 2, state.ListY + 1,
             Colour_Attr(PickerSettings.ListFg + 128, PickerSettings.ListBg), "Reading files");
  Show_Now();  // a large directory takes a while, and no wait would show the line
  // The path is given whole: DOS refuses one longer than it allows, where a cut one could name
  // another directory or mask.
  // Memory the process cannot get ends the pass as memory it may not take does.
  try {
    platform::Search_Rec item;
    int found = platform::Find_First(
        state.Dir + CountedString(mask), attr, item,
        Details_Shown(state) ? platform::Search_Details::Now : platform::Search_Details::When_Asked,
        &state.Listing);
    if (found == platform::Dos_Not_Enough_Memory) OutOfMemory = true;
    if (found != platform::Dos_Ok) return;
    Add_Entry(state, item, attr);
    while (!OutOfMemory && item.Error == platform::Dos_Ok) {
      if (platform::Max_Avail() < Entry_Bytes) {
        OutOfMemory = true;
      } else {
        platform::Find_Next(item);
        Add_Entry(state, item, attr);
      }
    }
  } catch (const std::bad_alloc&) {
    OutOfMemory = true;
  }
}

void Scan_Directory(PickState& state) {
  // The caller has emptied the list; should it not have, the old entries are released here
  // rather than lost.
  if (state.FirstEntry != nullptr) Free_List(state);
  state.Listing.reset();                             // a scan reads the directory as it is now
  const uint8_t a = PickerSettings.SearchAttr & 55;  // no volume label, nothing above archive
  state.Count = 0;
  state.DirCount = 0;
  state.TotalBytes = 0;
  ++state.Scans;
  if ((PickerSettings.AllowDirChange || PickerSettings.SelectDirectory) &&
      (a & platform::Attr_Directory)) {
    Read_Files(state, "*.*", platform::Attr_Directory);
    if (a != platform::Attr_Directory) Read_Files(state, state.Mask, a & 47);
  } else {
    Read_Files(state, state.Mask, a & 47);
  }
}
