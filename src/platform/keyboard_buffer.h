// The keyboard buffer that the terminal and the Windows console both keep between what the host
// delivers and Read_Key. Host-neutral: the two consoles differ in how keys arrive, not in these
// rules.
//
// Nothing typed is lost: every key put in comes out, in order, however many come at once (a PC
// kept 15 and lost the rest, but its keys came at the speed of a hand; here a paste or a fast
// link delivers hundreds at once). The host's own input queue holds what has not been taken in.
//
// Nothing acts unseen: while the screen cannot be shown (the terminal or the console window
// smaller than it, with the size notice up instead), keys and mouse actions are dropped, and so
// are the keys still waiting when it went out of sight, so that no file changes and nothing ends
// behind the notice. The bell rings once for each burst of dropped input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/pc_keys.h"

namespace platform {

class Keyboard_Buffer {
 public:
  // Dropped input less than this apart is one burst: one bell.
  static constexpr int64_t Burst_Gap_Ms = 500;

  // A key from the keyboard, arrived at now_ms: kept, or dropped while out of sight.
  void Put(Pc_Key key, int64_t now_ms);
  // A mouse action arrived at now_ms: true when it may act, false when it is to be dropped (out
  // of sight). An action that a user means (a press, a wheel notch) rings like a key; a move
  // does not.
  bool Let_Mouse(bool meant, int64_t now_ms);
  // A key, or the scan code of an extended key whose 0 has been read, waits.
  bool Waiting() const { return scan_ >= 0 || !keys_.empty(); }
  // Keys not read yet (a host reads more only while there are not too many).
  size_t Size() const { return keys_.size(); }
  // As the BIOS read: the character, or 0 and then, on the next call, the scan code. Only when
  // Waiting().
  int Read();
  // Whether the screen can be seen. Going out of sight drops the keys waiting (never the scan
  // code of a key half read, which its reader takes next).
  void Set_Seen(bool seen, int64_t now_ms);
  bool Seen() const { return seen_; }
  // True once after input was dropped at the start of a burst: the console rings the bell.
  bool Take_Bell();

 private:
  void Dropped(int64_t now_ms);

  std::deque<Pc_Key> keys_;
  int scan_ = -1;
  bool seen_ = true;
  bool bell_ = false;
  int64_t last_drop_ms_ = INT64_MIN;
};

}  // namespace platform
