// The string services: justifying, upper-casing, stripping, and numbers read and written as text.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "screen_fixture.h"

using Strings = Screen_Test;

TEST_F(Strings, Justify) {
  EXPECT_EQ(Left_Justify("ab", 5, '.'), "ab...");
  EXPECT_EQ(Left_Justify("abcdef", 3, '.'), "abc");
  EXPECT_EQ(Right_Justify("ab", 5, '.'), "...ab");
  EXPECT_EQ(Right_Justify("abcdef", 3, '.'), "abc");
  EXPECT_EQ(Centre_Justify("ab", 5, '.'), ".ab..");
  EXPECT_EQ(Centre_Justify("abcdef", 3, '.'), "bcd");
  EXPECT_EQ(Centre_Justify("abcdefg", 4, '.'), "bcde");
  EXPECT_EQ(Centre_Justify("x", 80, ' ').find('x'), 39u);
}

TEST_F(Strings, UpperStripLastPos) {
  EXPECT_EQ(Upper_Str("abz{AZ\x81"), "ABZ{AZ\x81");
  std::string fill =
      "\xFA\xFA"
      "12"
      "\xFA\xFA";
  EXPECT_EQ(Strip_Char('B', '\xFA', fill), "12");
  EXPECT_EQ(Strip_Char('b', '\xFA', fill), "12");
  EXPECT_EQ(Strip_Char('L', '\xFA', fill), "12\xFA\xFA");
  EXPECT_EQ(Strip_Char('R', '\xFA', fill),
            "\xFA\xFA"
            "12");
  EXPECT_EQ(Strip_Char('A', ' ', " a b  c "), "abc");
  EXPECT_EQ(Strip_Char('B', 'x', "xxx"), "");
  EXPECT_EQ(Last_Pos('.', "a.b.c"), 4);
  EXPECT_EQ(Last_Pos('.', "abc"), 0);
  EXPECT_EQ(Int_To_Str(-42), "-42");
  EXPECT_EQ(Int_To_Str(0), "0");
}

TEST_F(Strings, WholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"12", true, 12},
               {"  -7", true, -7},
               {"+5", true, 5},
               {"$1F", true, 31},
               {"$ff", true, 255},
               {"-$10", true, -16},
               {"2147483647", true, INT32_MAX},
               {"-2147483648", true, INT32_MIN},
               {"2147483648", false, 0},
               {"$FFFFFFFF", false, 0},
               {"", false, 0},
               {"-", false, 0},
               {"1.5", false, 0},
               {"1E2", false, 0},
               {"12 ", false, 0},
               {"$", false, 0},
               {"0x10", false, 0},
               {"99999999999999999999", false, 0}};
  for (const Case& k : cases) {
    int32_t v = 0;
    EXPECT_EQ(Read_Whole_Number(k.text, v), k.ok) << k.text;
    if (k.ok) {
      EXPECT_EQ(v, k.value) << k.text;
    }
    EXPECT_EQ(Str_To_Long(k.text), k.ok ? k.value : 0) << k.text;
  }
  EXPECT_EQ(static_cast<uint16_t>(Str_To_Int("65000")), 65000);
  EXPECT_EQ(Str_To_Int("70000"), 70000 - 65536);
}

TEST_F(Strings, Reals) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"1.5", true, 1.5},  {".5", true, 0.5},      {"-.5", true, -0.5}, {"3.", true, 3},
               {"1E2", true, 100},  {"2.5e-1", true, 0.25}, {"", false, 0},      {"-", false, 0},
               {"1.2.3", false, 0}, {"abc", false, 0},      {"1e", false, 0},    {" 7", true, 7}};
  for (const Case& k : cases) {
    double v = 0;
    EXPECT_EQ(Read_Real(k.text, v), k.ok) << k.text;
    EXPECT_DOUBLE_EQ(Str_To_Real(k.text), k.ok ? k.value : 0) << k.text;
  }
  EXPECT_EQ(Real_To_Str(3.14159, 2), "3.14");
  EXPECT_EQ(Real_To_Str(-2, 0), "-2");
  EXPECT_EQ(Real_To_Str(2.5, 255), "2.5");
  EXPECT_EQ(Real_To_Str(40, 255), "40");
  EXPECT_EQ(Real_To_Str(0.1, 255), "0.1");
  EXPECT_EQ(Real_To_Str(12345.6, 255), "12345.6");
  EXPECT_EQ(Real_To_Str(-0.25, 255), "-0.25");
}
