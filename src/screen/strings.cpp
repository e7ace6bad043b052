// The string services of the toolkit: justifying, upper-casing, stripping, and numbers read from
// and written as text, as every module's texts and forms need them. Byte strings, no locale.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/screen.h"

void Init_Strings() {}

CountedString Int_To_Str(int32_t n) {
  return std::to_string(n);
}

CountedString Left_Justify(std::string_view text, int width, char pad) {
  if (width < 0) width = 0;
  if (static_cast<int>(text.size()) >= width) return CountedString(text.substr(0, width));
  return CountedString(text) + CountedString(width - text.size(), pad);
}

CountedString Right_Justify(std::string_view text, int width, char pad) {
  if (width < 0) width = 0;
  if (static_cast<int>(text.size()) >= width) return CountedString(text.substr(0, width));
  return CountedString(width - text.size(), pad) + CountedString(text);
}

CountedString Centre_Justify(std::string_view text, int width, char pad) {
  if (width < 0) width = 0;
  int len = static_cast<int>(text.size());
  if (len > width) return CountedString(text.substr((len - width) / 2, width));
  int before = (width - len) / 2;
  return CountedString(before, pad) + CountedString(text) +
         CountedString(width - len - before, pad);
}

CountedString Upper_Str(std::string_view text) {
  CountedString out(text);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

CountedString Strip_Char(char mode, char ch, std::string_view text) {
  char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  CountedString out(text);
  if (m == 'A') {
    std::erase(out, ch);
    return out;
  }
  if (m == 'L' || m == 'B') {
    size_t i = out.find_first_not_of(ch);
    out.erase(0, i == CountedString::npos ? out.size() : i);
  }
  if (m == 'R' || m == 'B') {
    size_t i = out.find_last_not_of(ch);
    out.erase(i == CountedString::npos ? 0 : i + 1);
  }
  return out;
}

int Last_Pos(char ch, std::string_view text) {
  size_t i = text.rfind(ch);
  return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

bool Read_Whole_Number(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    auto ch = static_cast<unsigned char>(text[i]);
    int digit;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (hex && std::isxdigit(ch))
      digit = std::tolower(ch) - 'a' + 10;
    else
      return false;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > (int64_t{1} << 31)) return false;
  }
  int64_t v = negative ? -magnitude : magnitude;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int16_t Str_To_Int(std::string_view text) {
  return static_cast<int16_t>(static_cast<uint16_t>(Str_To_Long(text) & 0xFFFF));
}

int32_t Str_To_Long(std::string_view text) {
  int32_t v = 0;
  return Read_Whole_Number(text, v) ? v : 0;
}

bool Read_Real(std::string_view text, double& value) {
  std::string t(text);
  // A leading "." (after an optional "-") gets its "0", a final "." is dropped.
  size_t lead = t.find_first_not_of(' ');
  if (lead == std::string::npos) return false;
  size_t p = lead + (t[lead] == '-' ? 1 : 0);
  if (p < t.size() && t[p] == '.') t.insert(p, 1, '0');
  if (!t.empty() && t.back() == '.') t.pop_back();
  // Leading spaces, sign, digits, optional fraction, optional exponent; nothing else.
  size_t i = lead;
  auto digits = [&] {
    size_t s = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > s;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != t.size()) return false;
  value = std::strtod(t.c_str() + lead, nullptr);
  return true;
}

double Str_To_Real(std::string_view text) {
  double v = 0;
  return Read_Real(text, v) ? v : 0;
}

CountedString Real_To_Str(double value, int decimals) {
  char buf[400];
  if (decimals == 255) {
    // As many decimals as the value needs: the shortest fixed text that reads back the same.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return CountedString(buf, end);
  }
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 30), value);
  return CountedString(buf);
}
