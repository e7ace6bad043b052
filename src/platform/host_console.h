// The console's policy, once for every host: the BIOS keyboard over the keyboard buffer, the mouse
// driver over the virtual mouse, the speaker and the timer, and the rule that nothing acts behind
// the size notice. A host (the POSIX terminal, the Windows console) derives from it and supplies
// two things only: its pump, which waits for what the host has and hands it over (Take_Key,
// Take_Mouse, Window_Size), and its flush, which shows video memory and the tone due.
//
// Every blocking wait shows the screen first (Read_Key that must wait, Wait_Input, Delay), so a
// burst of keys draws once and a wait never shows a half-drawn window. A wait costs no processor
// time: it is the host's pump with a time-out, never a poll in a loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/keyboard_buffer.h"
#include "platform/pc_keys.h"
#include "platform/pc_video.h"
#include "platform/virtual_mouse.h"

namespace platform {

class Host_Console : public Pc_Video {
 public:
  // --- video ---
  void Flush_Video() final { Flush(); }

  // --- keyboard ---
  bool Key_Available() final;
  int Read_Key() final;
  void Wait_Input() final;

  // --- mouse ---
  bool Mouse_Reset() final;
  Mouse_State Mouse_Read() final { return mouse_.Read(); }
  int Mouse_Presses(int button) final { return mouse_.Presses(button); }
  void Mouse_Set_Pos(int x, int y) final { mouse_.Set_Pos(x, y); }

  // --- speaker and timer ---
  // A tone sounds with the next frame, for as long as the delay after it asks (or as the host's
  // bell lasts).
  void Sound(int hertz) final;
  void No_Sound() final { sounding_ = false; }
  // A delay while a tone sounds is the tone's length, and it ends as soon as a key waits: a burst
  // of refused keys (a paste) sounds once and costs no time, and the key after it is read at once.
  void Delay(int milliseconds) final;

  // --- leaving ---
  [[noreturn]] void Exit(int code) final;

 protected:
  explicit Host_Console(int mode) : Pc_Video(mode) {}

  // A pump's time-out that never runs out.
  static constexpr int Forever = -1;
  // A monotonic clock in milliseconds, the one the keyboard buffer's bursts are timed by.
  static int64_t Now_Ms();

  // The host's part. Pump waits at most timeout_ms (Forever: until something comes) for input
  // and hands over what came; a time-out of 0 only takes what is there. Flush brings the host's
  // screen up to date with video memory, or shows the size notice while out of sight, and sounds
  // Take_Tone's tone.
  virtual void Pump(int timeout_ms) = 0;
  virtual void Flush() = 0;

  // What a pump hands over. A key typed; a mouse report, its cell the host window's (1-based),
  // mapped onto the screen drawn in the window's middle; the window's size in cells, whenever it
  // is read (out of sight below 80 x 25: what waits and what comes is dropped until it grows).
  void Take_Key(Pc_Key key);
  void Take_Mouse(const Mouse_Report& report);
  void Window_Size(int columns, int rows);
  // After a pump's input: the bell once a burst for what was dropped, out of sight at once.
  void Ring_For_Dropped();

  // Room for more keys: with this many waiting the host is read no further until the program has
  // caught up, so that a paste of any size waits in the host's own queue rather than in memory.
  bool Room_For_Keys() const { return keyboard_.Size() < Keys_Held_Most; }
  bool In_Sight() const { return keyboard_.Seen(); }
  int Window_Columns() const { return columns_; }
  int Window_Rows() const { return rows_; }
  // Back after a stop or a change of size: where the next report puts the pointer starts afresh.
  void Mouse_Resume() { mouse_.Resume(); }

  // The tone the frame being shown sounds, once: true with its pitch and length.
  bool Take_Tone(int& hertz, int& milliseconds);

 private:
  static constexpr size_t Keys_Held_Most = 1 << 16;
  // The bell for input dropped behind the size notice.
  static constexpr int Bell_Hertz = 800, Bell_Ms = 100;

  bool Key_Waiting() const { return keyboard_.Waiting(); }

  Keyboard_Buffer keyboard_;
  Virtual_Mouse mouse_;
  int columns_ = Screen_Columns, rows_ = Rows;
  bool sounding_ = false;
  bool tone_due_ = false;
  int tone_hertz_ = 0, tone_ms_ = Bell_Ms;
};

}  // namespace platform
