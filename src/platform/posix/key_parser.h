// Bytes from a terminal turned into the keys of a PC keyboard and mouse reports.
//
// A pure piece: bytes and the time they arrived go in, events come out. It knows the key sequences
// of xterm and its descendants (CSI and SS3, `CSI 1;m X` modifiers), tmux and screen, the Linux
// console (`CSI [A` ... for F1-F5), rxvt-unicode (`CSI 11~` ..., `$` `^` `@` suffixes), kitty's
// `CSI ... u`, xterm's modifyOtherKeys (`CSI 27;m;c~`), Alt as an Esc prefix or as the eighth bit,
// and the SGR, urxvt and X10 mouse reports, and bracketed paste (`CSI 200~` ... `CSI 201~`).
//
// Keys come out as the BIOS gives them: a character, or character 0 with a scan code. A sequence
// that is cut short, malformed or unknown gives nothing at all, never a different key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/virtual_mouse.h"

namespace platform {

struct Input_Event {
  // Paste_Begin and Paste_End enclose the keys of one paste.
  enum Kind : uint8_t { Key, Mouse, Paste_Begin, Paste_End };
  Kind kind = Key;
  Pc_Key key;
  Mouse_Report mouse;
  // The key is text from a paste. A paste gives characters only: its control characters and
  // any key sequences in it are dropped (a pasted line end must not act as Enter), except Esc,
  // which comes through unmarked so that the user can always get out.
  bool pasted = false;
  friend bool operator==(const Input_Event&, const Input_Event&) = default;
};

class Key_Parser {
 public:
  // How long a lone Esc (or the start of a sequence) waits for the rest.
  static constexpr int Esc_Timeout_Ms = 25;

  // utf8: the terminal sends UTF-8; otherwise bytes from 128 up are the eighth-bit Alt.
  explicit Key_Parser(bool utf8 = true) : utf8_(utf8) {}

  // The bytes of one read, arrived at now_ms. Complete keys and reports are appended to out; the
  // start of a sequence is held back until its rest arrives or its time runs out. Bytes held
  // from an earlier read whose time ran out before now_ms are decided first, on their own.
  void Feed(std::string_view bytes, int64_t now_ms, std::vector<Input_Event>& out);
  // The time at which held-back bytes must be decided, or -1 when none are held.
  int64_t Deadline() const { return held_.empty() ? -1 : held_since_ + Esc_Timeout_Ms; }
  // Decide the held-back bytes when their time has come (a lone Esc is then the Esc key, `ESC O`
  // is Alt-O, an unfinished sequence is dropped).
  void Expire(int64_t now_ms, std::vector<Input_Event>& out);

 private:
  void Decode(bool final, std::vector<Input_Event>& out);
  // The events from `first` on, seen through the paste in progress.
  void Mark_Paste(std::vector<Input_Event>& out, size_t first);

  bool utf8_;
  bool in_paste_ = false;
  std::string held_;
  int64_t held_since_ = 0;
  bool skipping_ = false;  // the rest of an overlong sequence is being dropped
};

}  // namespace platform
