// Sorting the list by each key, both ways, and back to the order DOS gave.
#include <algorithm>

#include "picker_fixture.h"

namespace {

// Builds picker lists in memory from small item records, sorts them and reads the names back.
// Make_List turns the items into DOS search records and passes them through Add_Entry into the one
// PickState the fixture owns; a test then sets SortKey, calls Sort_List and compares what Order
// returns. The last test also follows the screen through a resort and a reversal.
struct Item {
  std::string name;
  int32_t size = 0;
  platform::Date_Time time = {};
  uint8_t attr = platform::Attr_Archive;
};

class Sort_Test : public Pick_Test {
 protected:
  ~Sort_Test() override { Free_List(state); }

  // Drops the old list first, so a test can build several in turn; the counters are set back by
  // hand before Add_Entry fills the list again.
  void Make_List(const std::vector<Item>& items) {
    Free_List(state);
    state.Count = state.DirCount = 0;
    state.TotalBytes = 0;
    for (const Item& i : items) {
      platform::Search_Rec rec;
      rec.Name = i.name;
      rec.Size = i.size;
      rec.Time = platform::Pack_Date_Time(i.time);
      rec.Attr = i.attr;
      rec.Error = platform::Dos_Ok;
      Add_Entry(state, rec, 49);
    }
  }

  // Positions count from 1, and the look-up follows state.Ascending, so this is the displayed
  // order, not the order of the links.
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    for (int i = 1; i <= state.Count; ++i) out.push_back(Entry_File_Name(state, i));
    return out;
  }

  PickState state;
};

using Names = std::vector<std::string>;

