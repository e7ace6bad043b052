#include "forms/date_texts.h"

#include <array>

namespace {

// Where each part sits among a text's digits (1-based; day 0: the day is always 1).
struct Date_Layout {
  std::string_view name;
  int day_at, month_at, year_at, year_width;
  std::string_view blank;
};

constexpr std::array<Date_Layout, 7> Layouts = {{
    {"", 0, 0, 0, 0, "  /  "},
    {"MM/DD/YY", 3, 1, 5, 2, "  /  /  "},
    {"MM/DD/YYYY", 3, 1, 5, 4, "  /  /    "},
    {"MM/YY", 0, 1, 3, 2, "  /  "},
    {"MM/YYYY", 0, 1, 3, 4, "  /    "},
    {"DD/MM/YY", 1, 3, 5, 2, "  /  /  "},
    {"DD/MM/YYYY", 1, 3, 5, 4, "  /  /    "},
}};

bool Known_Format(int format) {
  return format >= 1 && format <= 6;
}
bool Has_Day(int format) {
  return format != 3 && format != 4;
}
bool Is_Digit(char c) {
  return c >= '0' && c <= '9';
}

struct Date_Parts {
  int day, month, year;
  bool complete;  // the text had every digit its format reads
};

// A text typed with separators ("1/2/99") is first brought to the fixed layout ("01/02/99"):
// each part padded on the left with "0" to its width, or cut to its first characters. A part
// left empty makes the text incomplete.
CountedString Normalised(std::string_view text, int format, bool& complete) {
  const Date_Layout& layout = Layouts[format];
  size_t i = 0;
  auto digit_run = [&] {
    size_t start = i;
    while (i < text.size() && Is_Digit(text[i])) ++i;
    std::string_view run = text.substr(start, i - start);
    if (i < text.size()) ++i;  // the separator
    return run;
  };
  std::string_view first = digit_run();
  std::string_view second = digit_run();
  std::string_view third = text.substr(i, 4);
  complete = !first.empty() && !second.empty() && (!Has_Day(format) || !third.empty());
  CountedString out = Right_Justify(first, 2, '0') + "/" +
                      Right_Justify(second, Has_Day(format) ? 2 : layout.year_width, '0');
  // Appended rather than "/" + text: GCC 12 warns of overlapping copies, falsely, at a literal
  // put before a temporary string.
  if (Has_Day(format)) {
    out += '/';
    out += Right_Justify(third, layout.year_width, '0');
  }
  return out;
}

// Missing digits make a part shorter or empty (a partly typed date).
int Part_At(const CountedString& digits, int at, int width) {
  if (at < 1 || static_cast<size_t>(at) > digits.size()) return 0;
  return Str_To_Int(std::string_view(digits).substr(at - 1, width));
}

int Year_Window(int year) {
  if (year < 78) return year + 2000;
  if (year < 1000) return year + 1900;
  return year;
}

Date_Parts Read_Parts(std::string_view text, int format) {
  const Date_Layout& layout = Layouts[format];
  CountedString digits = Digits_Only(text);
  bool complete = true;
  if (digits.size() != text.size()) digits = Digits_Only(Normalised(text, format, complete));
  Date_Parts parts;
  parts.complete =
      complete && digits.size() >= static_cast<size_t>(layout.year_at + layout.year_width - 1);
  parts.day = Has_Day(format) ? Part_At(digits, layout.day_at, 2) : 1;
  parts.month = Part_At(digits, layout.month_at, 2);
  parts.year = Year_Window(Part_At(digits, layout.year_at, layout.year_width));
  return parts;
}

CountedString Two_Digits(int n) {
  CountedString text = n < 10 ? "0" : "";
  text += Int_To_Str(n);  // appended, as above
  return text;
}

}  // namespace

void Init_Date_Texts() {}

std::string_view Date_Format_Name(int format) {
  return Known_Format(format) ? Layouts[format].name : std::string_view();
}

CountedString Digits_Only(std::string_view text) {
  CountedString out;
  for (char c : text)
    if (Is_Digit(c)) out += c;
  return out;
}

bool Valid_Date(std::string_view text, int format) {
  if (!Known_Format(format)) return false;
  auto [day, month, year, complete] = Read_Parts(text, format);
  // A partly typed date is not taken for one in the year 2000.
  if (!complete) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  if (year < 1900 || year > 2078) return false;
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return false;
  if (month == 2) {
    bool leap = year % 4 == 0 && year != 1900;
    if (day > (leap ? 29 : 28)) return false;
  }
  return true;
}

uint16_t Text_To_Date(std::string_view text, int format) {
  if (!Known_Format(format)) return 0;
  auto [day, month, year, complete] = Read_Parts(text, format);
  (void)complete;  // only texts Valid_Date accepted come here
  // 1900 was no leap year; the count below treats every fourth year as one, so January and
  // February 1900 are counted directly.
  if (year == 1900 && month == 1) return static_cast<uint16_t>(day - 1);
  if (year == 1900 && month == 2) return static_cast<uint16_t>(day + 30);
  int m;  // months from March
  if (month > 2) {
    m = month - 3;
  } else {
    m = month + 9;
    --year;
  }
  return static_cast<uint16_t>((1461 * (year - 1900)) / 4 + (153 * m + 2) / 5 + day + 58);
}

CountedString Date_To_Text(uint16_t n, int format) {
  if (n == 0) return CountedString(Known_Format(format) ? Layouts[format].blank : Layouts[0].blank);
  int day, month, year;
  if (n <= 58) {
    year = 1900;
    month = n > 30 ? 2 : 1;
    day = n > 30 ? n - 30 : n + 1;
  } else {
    int t = 4 * n - 233;
    int y = t / 1461;
    int d = 5 * ((t % 1461) / 4) + 2;
    int m = d / 153;
    day = (d % 153) / 5 + 1;
    if (m > 9) {
      month = m - 9;
      year = y + 1901;
    } else {
      month = m + 3;
      year = y + 1900;
    }
  }
  return Date_Parts_To_Text(day, month, year, format);
}

CountedString Date_Parts_To_Text(int day, int month, int year, int format) {
  if (!Known_Format(format)) return {};
  if (Layouts[format].year_width == 2) {
    if (year >= 100) year %= 100;
  } else if (year < 1900) {
    year += year < 78 ? 2000 : 1900;
  }
  CountedString y = Two_Digits(year);
  switch (format) {
    case 1:
    case 2:
      return Two_Digits(month) + "/" + Two_Digits(day) + "/" + y;
    case 3:
    case 4:
      return Two_Digits(month) + "/" + y;
    default:
      return Two_Digits(day) + "/" + Two_Digits(month) + "/" + y;
  }
}
