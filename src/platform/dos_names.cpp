// The rules of the DOS view that need no disk: error codes, packed date-time, 8.3 names and
// wildcard masks.
#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <string>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "platform/utf8.h"

namespace platform {

using dos_detail::Ascii_Upper;

int Dos_Error_Of(int err, bool parent_exists, bool writing) {
  switch (err) {
    case ENOENT:
      return parent_exists ? Dos_File_Not_Found : Dos_Path_Not_Found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Dos_Path_Not_Found;
    case EMFILE:
    case ENFILE:
      return Dos_Too_Many_Open_Files;
    case ENOSPC:
      return writing ? Dos_Short_Write : Dos_Access_Denied;
    case EIO:
      return writing ? Dos_Write_Fault : Dos_Read_Fault;
    default:  // EACCES, EPERM, EROFS, EISDIR, EBUSY and everything DOS has no word for
      return Dos_Access_Denied;
  }
}

// ---- packed date-time ----

uint32_t Pack_Date_Time(const Date_Time& t) {
  if (t.year < 1980) return Dos_First_Time;
  if (t.year > 2107) return Dos_Last_Time;
  uint32_t date = static_cast<uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  uint32_t time = static_cast<uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

Date_Time Unpack_Date_Time(uint32_t packed) {
  uint32_t date = packed >> 16, time = packed & 0xFFFF;
  return Date_Time{static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 15),
                   static_cast<int>(date & 31),          static_cast<int>(time >> 11),
                   static_cast<int>((time >> 5) & 63),   static_cast<int>((time & 31) * 2)};
}

uint32_t Dos_Time_Of(int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
#ifdef _WIN32
  const bool local = localtime_s(&tm, &t) == 0;
#else
  const bool local = localtime_r(&t, &tm) != nullptr;
#endif
  if (!local) return unix_seconds < 0 ? Dos_First_Time : Dos_Last_Time;
  int64_t year = int64_t{tm.tm_year} + 1900;
  if (year < 1980) return Dos_First_Time;
  if (year > 2107) return Dos_Last_Time;
  return Pack_Date_Time(Date_Time{static_cast<int>(year), tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                  tm.tm_min, std::min(tm.tm_sec, 59)});
}

// ---- 8.3 names ----

namespace {

// Characters of a DOS name besides letters and digits.
constexpr std::string_view Name_Punctuation = "!#$%&'()-@^_`{}~";

constexpr std::array<bool, 256> Make_Legal_Table() {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;  // legal once upper-cased
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (char c : Name_Punctuation) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> Legal_Char = Make_Legal_Table();

bool Legal_Field(std::string_view s, size_t max) {
  if (s.empty() || s.size() > max) return false;
  for (unsigned char c : s)
    if (!Legal_Char[c]) return false;
  return true;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = Ascii_Upper(c);
  return u;
}

// Upper case, every byte DOS cannot hold made one '_' (a UTF-8 sequence counts as one).
std::string Alias_Field(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += Legal_Char[c] ? Ascii_Upper(static_cast<char>(c)) : '_';
      ++i;
    } else {
      out += '_';
      const int length = Utf8_At(s.substr(i)).length;
      i += length > 0 ? static_cast<size_t>(length) : 1;
    }
  }
  return out;
}

}  // namespace

bool Is_Legal_Dos_Name(std::string_view host_name) {
  size_t dot = host_name.find('.');
  if (dot == std::string_view::npos) return Legal_Field(host_name, 8);
  return Legal_Field(host_name.substr(0, dot), 8) && Legal_Field(host_name.substr(dot + 1), 3);
}

