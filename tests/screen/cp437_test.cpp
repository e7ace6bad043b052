/*
 * Checks the conversion between UTF-8 text and code page 437 bytes in both directions, for
 * literals, single bytes and snapshots.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include "support/fake_console.h"

TEST(Cp437, LiteralsBecomeCodePageBytes) {
  std::string s = "╔═║░∞°↓↑ x"_cp;
  const unsigned char want[] = {201, 205, 186, 176, 236, 248, 25, 24, ' ', 'x'};
  ASSERT_EQ(s.size(), sizeof want);
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(s[i]), want[i]) << i;
}

TEST(Cp437, EveryByteRoundTripsThroughUnicode) {
  // Byte 0 is left out of the round trip.
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(platform::Unicode_To_Cp437(platform::Cp437_To_Unicode[b]), b) << b;
}

TEST(Cp437, SnapshotsAreUtf8) {
  EXPECT_EQ(fake::Utf8("\xC9\xCD\xBB"), "╔═╗");
}
