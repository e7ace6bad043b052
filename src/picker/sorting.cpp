// Sorting the picker's list. The entries stay where they are in the list; only their payloads
// move, so the list is always ascending in link order and descending is a backward walk.
#include <utility>

#include "picker/picker_internal.h"

bool Entry_Greater(const PickState& state, const FileEntry& a, const FileEntry& b) {
  // Texts compare as unsigned bytes, a prefix before the longer text (std::string's order).
  switch (state.SortKey) {
    case Sort_Dos:
      return a.DosIndex > b.DosIndex;
    case Sort_Name:
      return a.Name == b.Name ? a.Ext > b.Ext : a.Name > b.Name;
    case Sort_Ext:
      return a.Ext == b.Ext ? a.Name > b.Name : a.Ext > b.Ext;
    case Sort_Size:
      return a.Size > b.Size;
    case Sort_Time:
      // The packed form is unsigned: date in the high half, so later is larger up to 2107.
      return a.Time > b.Time;
    default:
      return false;
  }
}

void Swap_Payload(FileEntry& a, FileEntry& b) {
  std::swap(a.Name, b.Name);
  std::swap(a.Ext, b.Ext);
  std::swap(a.Size, b.Size);
  std::swap(a.Time, b.Time);
  std::swap(a.Attributes, b.Attributes);
  std::swap(a.DosIndex, b.DosIndex);
  std::swap(a.Pending, b.Pending);
  std::swap(a.Listed, b.Listed);
}

// A diminishing-gap exchange sort, each pass walked from the first entry. Not stable: equal
// keys keep the order these exact passes and exchanges give them.
void Sort_List(PickState& state) {
  if (state.SortKey == Sort_Size || state.SortKey == Sort_Time) Read_Entry_Details(state);
  const int32_t count = state.FirstEntry == nullptr ? 0 : state.Count;
  for (int32_t gap = count / 2; gap > 0; gap /= 2) {
    bool swapped;
    do {
      swapped = false;
      FileEntry* p = state.FirstEntry;
      FileEntry* q = p;
      for (int32_t k = 0; k < gap; ++k) q = q->Next;
      for (int32_t i = 1; i <= count - gap; ++i) {
        if (i > 1) {
          p = p->Next;
          q = q->Next;
        }
        if (Entry_Greater(state, *p, *q)) {
          Swap_Payload(*p, *q);
          swapped = true;
        }
      }
    } while (swapped);
  }
}
