#include "platform/host_console.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/host.h"

namespace platform {

int64_t Host_Console::Now_Ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Host_Console::Key_Available() {
  if (!Key_Waiting()) Pump(0);
  return Key_Waiting();
}

int Host_Console::Read_Key() {
  if (!Key_Waiting()) {
    Flush();  // only a read that has to wait shows the screen: a burst of keys draws once
    while (!Key_Waiting()) Pump(Forever);
  }
  return keyboard_.Read();
}

void Host_Console::Wait_Input() {
  Flush();
  while (!Key_Waiting() && !mouse_.Wake_Pending()) Pump(Forever);
  mouse_.Take_Wake();
}

bool Host_Console::Mouse_Reset() {
  mouse_.Reset(Text_Rows());
  return true;  // reports are asked for; a host without a mouse just never sends any
}

void Host_Console::Sound(int hertz) {
  if (hertz <= 0) return;
  tone_hertz_ = hertz;
  tone_due_ = true;
  sounding_ = true;
}

void Host_Console::Delay(int milliseconds) {
  if (sounding_ && Key_Available()) return;
  if (sounding_) tone_ms_ = milliseconds;
  Flush();
  const int64_t end = Now_Ms() + std::max(milliseconds, 0);
  for (int64_t left; (left = end - Now_Ms()) > 0;) {
    Pump(static_cast<int>(left));
    if (sounding_ && Key_Waiting()) break;
  }
}

void Host_Console::Exit(int code) {
  Restore();
  if (code != 0) Pause_Before_Closing();  // a report on the user's screen, in a window that closes
  std::exit(code);
}

void Host_Console::Take_Key(Pc_Key key) {
  mouse_.Forget_Buttons();  // a key typed: the hand let go of any button whose release was lost
  keyboard_.Put(key, Now_Ms());
}

void Host_Console::Take_Mouse(const Mouse_Report& report) {
  if (!keyboard_.Let_Mouse(report.kind != Mouse_Report::Motion, Now_Ms())) return;
  const int left = std::max(0, (columns_ - Screen_Columns) / 2);
  const int top = std::max(0, (rows_ - Text_Rows()) / 2);
  mouse_.Apply(report, std::clamp(report.column - left, 1, Screen_Columns),
               std::clamp(report.row - top, 1, Text_Rows()));
}

void Host_Console::Window_Size(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  const bool seen = columns >= Screen_Columns && rows >= Text_Rows();
  if (!seen && keyboard_.Seen()) mouse_.Drop_Pending();
  keyboard_.Set_Seen(seen, Now_Ms());
}

void Host_Console::Ring_For_Dropped() {
  if (!keyboard_.Take_Bell()) return;
  if (!tone_due_) {
    tone_hertz_ = Bell_Hertz;
    tone_ms_ = Bell_Ms;
    tone_due_ = true;
  }
  // Out of sight the frame is the notice, already up, and the bell; in sight the next frame
  // rings it.
  if (!In_Sight()) Flush();
}

bool Host_Console::Take_Tone(int& hertz, int& milliseconds) {
  if (!tone_due_) return false;
  tone_due_ = false;
  hertz = tone_hertz_;
  milliseconds = tone_ms_;
  return true;
}

}  // namespace platform
