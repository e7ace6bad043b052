/*
 * These tests pin the conversions between day numbers and date texts in formats 1 to 6.
 * Hand-picked examples fix the values, the blank texts, the validity rules and the two-digit year
 * window. The last test then compares every day number with a calendar it keeps itself, converting
 * each to text and, where the year is unambiguous, back again.
 */
#include "forms/date_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "forms_fixture.h"

using Date_Texts = Form_Test;

TEST_F(Date_Texts, ExamplesOfTheFormats) {
  // Day number 0 is 1 January 1900. A hundred years of 365 days plus the 24 leap days from 1904 to
  // 1996 make 36524, so that is 1 January 2000.
  EXPECT_EQ(Date_To_Text(36524, 1), "01/01/00");
  EXPECT_EQ(Date_To_Text(36524, 2), "01/01/2000");
  // 31 days of January and 28 of February: 59 is 1 March, because 1900 had no 29 February.
  EXPECT_EQ(Date_To_Text(59, 6), "01/03/1900");
  EXPECT_EQ(Date_To_Text(1, 2), "01/02/1900");
  EXPECT_EQ(Date_To_Text(58, 5), "28/02/00");
  EXPECT_EQ(Date_To_Text(65378, 2), "12/31/2078");
  EXPECT_EQ(Date_To_Text(36524, 3), "01/00");
  EXPECT_EQ(Date_To_Text(36524, 4), "01/2000");
  EXPECT_EQ(Text_To_Date("010100", 1), 36524);
  EXPECT_EQ(Digits_Only("12/31/99"), "123199");
  EXPECT_EQ(Digits_Only("a1-2 3"), "123");
}

// Zero stands for no date, so 1 January 1900 itself has no text. Formats 0 and 7, which have no
// name, give the short blank.
TEST_F(Date_Texts, BlankTextsForDayNumberZero) {
  const char* blank[] = {"  /  ",   "  /  /  ", "  /  /    ", "  /  ",
                         "  /    ", "  /  /  ", "  /  /    ", "  /  "};
  for (int format = 0; format <= 7; ++format)
    EXPECT_EQ(Date_To_Text(0, format), blank[format]) << format;
}

