// The names of one directory as the DOS view holds them: every host name once, in reading order,
// with its kind and its 8.3 name. The same on every host; the host's half only reads the names in.
//
// A large directory is held compactly: the names sit one after another in blocks of a fixed
// size, an entry is two offsets into them, and the 8.3 name of an entry whose host name is legal
// as it stands is that name upper-cased, so only aliases are stored. Nothing moves or is copied
// as the table grows, so reading a directory needs the table itself and, while the entries are
// named, an index of a few bytes per entry. Not for use outside platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/memory.h"

namespace platform::dos_detail {

enum class Entry_Kind : uint8_t { File, Directory, Other };

// An 8.3 name ("GAME.SCN", "LONGFI~1.TEX"), held in place.
class Dos_Name {
 public:
  static constexpr size_t Max = 12;
  Dos_Name() = default;
  explicit Dos_Name(std::string_view s);
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[Max] = {};
  uint8_t size_ = 0;
};

class Name_Table {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Appends an entry (throws std::bad_alloc when there is no memory for it).
  void Add(std::string_view host, Entry_Kind kind);
  // Gives every entry its 8.3 name once all are in: the result depends only on the set of
  // names, not on their order.
  void Name_All();
  void Clear();

  size_t Size() const { return entries_.Size(); }
  std::string_view Host(size_t i) const { return Text(entries_[i].host & Offset_Mask); }
  Entry_Kind Kind(size_t i) const {
    return static_cast<Entry_Kind>(entries_[i].host >> Kind_Shift);
  }
  Dos_Name Dos(size_t i) const;
  // The 8.3 name is made up, not the host name upper-cased.
  bool Is_Alias(size_t i) const { return entries_[i].alias != 0; }
  // The entry of that 8.3 name (upper case) or host name; npos when there is none.
  size_t Find_Dos(std::string_view dos) const;
  size_t Find_Host(std::string_view host) const;

 private:
  // Offsets of texts in the blocks of names; the kind sits in the top bits of `host`. `alias` is
  // 0 when the 8.3 name is the host name upper-cased, else 1 + where the alias is. A text is
  // stored with its length before it and a NUL after it.
  struct Entry {
    uint32_t host;
    uint32_t alias;
  };
  static constexpr int Kind_Shift = 30;
  static constexpr uint32_t Offset_Mask = (uint32_t{1} << Kind_Shift) - 1;
  static constexpr size_t Block = size_t{64} << 10;

  static constexpr size_t Long_Text = 255;
  uint32_t Store(std::string_view text);  // where it went; NUL-terminated
  std::string_view Text(uint32_t offset) const {
    const char* text = static_cast<const char*>(blocks_[offset / Block].Data()) + offset % Block;
    const auto size = static_cast<unsigned char>(text[-1]);
    return size < Long_Text ? std::string_view(text, size) : std::string_view(text);
  }
  std::string_view Alias(size_t i) const;

  Block_Array<Entry, 8192> entries_;
  std::vector<Page_Block> blocks_;
  size_t used_ = Block;  // in the last block; a full one so that the first Store starts one
};

}  // namespace platform::dos_detail
