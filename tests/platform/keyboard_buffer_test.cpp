// The keyboard buffer of both consoles: every key kept and read in order, as the BIOS reads
// them; nothing kept while the screen is out of sight, with one bell a burst.
#include "platform/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Keyboard_Buffer;
using platform::Pc_Key;

std::string Read_All(Keyboard_Buffer& buffer) {
  std::string got;
  while (buffer.Waiting()) got += std::to_string(buffer.Read()) + " ";
  return got;
}

TEST(Keyboard_Buffer, KeepsEveryKeyInOrderAndReadsExtendedKeysAsZeroThenTheScanCode) {
  Keyboard_Buffer buffer;
  std::string expected;
  for (int i = 0; i < 10000; ++i) {
    if (i % 7 == 0) {
      buffer.Put({0, 75}, 0);
      expected += "0 75 ";
    } else {
      buffer.Put({static_cast<uint8_t>('a' + i % 26), 0}, 0);
      expected += std::to_string('a' + i % 26) + " ";
    }
  }
  EXPECT_EQ(Read_All(buffer), expected);
  EXPECT_FALSE(buffer.Take_Bell());
}

TEST(Keyboard_Buffer, OutOfSightNothingIsKeptAndTheKeysWaitingAreDropped) {
  Keyboard_Buffer buffer;
  buffer.Put({'a', 0}, 0);
  buffer.Put({0, 59}, 0);  // F1, its 0 read below
  buffer.Put({'b', 0}, 0);
  EXPECT_EQ(buffer.Read(), 'a');
  EXPECT_EQ(buffer.Read(), 0);
  buffer.Set_Seen(false, 10);
  EXPECT_TRUE(buffer.Take_Bell()) << "'b' was dropped";
  EXPECT_EQ(Read_All(buffer), "59 ") << "the half-read key is finished, 'b' is gone";
  buffer.Put({27, 0}, 20);
  EXPECT_FALSE(buffer.Let_Mouse(false, 20));
  EXPECT_FALSE(buffer.Waiting());
  buffer.Set_Seen(true, 30);
  EXPECT_TRUE(buffer.Let_Mouse(true, 30));
  buffer.Put({'c', 0}, 30);
  EXPECT_EQ(Read_All(buffer), "99 ") << "in sight again, keys count";
}

// Dropped input rings once for each burst: input less than Burst_Gap_Ms apart is one burst, a
// move of the mouse does not ring, a press does.
TEST(Keyboard_Buffer, DroppedInputRingsOnceABurst) {
  constexpr int64_t Gap = Keyboard_Buffer::Burst_Gap_Ms;
  Keyboard_Buffer buffer;
  buffer.Set_Seen(false, 0);
  EXPECT_FALSE(buffer.Take_Bell()) << "nothing was waiting";
  EXPECT_FALSE(buffer.Let_Mouse(false, 0));
  EXPECT_FALSE(buffer.Take_Bell()) << "a move rings nothing";
  std::string rings;
  for (int64_t at : {int64_t{1}, Gap / 2, Gap, Gap + Gap / 2, 3 * Gap, 5 * Gap}) {
    buffer.Put({'x', 0}, at);
    rings += buffer.Take_Bell() ? "ring " : "- ";
  }
  EXPECT_EQ(rings, "ring - - - ring ring ");
  EXPECT_FALSE(buffer.Let_Mouse(true, 5 * Gap + 1));
  EXPECT_FALSE(buffer.Take_Bell()) << "the press belongs to the burst";
  EXPECT_FALSE(buffer.Let_Mouse(true, 7 * Gap));
  EXPECT_TRUE(buffer.Take_Bell());
}

}  // namespace
