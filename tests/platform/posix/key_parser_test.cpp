#include "platform/posix/key_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using platform::Input_Event;
using platform::Key_Parser;
using platform::Mouse_Report;
using platform::Pc_Key;

Input_Event Ch(int ch) {
  Input_Event e;
  e.key = {static_cast<uint8_t>(ch), 0};
  return e;
}

Input_Event Ext(int scan) {
  Input_Event e;
  e.key = {0, static_cast<uint8_t>(scan)};
  return e;
}

Input_Event Pasted(int ch) {
  Input_Event e = Ch(ch);
  e.pasted = true;
  return e;
}

Input_Event Paste(Input_Event::Kind begin_or_end) {
  Input_Event e;
  e.kind = begin_or_end;
  return e;
}

Input_Event Mouse(Mouse_Report::Kind kind, int button, int column, int row) {
  Input_Event e;
  e.kind = Input_Event::Mouse;
  e.mouse = {kind, button, column, row};
  return e;
}

std::string Show(const std::vector<Input_Event>& events) {
  std::string s;
  for (const Input_Event& e : events) {
    if (e.kind == Input_Event::Key)
      s += std::string(e.pasted ? "pasted " : "") +
           (e.key.ch ? "ch " + std::to_string(e.key.ch) : "scan " + std::to_string(e.key.scan));
    else if (e.kind != Input_Event::Mouse)
      s += e.kind == Input_Event::Paste_Begin ? "paste {" : "} paste";
    else
      s += "mouse " + std::to_string(e.mouse.kind) + " b" + std::to_string(e.mouse.button) + " " +
           std::to_string(e.mouse.column) + "," + std::to_string(e.mouse.row);
    s += "; ";
  }
  return s;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<Input_Event> events;
  bool waits = false;  // decided only when the Esc time has run out
};