TEST_F(Sort_Test, EachKeyBothWays) {
  struct Case {
    const char* what;
    uint8_t key;
    std::vector<Item> items;
    Names ascending;
  };
  const Item dir{"..", 0, {}, platform::Attr_Directory};
  // Equal sizes pin an unstable result: D comes before A although A was read first. The 2050 date
  // sets the top bit of its packed 32 bits, as (2050 - 1980) << 9 is 0x8C00 in the high half, so a
  // signed compare would put it before 1985.
  const Case cases[] = {
      {"size: equal sizes come out as these passes leave them",
       4,
       {{"A", 2}, {"B", 9}, {"C", 1}, {"D", 2}},
       {"C", "D", "A", "B"}},
      {"name: \"..\" between punctuation and digits",
       2,
       {{"B"}, dir, {"1A"}, {"-Y"}, {"A"}, {"!X"}},
       {"!X", "-Y", "..", "1A", "A", "B"}},
      {"name, then extension", 2, {{"X.B"}, {"X.A"}, {"W.Z"}, {"X"}}, {"W.Z", "X", "X.A", "X.B"}},
      {"extension, then name", 3, {{"B.S"}, {"A.S"}, {"C.R"}, {"D"}}, {"D", "C.R", "A.S", "B.S"}},
      {"name bytes are unsigned", 2, {{"\x82"}, {"Z"}}, {"Z", "\x82"}},
      {"date and time, to the last DOS year",
       5,
       {{"Y1999", 0, {1999, 4, 5, 15, 7}},
        {"Y2050", 0, {2050, 1, 1}},
        {"Y1985", 0, {1985, 12, 31, 23, 59}},
        {"Y1999E", 0, {1999, 4, 5, 9, 0}},
        {"Y2043", 0, {2043, 6, 1}}},
       {"Y1985", "Y1999E", "Y1999", "Y2043", "Y2050"}},
      {"an unknown key leaves the order", 9, {{"B", 2}, {"A", 1}}, {"B", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make_List(c.items);
    state.SortKey = c.key;
    state.Ascending = true;
    Sort_List(state);
    EXPECT_EQ(Order(), c.ascending);
    state.Ascending = false;
    // No second sort: clearing Ascending alone must reverse what is read, so C, D, A, B becomes B,
    // A, D, C.
    EXPECT_EQ(Order(), Names(c.ascending.rbegin(), c.ascending.rend()));
  }
}

// Sorting moves the contents between nodes that stay linked as they were, so a FileEntry pointer
// keeps its place but may stand for another file afterwards.
TEST_F(Sort_Test, PayloadsMoveTheLinksStay) {
  Make_List({{"D", 4}, {"B", 2}, {"A", 1}, {"C", 3}, {"E", 5}});
  std::vector<FileEntry*> places;
  for (FileEntry* e = state.FirstEntry; e != nullptr; e = e->Next) places.push_back(e);
  state.SortKey = Sort_Name;
  Sort_List(state);
  std::vector<FileEntry*> after;
  for (FileEntry* e = state.FirstEntry; e != nullptr; e = e->Next) after.push_back(e);
  EXPECT_EQ(after, places);
  EXPECT_EQ(state.LastEntry, places.back());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(places[i]->Size, i + 1) << "the size went with its name";
    EXPECT_EQ(places[i]->Name, std::string(1, char('A' + i)));
  }

  state.SortKey = Sort_Dos;  // reading order again
  Sort_List(state);
  EXPECT_EQ(Order(), (Names{"D", "B", "A", "C", "E"}));
  // DosIndex travels with its payload: D, read first, is back in the first node with 1.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(places[i]->DosIndex, uint32_t(i + 1));
}

TEST_F(Sort_Test, ShortListsNeedNoExchange) {
  state.SortKey = Sort_Name;
  Make_List({});
  Sort_List(state);
  EXPECT_EQ(state.FirstEntry, nullptr);
  Make_List({{"ONLY"}});
  Sort_List(state);
  EXPECT_EQ(Order(), Names{"ONLY"});
}

TEST_F(Sort_Test, ResortShowsTheMessageAndPageOne) {
  Make_List({{"C"}, {"A"}, {"B"}});
  state.LongFormat = false;
  state.Columns = 5;
  Compute_Geometry(state);
  state.FirstShown = 1;
  state.Cursor = 3;
  Compute_Last(state);
  Redraw_Page(state);
  // Planted inside the list area; it must be gone from the frame flushed during the sort and from
  // the final screen.
  Write_At(60, state.ListY + 2, 15, 0, "stale");

  state.SortKey = Sort_Name;
  Resort_List(state);
  // On the screen while the sort runs: the blinking line over an emptied list area.
  ASSERT_EQ(console.flushed.size(), 1u);
  const auto& frame = console.flushed[0];
  EXPECT_EQ(fake::Fake_Console::Frame_Bytes(frame, state.BoxX1 + 2, state.ListY + 1, 14),
            "Sorting files ");
  // The frame is a flat array from 0 with 80 cells a row, while screen coordinates start at 1:
  // column BoxX1 + 2 of row ListY + 1 is cell ListY * 80 + BoxX1 + 1.
  EXPECT_EQ(frame[static_cast<size_t>(state.ListY * 80 + state.BoxX1 + 1)].attr,
            Colour_Attr(15 + 128, 0));
  EXPECT_EQ(fake::Fake_Console::Frame_Bytes(frame, 60, state.ListY + 2, 5), "     ");
  EXPECT_EQ(console.Text(state.BoxX1 + 2, state.ListY + 1, 12), "A           ");
  EXPECT_EQ(console.Text(60, state.ListY + 2, 5), "     ") << "the list area was cleared";
  EXPECT_EQ(state.Cursor, 1);
  EXPECT_EQ(console.Attr_At(state.BoxX1 + 1, state.ListY + 1), Colour_Attr(0, 3));

  Reverse_Order(state);
  EXPECT_FALSE(state.Ascending);
  EXPECT_EQ(console.Text(state.BoxX1 + 2, state.ListY + 1, 1), "C");
  EXPECT_EQ(state.Cursor, 1);
  EXPECT_EQ(Order(), (Names{"C", "B", "A"}));
}

}  // namespace
