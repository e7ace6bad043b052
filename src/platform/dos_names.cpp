// The rules of the DOS view that need no disk: error codes, packed date-time, 8.3 names and
// wildcard masks.
#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/dir_names.h"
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
#ifdef EDQUOT
    case EDQUOT:  // the user's share of the disk is full
#endif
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

namespace {

// The same name once upper-cased.
bool Same_Upper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (Ascii_Upper(a[k]) != Ascii_Upper(b[k])) return false;
  return true;
}

bool Is_Upper(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

Dos_Name::Dos_Name(std::string_view s) {
  size_ = static_cast<uint8_t>(std::min(s.size(), Max));
  std::copy_n(s.data(), size_, text_);
}

uint32_t Name_Table::Store(std::string_view text) {
  // A length byte (255: count it) before the text, a NUL after it for the host's calls.
  const size_t need = 1 + text.size() + 1;
  if (used_ + need > Block) {
    blocks_.emplace_back(Block);
    used_ = 0;
  }
  const size_t offset = (blocks_.size() - 1) * Block + used_ + 1;
  if (offset > Offset_Mask) throw std::bad_alloc();  // a gigabyte of names
  char* to = static_cast<char*>(blocks_.back().Data()) + used_;
  to[0] = static_cast<char>(std::min<size_t>(text.size(), Long_Text));
  std::copy_n(text.data(), text.size(), to + 1);
  to[1 + text.size()] = '\0';
  used_ += need;
  return static_cast<uint32_t>(offset);
}

void Name_Table::Add(std::string_view host, Entry_Kind kind) {
  const uint32_t at = Store(host);
  entries_.Append() = Entry{at | static_cast<uint32_t>(kind) << Kind_Shift, 0};
}

void Name_Table::Clear() {
  entries_.Clear();
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_ = Block;
}

std::string_view Name_Table::Alias(size_t i) const {
  return Text(entries_[i].alias - 1);
}

Dos_Name Name_Table::Dos(size_t i) const {
  if (entries_[i].alias != 0) return Dos_Name(Alias(i));
  char up[Dos_Name::Max];
  const std::string_view host = Host(i).substr(0, Dos_Name::Max);  // a legal name fits
  std::transform(host.begin(), host.end(), up, Ascii_Upper);
  return Dos_Name(std::string_view(up, host.size()));
}

size_t Name_Table::Find_Dos(std::string_view dos) const {
  for (size_t i = 0; i < Size(); ++i)
    if (Dos(i).View() == dos) return i;
  return npos;
}

size_t Name_Table::Find_Host(std::string_view host) const {
  for (size_t i = 0; i < Size(); ++i)
    if (Host(i) == host) return i;
  return npos;
}

void Name_Table::Name_All() {
  const size_t n = Size();
  size_t legal_count = 0;
  for (size_t i = 0; i < n; ++i) legal_count += Is_Legal_Dos_Name(Host(i)) ? 1 : 0;
  // The legal names that keep their name, by the name they take: an open-addressed table of
  // 1 + entry index (0 = free), at most half full. Indexes only: the names stay where they are.
  size_t capacity = 16;
  while (capacity < 2 * legal_count) capacity *= 2;
  std::vector<uint32_t> holder(capacity, 0);
  auto slot_of = [&](std::string_view name) -> uint32_t& {
    uint64_t hash = 14695981039346656037u;  // FNV-1a over the upper-cased bytes
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(Ascii_Upper(c))) * 1099511628211u;
    for (size_t k = hash & (capacity - 1);; k = (k + 1) & (capacity - 1)) {
      uint32_t& slot = holder[k];
      if (slot == 0) return slot;
      if (Same_Upper(Host(slot - 1), name)) return slot;
    }
  };

  // Legal names keep their name; of twins that differ only in case, the one already in upper
  // case keeps it, else the bytewise smallest. The others join the names that need an alias.
  std::vector<uint32_t> pool;
  pool.reserve(n - legal_count);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view host = Host(i);
    if (!Is_Legal_Dos_Name(host)) {
      pool.push_back(static_cast<uint32_t>(i));
      continue;
    }
    uint32_t& slot = slot_of(host);
    if (slot == 0) {
      slot = static_cast<uint32_t>(i + 1);
      continue;
    }
    const std::string_view held = Host(slot - 1);
    const bool i_wins = !Is_Upper(held) && (Is_Upper(host) || host < held);
    pool.push_back(i_wins ? slot - 1 : static_cast<uint32_t>(i));
    if (i_wins) slot = static_cast<uint32_t>(i + 1);
  }
  auto taken = [&](std::string_view alias) { return slot_of(alias) != 0; };

  // The rest get aliases BASE~N.EXT, given in bytewise order of their host names so that the
  // numbering is the same whatever order the directory was read in. Aliases never meet each
  // other: those of one base, extension and width count up, and those of another differ in
  // one of them (the last "~" stands before the digits), so only the legal names are in the way.
  std::sort(pool.begin(), pool.end(), [&](uint32_t a, uint32_t b) { return Host(a) < Host(b); });
  // Next number to try for a prefix, extension and width: every smaller one of that width is
  // taken. Per width, because a short base has the same prefix at every width, and numbers used
  // up at one width say nothing of another's.
  std::unordered_map<std::string, uint32_t> next_number;
  for (uint32_t i : pool) {
    std::string s;
    for (char c : Host(i))
      if (c != ' ') s += c;
    s.erase(0, std::min(s.find_first_not_of('.'), s.size()));
    size_t dot = s.rfind('.');
    std::string base = Alias_Field(std::string_view(s).substr(0, dot));
    std::string ext =
        dot == std::string::npos ? "" : Alias_Field(std::string_view(s).substr(dot + 1));
    if (ext.size() > 3) ext.resize(3);

    std::string named;  // none when every number of every width is taken
    uint32_t limit = 10;
    for (size_t digits = 1; digits <= 7 && named.empty(); ++digits, limit *= 10) {
      std::string prefix = base.substr(0, 7 - digits);
      std::string key = prefix + '.' + ext + '/' + std::to_string(digits);
      uint32_t& k = next_number[key];
      k = std::max(k, limit / 10);
      for (; k < limit; ++k) {
        std::string alias = prefix + '~' + std::to_string(k);
        if (!ext.empty()) alias += '.' + ext;
        if (!taken(alias)) {
          named = std::move(alias);
          ++k;
          break;
        }
      }
    }
    entries_[i].alias = 1 + Store(named);
  }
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
  dos_detail::Name_Table table;
  for (const std::string& h : host_names) table.Add(h, dos_detail::Entry_Kind::File);
  table.Name_All();
  std::vector<std::string> out;
  for (size_t i = 0; i < table.Size(); ++i) out.emplace_back(table.Dos(i).View());
  return out;
}

bool Mask_Matches(std::string_view mask, std::string_view dos_name) {
  uint8_t pattern[11], fcb[11];
  dos_detail::Mask_Pattern(mask, pattern);
  dos_detail::Fcb_Form(Upper(dos_name), fcb);
  return dos_detail::Pattern_Matches(pattern, fcb);
}

}  // namespace platform