// Every key the program reads, in the forms of each terminal family.
const std::vector<Case>& Cases() {
  using K = Mouse_Report;
  static const std::vector<Case> cases = {
      // Characters and control keys, the same everywhere.
      {"letter", "a", {Ch('a')}},
      {"enter", "\r", {Ch(13)}},
      {"tab", "\t", {Ch(9)}},
      {"backspace as DEL", "\x7f", {Ch(8)}},
      {"backspace as BS", "\b", {Ch(8)}},
      {"ctrl-a", "\x01", {Ch(1)}},
      {"utf-8 e acute is cp437 130", "\xc3\xa9", {Ch(130)}},
      {"utf-8 one half is cp437 171", "\xc2\xbd", {Ch(171)}},
      {"utf-8 without a cp437 form", "\xe2\x82\xac", {}},
      {"esc alone", "\x1b", {Ch(27)}, true},
      {"two escs", "\x1b\x1b", {Ch(27), Ch(27)}, true},
      {"keys in one read", "ab\r", {Ch('a'), Ch('b'), Ch(13)}},
      // xterm
      {"xterm F1", "\x1bOP", {Ext(59)}},
      {"xterm F2", "\x1bOQ", {Ext(60)}},
      {"xterm F3", "\x1bOR", {Ext(61)}},
      {"xterm F4", "\x1bOS", {Ext(62)}},
      {"xterm F5", "\x1b[15~", {Ext(63)}},
      {"xterm F6", "\x1b[17~", {Ext(64)}},
      {"xterm F7", "\x1b[18~", {Ext(65)}},
      {"xterm F8", "\x1b[19~", {Ext(66)}},
      {"xterm F9", "\x1b[20~", {Ext(67)}},
      {"xterm F10", "\x1b[21~", {Ext(68)}},
      {"xterm F11", "\x1b[23~", {Ext(133)}},
      {"xterm F12", "\x1b[24~", {Ext(134)}},
      {"xterm shift-F1", "\x1b[1;2P", {Ext(84)}},
      {"xterm ctrl-F1", "\x1b[1;5P", {Ext(94)}},
      {"xterm alt-F1", "\x1b[1;3P", {Ext(104)}},
      {"xterm shift-F5", "\x1b[15;2~", {Ext(88)}},
      {"xterm ctrl-F10", "\x1b[21;5~", {Ext(103)}},
      {"xterm alt-F10", "\x1b[21;3~", {Ext(113)}},
      {"xterm shift-F11", "\x1b[23;2~", {Ext(135)}},
      {"xterm ctrl-F11", "\x1b[23;5~", {Ext(137)}},
      {"xterm alt-F12", "\x1b[24;3~", {Ext(140)}},
      {"xterm ctrl-alt-F1 is alt-F1", "\x1b[1;7P", {Ext(104)}},
      {"old xterm shift-F1", "\x1bO2P", {Ext(84)}},
      {"xterm up", "\x1b[A", {Ext(72)}},
      {"xterm down", "\x1b[B", {Ext(80)}},
      {"xterm right", "\x1b[C", {Ext(77)}},
      {"xterm left", "\x1b[D", {Ext(75)}},
      {"xterm up, cursor keys mode", "\x1bOA", {Ext(72)}},
      {"xterm left, cursor keys mode", "\x1bOD", {Ext(75)}},
      {"xterm home", "\x1b[H", {Ext(71)}},
      {"xterm end", "\x1b[F", {Ext(79)}},
      {"xterm home, cursor keys mode", "\x1bOH", {Ext(71)}},
      {"xterm end, cursor keys mode", "\x1bOF", {Ext(79)}},
      {"xterm ins", "\x1b[2~", {Ext(82)}},
      {"xterm del", "\x1b[3~", {Ext(83)}},
      {"xterm pgup", "\x1b[5~", {Ext(73)}},
      {"xterm pgdn", "\x1b[6~", {Ext(81)}},
      {"xterm shift-up is up", "\x1b[1;2A", {Ext(72)}},
      {"xterm ctrl-left", "\x1b[1;5D", {Ext(115)}},
      {"xterm ctrl-right", "\x1b[1;5C", {Ext(116)}},
      {"xterm ctrl-home", "\x1b[1;5H", {Ext(119)}},
      {"xterm ctrl-end", "\x1b[1;5F", {Ext(117)}},
      {"xterm ctrl-pgup", "\x1b[5;5~", {Ext(132)}},
      {"xterm ctrl-pgdn", "\x1b[6;5~", {Ext(118)}},
      {"xterm shift-tab", "\x1b[Z", {Ext(15)}},
      {"xterm alt-up", "\x1b[1;3A", {Ext(152)}},
      {"xterm alt-down", "\x1b[1;3B", {Ext(160)}},
      {"xterm alt-pgdn", "\x1b[6;3~", {Ext(161)}},
      {"keypad enter, application mode", "\x1bOM", {Ch(13)}},
      {"keypad 7, application mode", "\x1bOw", {Ch('7')}},
      // Alt with a letter: ESC prefix, either case
      {"alt-d",
       "\x1b"
       "d",
       {Ext(32)}},
      {"alt-D",
       "\x1b"
       "D",
       {Ext(32)}},
      {"alt-e",
       "\x1b"
       "e",
       {Ext(18)}},
      {"alt-E",
       "\x1b"
       "E",
       {Ext(18)}},
      {"alt-n", "\x1bn", {Ext(49)}},
      {"alt-s", "\x1bs", {Ext(31)}},
      {"alt-t", "\x1bt", {Ext(20)}},
      {"alt-o", "\x1bo", {Ext(24)}},
      {"alt-O after a pause", "\x1bO", {Ext(24)}, true},
      {"alt-z", "\x1bz", {Ext(44)}},
      {"alt-b",
       "\x1b"
       "b",
       {Ext(48)}},
      {"alt-c",
       "\x1b"
       "c",
       {Ext(46)}},
      {"alt-1",
       "\x1b"
       "1",
       {Ext(120)}},
      {"alt-[ after a pause", "\x1b[", {Ext(26)}, true},
      {"alt-enter", "\x1b\r", {Ext(28)}},
      {"alt with a non-ascii key gives nothing", "\x1b\xc3\xa9", {}},
      {"eighth-bit alt-d, decided by time", "\xe4", {Ext(32)}, true},
      {"eighth-bit alt-e before a key", "\xe5x", {Ext(18), Ch('x')}},
      // tmux and screen
      {"tmux home", "\x1b[1~", {Ext(71)}},
      {"tmux end", "\x1b[4~", {Ext(79)}},
      {"tmux shift-F2", "\x1b[1;2Q", {Ext(85)}},
      {"tmux ctrl-F5", "\x1b[15;5~", {Ext(98)}},
      // Linux console
      {"linux F1", "\x1b[[A", {Ext(59)}},
      {"linux F2", "\x1b[[B", {Ext(60)}},
      {"linux F3", "\x1b[[C", {Ext(61)}},
      {"linux F4", "\x1b[[D", {Ext(62)}},
      {"linux F5", "\x1b[[E", {Ext(63)}},
      {"linux shift-F3", "\x1b[25~", {Ext(86)}},
      {"linux shift-F4", "\x1b[26~", {Ext(87)}},
      {"linux shift-F5", "\x1b[28~", {Ext(88)}},
      {"linux shift-F10", "\x1b[34~", {Ext(93)}},
      // rxvt-unicode
      {"rxvt F1", "\x1b[11~", {Ext(59)}},
      {"rxvt F2", "\x1b[12~", {Ext(60)}},
      {"rxvt F3", "\x1b[13~", {Ext(61)}},
      {"rxvt F4", "\x1b[14~", {Ext(62)}},
      {"rxvt home", "\x1b[7~", {Ext(71)}},
      {"rxvt end", "\x1b[8~", {Ext(79)}},
      {"rxvt shift-F11", "\x1b[23$", {Ext(135)}},
      {"rxvt shift-F12", "\x1b[24$", {Ext(136)}},
      {"rxvt ctrl-F1", "\x1b[11^", {Ext(94)}},
      {"rxvt ctrl-F12", "\x1b[24^", {Ext(138)}},
      {"rxvt ctrl-shift-F1 is ctrl-F1", "\x1b[11@", {Ext(94)}},
      {"rxvt ctrl-home", "\x1b[7^", {Ext(119)}},
      {"rxvt ctrl-end", "\x1b[8^", {Ext(117)}},
      {"rxvt shift-del is del", "\x1b[3$", {Ext(83)}},
      {"rxvt ctrl-left", "\x1bOd", {Ext(115)}},
      {"rxvt ctrl-right", "\x1bOc", {Ext(116)}},
      {"rxvt shift-up is up", "\x1b[a", {Ext(72)}},
      {"rxvt alt-F1", "\x1b\x1b[11~", {Ext(104)}},
      {"rxvt alt-F11", "\x1b\x1b[23~", {Ext(139)}},
      // kitty, with disambiguated keys
      {"kitty esc at once", "\x1b[27u", {Ch(27)}},
      {"kitty alt-d", "\x1b[100;3u", {Ext(32)}},
      {"kitty alt-shift-e", "\x1b[101;4u", {Ext(18)}},
      {"kitty ctrl-a", "\x1b[97;5u", {Ch(1)}},
      {"kitty shift-tab", "\x1b[9;2u", {Ext(15)}},
      {"kitty enter", "\x1b[13u", {Ch(13)}},
      {"kitty backspace", "\x1b[127u", {Ch(8)}},
      {"kitty caps lock changes nothing", "\x1b[97;65u", {Ch('a')}},
      {"kitty F1", "\x1b[P", {Ext(59)}},
      {"kitty F3", "\x1b[13~", {Ext(61)}},
      {"kitty keypad enter", "\x1b[57414u", {Ch(13)}},
      {"kitty keypad left", "\x1b[57417u", {Ext(75)}},
      {"kitty left shift alone", "\x1b[57441;2u", {}},
      // xterm modifyOtherKeys
      {"modifyOtherKeys alt-d", "\x1b[27;3;100~", {Ext(32)}},
      {"modifyOtherKeys ctrl-a", "\x1b[27;5;97~", {Ch(1)}},
      // mouse: SGR
      {"sgr left press", "\x1b[<0;10;5M", {Mouse(K::Press, 0, 10, 5)}},
      {"sgr left release", "\x1b[<0;10;5m", {Mouse(K::Release, 0, 10, 5)}},
      {"sgr right press", "\x1b[<2;3;4M", {Mouse(K::Press, 2, 3, 4)}},
      {"sgr ctrl-left press", "\x1b[<16;3;4M", {Mouse(K::Press, 0, 3, 4)}},
      {"sgr motion, no button down", "\x1b[<35;11;5M", {Mouse(K::Motion, -1, 11, 5)}},
      {"sgr drag", "\x1b[<32;12;5M", {Mouse(K::Motion, 0, 12, 5)}},
      {"sgr drag with the right button", "\x1b[<34;12;5M", {Mouse(K::Motion, 2, 12, 5)}},
      {"sgr wheel up", "\x1b[<64;1;1M", {Mouse(K::Wheel_Up, 0, 1, 1)}},
      {"sgr wheel down", "\x1b[<65;200;100M", {Mouse(K::Wheel_Down, 0, 200, 100)}},
      {"sgr wheel sideways", "\x1b[<66;1;1M", {}},
      {"sgr button 8", "\x1b[<128;1;1M", {}},
      // mouse: X10 and urxvt, for terminals without SGR reports
      {"x10 left press",
       std::string("\x1b[M") + char(32) + char(42) + char(37),
       {Mouse(K::Press, 0, 10, 5)}},
      {"x10 release",
       std::string("\x1b[M") + char(35) + char(42) + char(37),
       {Mouse(K::Release, -1, 10, 5)}},
      {"x10 wheel down",
       std::string("\x1b[M") + char(97) + char(33) + char(33),
       {Mouse(K::Wheel_Down, 0, 1, 1)}},
      {"x10 motion, no button down",
       std::string("\x1b[M") + char(67) + char(42) + char(37),
       {Mouse(K::Motion, -1, 10, 5)}},
      {"urxvt left press", "\x1b[32;10;5M", {Mouse(K::Press, 0, 10, 5)}},
      // bracketed paste: characters only, marked; Esc stays the user's way out
      {"paste, then a typed key",
       "\x1b[200~a\xc3\xa9\x1b[201~c",
       {Paste(Input_Event::Paste_Begin), Pasted('a'), Pasted(130), Paste(Input_Event::Paste_End),
        Ch('c')}},
      {"paste drops line ends, tabs and key sequences",
       "\x1b[200~a\r\n\tb\x7f\x1b[A\x1bOP\x1bx\x1b[201~",
       {Paste(Input_Event::Paste_Begin), Pasted('a'), Pasted('b'), Paste(Input_Event::Paste_End)}},
      {"esc in a paste",
       "\x1b[200~a\x1b[27u\x1b[201~",
       {Paste(Input_Event::Paste_Begin), Pasted('a'), Ch(27), Paste(Input_Event::Paste_End)}},
      // mixed in one read
      {"key, mouse, key", "a\x1b[<35;2;2Mb", {Ch('a'), Mouse(K::Motion, -1, 2, 2), Ch('b')}},
      {"sequence then a lone esc", "\x1b[A\x1b", {Ext(72), Ch(27)}, true},
  };
  return cases;
}

