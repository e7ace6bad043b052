// The one UTF-8 decoder and the name filter that the host's names, the terminal's input and the
// command line's reports share.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Utf8_At;

TEST(Utf8, DecodesWaitsForMoreOrRefuses) {
  struct Case {
    std::string bytes;
    int length;
    char32_t code;
  };
  const Case cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA6x", 2, U'æ'},
      {"\xE2\x95\x94", 3, U'╔'},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"", 0, 0},
      {"\xE2\x95", 0, 0},           // more bytes could complete it
      {"\x80", -1, 0},              // a continuation byte alone
      {"\xC0\xAF", -1, 0},          // overlong
      {"\xE0\x80\xAF", -1, 0},      // overlong
      {"\xED\xA0\x80", -1, 0},      // a surrogate
      {"\xF4\x90\x80\x80", -1, 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", -1, 0},
      {"\xC3"
       "A",
       -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const platform::Utf8_Char got = Utf8_At(c.bytes);
    EXPECT_EQ(got.length, c.length);
    if (c.length > 0) {
      EXPECT_EQ(got.code, c.code);
    }
  }
}

TEST(Utf8, PrintableNamesHaveNoControlsAndOnlyTheirKindOfText) {
  const std::string name = "a\x1B[2J\xC3\xA6\xFF\x7F\xC2\x9B.scn";
  EXPECT_EQ(platform::Printable_Name(name, platform::Name_Text::Utf8), "a?[2J\xC3\xA6???.scn");
  EXPECT_EQ(platform::Printable_Name(name, platform::Name_Text::Ascii), "a?[2J??????.scn");
}

}  // namespace