namespace dos_detail {

std::vector<std::string> Dos_Names_Of(const std::vector<std::string_view>& host) {
  const size_t n = host.size();
  std::vector<std::string> out(n);
  // Every DOS name given so far; for a legal name, the index of the entry that holds it.
  constexpr size_t Alias = static_cast<size_t>(-1);
  std::unordered_map<std::string, size_t> taken;
  taken.reserve(n);
  std::vector<size_t> pool;

  // Legal names keep their name; of twins that differ only in case, the one already in upper
  // case keeps it, else the bytewise smallest.
  for (size_t i = 0; i < n; ++i) {
    if (!Is_Legal_Dos_Name(host[i])) {
      pool.push_back(i);
      continue;
    }
    std::string up = Upper(host[i]);
    auto [it, fresh] = taken.try_emplace(up, i);
    if (!fresh) {
      size_t j = it->second;
      bool i_wins = host[j] != it->first && (host[i] == it->first || host[i] < host[j]);
      pool.push_back(i_wins ? j : i);
      if (i_wins) it->second = i;
    }
  }
  for (const auto& [name, i] : taken) out[i] = name;

  // The rest get aliases BASE~N.EXT, given in bytewise order of their host names so that the
  // numbering is the same whatever order the directory was read in.
  std::sort(pool.begin(), pool.end(), [&](size_t a, size_t b) { return host[a] < host[b]; });
  // Next number to try for a prefix, extension and width: every smaller one of that width is
  // taken. Per width, because a short base has the same prefix at every width, and numbers used
  // up at one width say nothing of another's.
  std::unordered_map<std::string, uint32_t> next_number;
  for (size_t i : pool) {
    std::string s;
    for (char c : host[i])
      if (c != ' ') s += c;
    s.erase(0, std::min(s.find_first_not_of('.'), s.size()));
    size_t dot = s.rfind('.');
    std::string base = Alias_Field(std::string_view(s).substr(0, dot));
    std::string ext =
        dot == std::string::npos ? "" : Alias_Field(std::string_view(s).substr(dot + 1));
    if (ext.size() > 3) ext.resize(3);

    uint32_t limit = 10;
    for (size_t digits = 1; digits <= 7; ++digits, limit *= 10) {
      std::string prefix = base.substr(0, 7 - digits);
      std::string key = prefix + '.' + ext + '/' + std::to_string(digits);
      uint32_t& k = next_number[key];
      k = std::max(k, limit / 10);
      bool named = false;
      for (; k < limit; ++k) {
        std::string alias = prefix + '~' + std::to_string(k);
        if (!ext.empty()) alias += '.' + ext;
        if (taken.try_emplace(alias, Alias).second) {
          out[i] = std::move(alias);
          ++k;
          named = true;
          break;
        }
      }
      if (named) break;
    }
  }
  return out;
}

// ---- masks ----

void Mask_Pattern(std::string_view mask, uint8_t pattern[11]) {
  std::fill(pattern, pattern + 11, ' ');
  size_t i = 0;
  auto field = [&](int start, int width) {
    int pos = 0;
    for (; i < mask.size() && mask[i] != '.'; ++i) {
      if (mask[i] == '*') {
        for (; pos < width; ++pos) pattern[start + pos] = '?';
      } else if (pos < width) {
        pattern[start + pos++] = static_cast<uint8_t>(Ascii_Upper(mask[i]));
      }
    }
  };
  field(0, 8);
  if (i < mask.size()) {  // the dot; a final one leaves the extension blank
    ++i;
    field(8, 3);
  }
}

void Fcb_Form(std::string_view name, uint8_t fcb[11]) {
  std::fill(fcb, fcb + 11, ' ');
  size_t dot = name == "." || name == ".." ? std::string_view::npos : name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  for (size_t k = 0; k < base.size() && k < 8; ++k) fcb[k] = static_cast<uint8_t>(base[k]);
  for (size_t k = 0; k < ext.size() && k < 3; ++k) fcb[8 + k] = static_cast<uint8_t>(ext[k]);
}

bool Pattern_Matches(const uint8_t pattern[11], const uint8_t fcb[11]) {
  for (int k = 0; k < 11; ++k)
    if (pattern[k] != '?' && pattern[k] != fcb[k]) return false;
  return true;
}

}  // namespace dos_detail

std::vector<std::string> Dos_Names(const std::vector<std::string>& host_names) {
  return dos_detail::Dos_Names_Of({host_names.begin(), host_names.end()});
}

bool Mask_Matches(std::string_view mask, std::string_view dos_name) {
  uint8_t pattern[11], fcb[11];
  dos_detail::Mask_Pattern(mask, pattern);
  dos_detail::Fcb_Form(Upper(dos_name), fcb);
  return dos_detail::Pattern_Matches(pattern, fcb);
}

}  // namespace platform