std::vector<Input_Event> Feed_Whole(const std::string& bytes, bool& came_at_once) {
  Key_Parser p;
  std::vector<Input_Event> out;
  p.Feed(bytes, 0, out);
  came_at_once = p.Deadline() < 0;
  p.Expire(1000, out);
  return out;
}

TEST(Key_Parser, EveryKeyOfEveryFamily) {
  for (const Case& c : Cases()) {
    bool at_once;
    std::vector<Input_Event> out = Feed_Whole(c.bytes, at_once);
    EXPECT_EQ(Show(out), Show(c.events)) << c.what;
    EXPECT_EQ(at_once, !c.waits) << c.what;
  }
}

TEST(Key_Parser, SequencesSplitAcrossReadsWithinTheEscTimeGiveTheSameKeys) {
  for (const Case& c : Cases()) {
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      Key_Parser p;
      std::vector<Input_Event> out;
      p.Feed(c.bytes.substr(0, cut), 0, out);
      p.Feed(c.bytes.substr(cut), 10, out);
      p.Expire(1000, out);
      EXPECT_EQ(Show(out), Show(c.events)) << c.what << " cut at " << cut;
    }
  }
}

TEST(Key_Parser, LoneEscIsDecidedWhenItsTimeRunsOut) {
  Key_Parser p;
  std::vector<Input_Event> out;
  p.Feed("\x1b", 100, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(p.Deadline(), 100 + Key_Parser::Esc_Timeout_Ms);
  p.Expire(100 + Key_Parser::Esc_Timeout_Ms - 1, out);
  EXPECT_TRUE(out.empty());
  p.Expire(100 + Key_Parser::Esc_Timeout_Ms, out);
  EXPECT_EQ(Show(out), Show({Ch(27)}));
  EXPECT_EQ(p.Deadline(), -1);
}

TEST(Key_Parser, EscThenAKeyAfterTheTimeoutIsEscAndTheKey) {
  // Whether or not the waiting loop looked at the clock in between.
  for (bool expired_between : {true, false}) {
    Key_Parser p;
    std::vector<Input_Event> out;
    p.Feed("\x1b", 0, out);
    if (expired_between) p.Expire(30, out);
    p.Feed("d", 40, out);
    EXPECT_EQ(Show(out), Show({Ch(27), Ch('d')})) << expired_between;
  }
  Key_Parser p;
  std::vector<Input_Event> out;
  p.Feed("\x1b", 0, out);
  p.Feed("d", Key_Parser::Esc_Timeout_Ms - 1, out);
  EXPECT_EQ(Show(out), Show({Ext(32)})) << "within the time it is Alt-D";
}

TEST(Key_Parser, MalformedAndTruncatedSequencesGiveNoKey) {
  const std::vector<std::string> bad = {
      "\x1b[1;5",                 // cut short
      "\x1b[<0;10",               // mouse report cut short
      "\x1b[M!",                  // X10 report cut short
      "\x1bO5",                   // SS3 with a modifier, cut short
      "\x1b[<0;10M",              // two numbers where three belong
      "\x1b[<0;10;5;7M",          // four
      "\x1b[99~",                 // no such key
      "\x1b[1;5X",                // no such final
      "\x1b[?1;2c",               // a device attributes reply
      "\x1b[12;40R",              // a cursor position report
      "\x1b[2 q",                 // an intermediate byte
      "\x1b[1 A",                 // an intermediate byte before a key's final
      "\x1b[1;2;3A",              // too many numbers
      "\x1b[[Z",                  // Linux console F-key that is none
      "\x1b[27;5~",               // modifyOtherKeys without its key
      "\x1b[1<5D",                // a marker in the middle
      "\x1b[99999999999999999~",  // a number too large
      "\x1bOz",                   // SS3 final that is no key
  };
  for (const std::string& b : bad) {
    bool at_once;
    EXPECT_EQ(Show(Feed_Whole(b, at_once)), "") << b.substr(1);
  }
}

TEST(Key_Parser, OverlongSequenceIsDroppedToItsEnd) {
  std::string s = "\x1b[";
  for (int i = 0; i < 300; ++i) s += "1;";
  s += "~x";
  bool at_once;
  EXPECT_EQ(Show(Feed_Whole(s, at_once)), Show({Ch('x')}));
  // Also when it arrives in pieces.
  Key_Parser p;
  std::vector<Input_Event> out;
  for (size_t i = 0; i < s.size(); i += 7) p.Feed(s.substr(i, 7), 0, out);
  EXPECT_EQ(Show(out), Show({Ch('x')}));
}

TEST(Key_Parser, AnEscCutsAnUnfinishedSequenceAndStartsTheNext) {
  bool at_once;
  EXPECT_EQ(Show(Feed_Whole("\x1b[1;5\x1b[A", at_once)), Show({Ext(72)}));
  EXPECT_EQ(Show(Feed_Whole("\x1bO5\x1bOP", at_once)), Show({Ext(59)}));
}

TEST(Key_Parser, EighthBitAltWhereTheTerminalIsNotUtf8) {
  Key_Parser p(false);
  std::vector<Input_Event> out;
  p.Feed("\xe4\xc5", 0, out);  // 'd' and 'E' with the eighth bit
  EXPECT_EQ(Show(out), Show({Ext(32), Ext(18)}));
  EXPECT_EQ(p.Deadline(), -1);
}

TEST(Key_Parser, RandomBytesNeverCrashAndLeaveNothingHeld) {
  std::mt19937 rng(7);
  const std::string alphabet = "\x1b[O;<~$^@u0123456789MmABCDPZ\r\x7f\xc3\xa9\xe4";
  for (int round = 0; round < 3000; ++round) {
    Key_Parser p(round % 2 == 0);
    std::vector<Input_Event> out;
    int64_t t = 0;
    for (int piece = 0; piece < 4; ++piece) {
      std::string s;
      int n = static_cast<int>(rng() % 12);
      for (int i = 0; i < n; ++i)
        s += (rng() % 4 == 0) ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
      t += rng() % 40;
      p.Feed(s, t, out);
    }
    p.Expire(t + 1000, out);
    EXPECT_EQ(p.Deadline(), -1);
    for (const Input_Event& e : out) {
      if (e.kind == Input_Event::Mouse) {
        EXPECT_GE(e.mouse.column, 1);
        EXPECT_GE(e.mouse.row, 1);
      }
    }
  }
}

}  // namespace
