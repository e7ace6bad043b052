/*
 * Keys are queued whole but read a byte at a time: Read parks an extended key's scan code in
 * scan_, and the next Read takes it before touching the queue.
 */
#include "platform/keyboard_buffer.h"

#include <utility>

namespace platform {

void Keyboard_Buffer::Put(Pc_Key key, int64_t now_ms) {
  if (seen_)
    keys_.push_back(key);
  else
    Dropped(now_ms);
}

bool Keyboard_Buffer::Let_Mouse(bool meant, int64_t now_ms) {
  if (seen_) return true;
  if (meant) Dropped(now_ms);
  return false;
}

int Keyboard_Buffer::Read() {
  if (scan_ >= 0) return std::exchange(scan_, -1);
  if (keys_.empty()) return 0;  // a caller's fault; 0 then reads as a key with no code
  Pc_Key k = keys_.front();
  keys_.pop_front();
  if (k.ch == 0) scan_ = k.scan;
  return k.ch;
}

void Keyboard_Buffer::Set_Seen(bool seen, int64_t now_ms) {
  if (seen_ && !seen && !keys_.empty()) {
    keys_.clear();
    Dropped(now_ms);
  }
  seen_ = seen;
}

bool Keyboard_Buffer::Take_Bell() {
  return std::exchange(bell_, false);
}

void Keyboard_Buffer::Dropped(int64_t now_ms) {
  // INT64_MIN is tested first because subtracting it could overflow. Drops at 0, 400 and 800 ms
  // ring once, each gap being measured from the previous drop.
  if (last_drop_ms_ == INT64_MIN || now_ms - last_drop_ms_ >= Burst_Gap_Ms) bell_ = true;
  last_drop_ms_ = now_ms;
}

}  // namespace platform