// Digits without separators are split by the format's order, so the same text can be valid in one
// format and not in another. The accepted years end with 2078, and a format with a four-digit year
// refuses "010120", which has only two year digits.
TEST_F(Date_Texts, Validity) {
  struct Case {
    const char* text;
    int format;
    bool valid;
  } cases[] = {
      {"022900", 1, true},     // 29 February 2000
      {"022999", 1, false},    // 1999 is no leap year
      {"022900", 5, false},    // month 29
      {"02291900", 2, false},  // nor is 1900
      {"02292000", 2, true},  {"02292004", 2, true},  {"123178", 1, true},
      {"010177", 1, true},  // 2077
      {"12312078", 2, true},  {"01012079", 2, false}, {"12311899", 2, false},
      {"043100", 1, false},   {"063000", 1, true},    {"093100", 1, false},
      {"113100", 1, false},   {"123200", 1, false},   {"130100", 1, false},
      {"000100", 1, false},   {"010000", 1, false},   {"1299", 3, true},
      {"131999", 4, false},   {"311299", 5, true},    {"31121999", 6, true},
      {"1/2/99", 1, true},    {"12/31/99", 1, true},  {"", 1, false},
      {"0101", 1, false},  // partly typed: no year
      {"12/31/", 1, false},   {"010120", 2, false},   {"010100", 0, false},
      {"010100", 7, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Valid_Date(c.text, c.format), c.valid) << c.text << " in format " << c.format;
}

// Two-digit years fall in 1978 to 2077: 77 is read as 2077, 78 as 1978. Separators allow parts of
// one digit, and a month format, having no day, gives the first of the month.
TEST_F(Date_Texts, TwoDigitYearWindowAndTypedSeparators) {
  EXPECT_EQ(Date_To_Text(Text_To_Date("010177", 1), 2), "01/01/2077");
  EXPECT_EQ(Date_To_Text(Text_To_Date("123178", 1), 2), "12/31/1978");
  EXPECT_EQ(Date_To_Text(Text_To_Date("1/2/99", 1), 2), "01/02/1999");
  EXPECT_EQ(Date_To_Text(Text_To_Date("3/4/2001", 6), 2), "04/03/2001");
  EXPECT_EQ(Date_To_Text(Text_To_Date("7/1999", 4), 2), "07/01/1999");
  // A four-digit year below 1000 still goes through the window.
  EXPECT_EQ(Date_To_Text(Text_To_Date("01010099", 2), 2), "01/01/1999");
}

TEST_F(Date_Texts, PartsToText) {
  // The arguments are day, month, year, whatever order the format prints them in.
  EXPECT_EQ(Date_Parts_To_Text(5, 7, 2005, 1), "07/05/05");
  EXPECT_EQ(Date_Parts_To_Text(5, 7, 5, 2), "07/05/2005");  // widened
  EXPECT_EQ(Date_Parts_To_Text(5, 7, 85, 6), "05/07/1985");
  EXPECT_EQ(Date_Parts_To_Text(15, 11, 1999, 3), "11/99");
  EXPECT_EQ(Date_Parts_To_Text(15, 11, 1999, 0), "");
  EXPECT_EQ(Date_Format_Name(1), "MM/DD/YY");
  EXPECT_EQ(Date_Format_Name(6), "DD/MM/YYYY");
  EXPECT_EQ(Date_Format_Name(7), "");
}

// Every day number through every format, against a calendar walked one day at a time.
TEST_F(Date_Texts, EveryDayNumberRoundTrips) {
  int year = 1900, month = 1, day = 1;  // day number 0
  // Worked out here and not taken from the code under test, so that a wrong leap year rule there
  // cannot agree with itself.
  auto days_in = [](int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
  };
  char want[64];
  for (int n = 1; n <= Last_Day_Number; ++n) {
    // The step comes before the checks, so the first pass, n = 1, looks at 2 January 1900.
    if (++day > days_in(year, month)) {
      day = 1;
      if (++month > 12) month = 1, ++year;
    }
    for (int format = 1; format <= 6; ++format) {
      const int yy = year % 100;
      switch (format) {
        case 1:
          std::snprintf(want, sizeof want, "%02d/%02d/%02d", month, day, yy);
          break;
        case 2:
          std::snprintf(want, sizeof want, "%02d/%02d/%04d", month, day, year);
          break;
        case 3:
          std::snprintf(want, sizeof want, "%02d/%02d", month, yy);
          break;
        case 4:
          std::snprintf(want, sizeof want, "%02d/%04d", month, year);
          break;
        case 5:
          std::snprintf(want, sizeof want, "%02d/%02d/%02d", day, month, yy);
          break;
        case 6:
          std::snprintf(want, sizeof want, "%02d/%02d/%04d", day, month, year);
          break;
      }
      // The cast loses nothing: the last day number, 65378, is below 65536.
      const CountedString text = Date_To_Text(static_cast<uint16_t>(n), format);
      ASSERT_EQ(text, want) << "day number " << n << ", format " << format;
      const bool two_digit_year = format == 1 || format == 3 || format == 5;
      // The text has been checked by now; only the way back is skipped. "01/02/00" made from 1900
      // would be read as a day in 2000.
      if (two_digit_year && (year < 1978 || year > 2077)) continue;  // outside the window
      // Month formats name the first of the month.
      const int expected = format == 3 || format == 4 ? n - (day - 1) : n;
      for (const CountedString& t : {text, Digits_Only(text)}) {
        ASSERT_TRUE(Valid_Date(t, format)) << t << " format " << format;
        ASSERT_EQ(Text_To_Date(t, format), expected) << t << " format " << format;
      }
    }
  }
  // Shows that the loop covered the whole range: the walked calendar must stand at 31 December
  // 2078 when Last_Day_Number is reached.
  EXPECT_EQ(year * 10000 + month * 100 + day, 20781231);
}
