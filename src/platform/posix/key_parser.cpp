#include "platform/posix/key_parser.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr uint8_t Esc = 0x1B;

// Modifier bits as the parser keeps them.
constexpr unsigned Shift = Pc_Shift, Alt = Pc_Alt, Ctrl = Pc_Ctrl;

// The modifier parameter of xterm and kitty: 1 + bits (1 Shift, 2 Alt, 4 Ctrl, 8 Super, 32 Meta,
// 64 Caps Lock, 128 Num Lock). Meta counts as Alt; Super and the locks change nothing on a PC.
unsigned Mods_From(long parameter) {
  if (parameter < 2) return 0;
  unsigned bits = static_cast<unsigned>(parameter - 1);
  unsigned mods = 0;
  if (bits & 1) mods |= Shift;
  if (bits & (2 | 32)) mods |= Alt;
  if (bits & 4) mods |= Ctrl;
  return mods;
}

using Named = Pc_Named;

void Emit_Key(uint8_t ch, uint8_t scan, std::vector<Input_Event>& out) {
  Input_Event e;
  e.kind = Input_Event::Key;
  e.key = {ch, scan};
  out.push_back(e);
}

void Emit(bool given, Pc_Key key, std::vector<Input_Event>& out) {
  if (given) Emit_Key(key.ch, key.scan, out);
}

void Emit_Named(Named k, unsigned mods, std::vector<Input_Event>& out) {
  Pc_Key key;
  Emit(Pc_Named_Key(k, mods, key), key, out);
}

// kitty's codes for the keypad's navigation keys, which it reports as CSI u.
Named Named_Of_Code(long code) {
  static constexpr Named From_57417[] = {Named::Left, Named::Right, Named::Up,   Named::Down,
                                         Named::PgUp, Named::PgDn,  Named::Home, Named::End,
                                         Named::Ins,  Named::Del,   Named::Begin};
  return code >= 57417 && code <= 57427 ? From_57417[code - 57417] : Named::None;
}

// kitty's keypad characters: 0-9 . / * - + Enter =
long Keypad_Character(long code) {
  if (code >= 57399 && code <= 57408) return '0' + (code - 57399);
  static constexpr char Rest[] = "./*-+\r=";
  if (code >= 57409 && code <= 57415) return Rest[code - 57409];
  return code;
}

// A character key (Unicode code point, or a control code) with modifiers, as the BIOS gives it.
void Emit_Character(long code, unsigned mods, std::vector<Input_Event>& out) {
  if (Named n = Named_Of_Code(code); n != Named::None) return Emit_Named(n, mods, out);
  code = Keypad_Character(code);
  if (code < 0 || code > 0x10FFFF) return;
  Pc_Key key;
  Emit(Pc_Character_Key(static_cast<char32_t>(code), mods, key), key, out);
}

// A byte with its eighth bit set by a terminal that sends Alt that way.
void Emit_Meta(uint8_t byte, std::vector<Input_Event>& out) {
  Emit_Character(byte & 0x7F, Alt, out);
}

void Emit_Mouse(Mouse_Report::Kind kind, int button, long column, long row,
                std::vector<Input_Event>& out) {
  if (column < 1 || row < 1) return;
  Input_Event e;
  e.kind = Input_Event::Mouse;
  e.mouse = {kind, button, static_cast<int>(column), static_cast<int>(row)};
  out.push_back(e);
}

// The button a motion report's button bits name: 3 is none.
int Held_Button(long b) {
  return (b & 3) == 3 ? -1 : static_cast<int>(b & 3);
}

// The button byte of the X10 and urxvt reports (32 already taken off).
void Emit_Legacy_Mouse(long b, long column, long row, std::vector<Input_Event>& out) {
  if (b < 0 || (b & 128)) return;
  if (b & 64) {
    if ((b & 3) < 2)
      Emit_Mouse((b & 3) ? Mouse_Report::Wheel_Down : Mouse_Report::Wheel_Up, 0, column, row, out);
  } else if (b & 32) {
    Emit_Mouse(Mouse_Report::Motion, Held_Button(b), column, row, out);
  } else if ((b & 3) == 3) {
    Emit_Mouse(Mouse_Report::Release, -1, column, row, out);
  } else {
    Emit_Mouse(Mouse_Report::Press, static_cast<int>(b & 3), column, row, out);
  }
}

// ---- sequences ----

// What one decoding step did: `consumed` bytes used (0: the bytes so far are the start of a
// sequence, more must come); `skip` asks the caller to drop what follows up to a final byte.
struct Step {
  size_t consumed;
  bool skip = false;
};

constexpr size_t Max_Csi_Length = 64;
constexpr int Max_Parameters = 8;

struct Csi {
  char marker = 0;  // a private marker: < = > ?
  long p[Max_Parameters] = {};
  int n = 0;  // parameters given
  char final = 0;
  bool bad = false;

  long Param(int i, long absent) const { return i < n && p[i] >= 0 ? p[i] : absent; }
};

// The final letter of CSI and SS3 keys.
Named Named_Of_Letter(char c) {
  static constexpr std::string_view Letters = "ABCDHFEPQRS";
  static constexpr Named Keys[] = {Named::Up,   Named::Down, Named::Right, Named::Left,
                                   Named::Home, Named::End,  Named::Begin, Named::F1,
                                   Named::F2,   Named::F3,   Named::F4};
  size_t at = Letters.find(c);
  return at == std::string_view::npos ? Named::None : Keys[at];
}

// The number of the `CSI n ~` keys; `shifted` is set for the numbers that mean Shift-F3 to
// Shift-F10 on the Linux console and rxvt.
Named Named_Of_Number(long n, bool& shifted) {
  struct Number_Key {
    long number;
    Named key;
    bool shifted = false;
  };
  static constexpr Number_Key Keys[] = {
      {1, Named::Home},      {2, Named::Ins},       {3, Named::Del},       {4, Named::End},
      {5, Named::PgUp},      {6, Named::PgDn},      {7, Named::Home},      {8, Named::End},
      {11, Named::F1},       {12, Named::F2},       {13, Named::F3},       {14, Named::F4},
      {15, Named::F5},       {17, Named::F6},       {18, Named::F7},       {19, Named::F8},
      {20, Named::F9},       {21, Named::F10},      {23, Named::F11},      {24, Named::F12},
      {25, Named::F3, true}, {26, Named::F4, true}, {28, Named::F5, true}, {29, Named::F6, true},
      {31, Named::F7, true}, {32, Named::F8, true}, {33, Named::F9, true}, {34, Named::F10, true},
  };
  for (const Number_Key& k : Keys) {
    if (k.number == n) {
      shifted = k.shifted;
      return k.key;
    }
  }
  shifted = false;
  return Named::None;
}

void Emit_Csi(const Csi& c, unsigned extra, std::vector<Input_Event>& out) {
  if (c.bad) return;
  if (c.marker == '<') {
    if ((c.final != 'M' && c.final != 'm') || c.n != 3) return;
    long b = c.Param(0, -1), x = c.Param(1, 0), y = c.Param(2, 0);
    if (b < 0 || (b & 128)) return;
    if (b & 64) {
      if ((b & 3) < 2 && c.final == 'M')
        Emit_Mouse((b & 3) ? Mouse_Report::Wheel_Down : Mouse_Report::Wheel_Up, 0, x, y, out);
    } else if (b & 32) {
      Emit_Mouse(Mouse_Report::Motion, Held_Button(b), x, y, out);
    } else if ((b & 3) != 3) {
      Emit_Mouse(c.final == 'M' ? Mouse_Report::Press : Mouse_Report::Release,
                 static_cast<int>(b & 3), x, y, out);
    } else if (c.final == 'm') {
      Emit_Mouse(Mouse_Report::Release, -1, x, y, out);
    }
    return;
  }
  if (c.marker != 0) return;  // replies and private sequences are no keys
  unsigned mods = Mods_From(c.Param(1, 1)) | extra;
  switch (c.final) {
    case '~':
    case '$':
    case '^':
    case '@': {
      if (c.final == '~' && c.Param(0, 0) == 27 && c.n == 3)  // xterm modifyOtherKeys
        return Emit_Character(c.Param(2, -1), Mods_From(c.Param(1, 1)) | extra, out);
      if (c.final == '~' && c.n == 1 && (c.p[0] == 200 || c.p[0] == 201)) {
        Input_Event e;
        e.kind = c.p[0] == 200 ? Input_Event::Paste_Begin : Input_Event::Paste_End;
        return out.push_back(e);
      }
      if (c.n > 2 || (c.final != '~' && c.n > 1)) return;
      bool shifted;
      Named k = Named_Of_Number(c.Param(0, 0), shifted);
      if (shifted) mods |= Shift;
      if (c.final == '$') mods |= Shift;
      if (c.final == '^') mods |= Ctrl;
      if (c.final == '@') mods |= Ctrl | Shift;
      return Emit_Named(k, mods, out);
    }
    case 'u':
      if (c.n < 1 || c.n > 3) return;
      return Emit_Character(c.Param(0, -1), mods, out);
    case 'Z':
      if (c.n > 2) return;
      return Emit_Character(9, mods | Shift, out);
    case 'M':
      if (c.n == 3) Emit_Legacy_Mouse(c.Param(0, 0) - 32, c.Param(1, 0), c.Param(2, 0), out);
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift with an arrow
      if (c.n != 0) return;
      return Emit_Named(Named_Of_Letter(static_cast<char>(c.final - 32)), Shift | extra, out);
    default:
      // xterm puts 1 before the modifier; anything else (a cursor report, say) is no key.
      if (c.n > 2 || c.Param(0, 1) != 1) return;
      return Emit_Named(Named_Of_Letter(c.final), mods, out);
  }
}

bool Is_Final(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// "ESC [" at s[0..1].
Step Decode_Csi(std::string_view s, bool final, unsigned extra, std::vector<Input_Event>& out) {
  const size_t all = s.size();
  size_t i = 2;
  if (i >= all) {
    if (final) Emit_Character('[', Alt | extra, out);
    return {final ? all : 0};
  }
  auto b = static_cast<uint8_t>(s[i]);
  if (b == '[') {  // Linux console F1-F5: CSI [ A-E
    if (i + 1 >= all) return {final ? all : 0};
    auto k = static_cast<uint8_t>(s[i + 1]);
    if (k >= 'A' && k <= 'E') {
      Emit_Named(static_cast<Named>(static_cast<int>(Named::F1) + (k - 'A')), extra, out);
      return {i + 2};
    }
    return {Is_Final(k) ? i + 2 : i + 1};
  }
  if (b == 'M') {  // X10 mouse: CSI M and three bytes, each 32 more than its value
    if (i + 4 > all) return {final ? all : 0};
    auto cb = static_cast<uint8_t>(s[i + 1]), cx = static_cast<uint8_t>(s[i + 2]),
         cy = static_cast<uint8_t>(s[i + 3]);
    if (cb < 32 || cx < 32 || cy < 32) return {i + 1};
    Emit_Legacy_Mouse(cb - 32, cx - 32, cy - 32, out);
    return {i + 4};
  }
  Csi c;
  if (b >= '<' && b <= '?') {
    c.marker = static_cast<char>(b);
    ++i;
  }
  bool in_sub = false;  // after ':' the sub-parameters of a parameter are skipped
  bool digits = false;
  for (; i < all; ++i) {
    b = static_cast<uint8_t>(s[i]);
    if (b >= '0' && b <= '9') {
      if (!digits && !in_sub) {
        if (c.n < Max_Parameters) c.p[c.n] = 0;
        ++c.n;
        digits = true;
      }
      if (!in_sub && c.n <= Max_Parameters) {
        long& p = c.p[c.n - 1];
        p = p > 9999999 ? p : p * 10 + (b - '0');
      }
    } else if (b == ';') {
      if (!digits && !in_sub) {  // an empty parameter
        if (c.n < Max_Parameters) c.p[c.n] = -1;
        ++c.n;
      }
      digits = in_sub = false;
    } else if (b == ':') {
      if (!digits && !in_sub) {
        if (c.n < Max_Parameters) c.p[c.n] = -1;
        ++c.n;
      }
      in_sub = true;
    } else if (b >= 0x3C && b <= 0x3F) {
      c.bad = true;  // a marker out of place
    } else if (b == '$' && c.marker == 0) {
      c.final = '$';  // rxvt's Shift suffix ends the sequence
      break;
    } else if (b >= 0x20 && b <= 0x2F) {
      c.bad = true;  // intermediate bytes: no key has them
    } else if (Is_Final(b)) {
      c.final = static_cast<char>(b);
      break;
    } else {
      return {i};  // a control byte cuts the sequence off; it is read on its own
    }
    if (i >= Max_Csi_Length) return {i + 1, true};
  }
  if (i >= all) return {final ? all : 0};
  if (c.n > Max_Parameters) c.bad = true;
  if (c.n > 0 && !digits && !in_sub && s[i - 1] == ';') {  // a trailing empty parameter
    if (c.n < Max_Parameters) c.p[c.n] = -1;
    ++c.n;
  }
  Emit_Csi(c, extra, out);
  return {i + 1};
}

// "ESC O" at s[0..1].
Step Decode_Ss3(std::string_view s, bool final, unsigned extra, std::vector<Input_Event>& out) {
  const size_t all = s.size();
  size_t i = 2;
  long mods = 1;
  bool digits = false;
  while (i < all && s[i] >= '0' && s[i] <= '9') {  // old xterm: ESC O 5 D
    if (i >= 4) return {i, true};
    mods = (digits ? mods * 10 : 0) + (s[i] - '0');
    digits = true;
    ++i;
  }
  if (i >= all) {
    if (!final) return {0};
    if (!digits) Emit_Character('O', Alt | extra, out);
    return {all};
  }
  auto b = static_cast<uint8_t>(s[i]);
  if (!Is_Final(b)) {
    if (digits) return {i};
    Emit_Character('O', Alt | extra, out);  // Alt-O, then whatever follows on its own
    return {2};
  }
  unsigned m = Mods_From(mods) | extra;
  if (b >= 'a' && b <= 'd') {  // rxvt: Ctrl with an arrow
    Emit_Named(Named_Of_Letter(static_cast<char>(b - 32)), m | Ctrl, out);
  } else if (Named k = Named_Of_Letter(static_cast<char>(b)); k != Named::None) {
    Emit_Named(k, m, out);
  } else {
    // The keypad in application mode.
    static constexpr std::string_view From = "MIjklmnopqrstuvwxyX", To = "\r\t*+,-./0123456789=";
    size_t at = From.find(static_cast<char>(b));
    if (at != std::string_view::npos) Emit_Character(To[at], m, out);
  }
  return {i + 1};
}

Step Decode_One(std::string_view s, bool utf8, bool final, std::vector<Input_Event>& out);

// ESC at s[0].
Step Decode_Escape(std::string_view s, bool utf8, bool final, std::vector<Input_Event>& out) {
  if (s.size() < 2) {
    if (final) Emit_Key(27, 0, out);
    return {final ? 1u : 0u};
  }
  auto b = static_cast<uint8_t>(s[1]);
  if (b == '[') return Decode_Csi(s, final, 0, out);
  if (b == 'O') return Decode_Ss3(s, final, 0, out);
  if (b == Esc) {
    // rxvt sends Alt with a key as ESC before the key's sequence; otherwise it is two Escs.
    if (s.size() < 3) {
      if (!final) return {0};
    } else if (s[2] == '[' || s[2] == 'O') {
      Step inner = s[2] == '[' ? Decode_Csi(s.substr(1), final, Alt, out)
                               : Decode_Ss3(s.substr(1), final, Alt, out);
      if (inner.consumed == 0) return inner;
      return {inner.consumed + 1, inner.skip};
    }
    Emit_Key(27, 0, out);
    return {1};
  }
  if (b < 0x80 || !utf8) {
    Emit_Character(b, Alt, out);  // Alt with a key: ESC and the key
    return {2};
  }
  const int len = Utf8_At(s.substr(1)).length;
  if (len == 0) return {final ? s.size() : 0};
  return {len < 0 ? 1u : static_cast<size_t>(len) + 1};  // Alt with a non-ASCII key: nothing
}

Step Decode_One(std::string_view s, bool utf8, bool final, std::vector<Input_Event>& out) {
  auto b = static_cast<uint8_t>(s[0]);
  if (b == Esc) return Decode_Escape(s, utf8, final, out);
  if (b < 0x80) {
    Emit_Character(b, 0, out);
    return {1};
  }
  if (!utf8) {
    Emit_Meta(b, out);
    return {1};
  }
  const Utf8_Char c = Utf8_At(s);
  const int len = c.length;
  if (len == 0 && !final) return {0};
  if (len <= 0) {
    Emit_Meta(b, out);
    return {1};
  }
  int cp = Unicode_To_Cp437(c.code);
  if (cp > 0) Emit_Key(static_cast<uint8_t>(cp), 0, out);
  return {static_cast<size_t>(len)};
}

}  // namespace

void Key_Parser::Feed(std::string_view bytes, int64_t now_ms, std::vector<Input_Event>& out) {
  Expire(now_ms, out);
  if (bytes.empty()) return;
  held_.append(bytes);
  held_since_ = now_ms;
  Decode(false, out);
}

void Key_Parser::Expire(int64_t now_ms, std::vector<Input_Event>& out) {
  if (!held_.empty() && now_ms >= Deadline()) Decode(true, out);
}

void Key_Parser::Mark_Paste(std::vector<Input_Event>& out, size_t first) {
  size_t kept = first;
  for (size_t i = first; i < out.size(); ++i) {
    Input_Event e = out[i];
    if (e.kind == Input_Event::Paste_Begin || e.kind == Input_Event::Paste_End) {
      in_paste_ = e.kind == Input_Event::Paste_Begin;
    } else if (in_paste_ && e.kind == Input_Event::Key && !(e.key == Pc_Key{27, 0})) {
      if (e.key.ch < 32 || e.key.ch == 127) continue;  // a control key, or an extended one
      e.pasted = true;
    }
    out[kept++] = e;
  }
  out.resize(kept);
}

void Key_Parser::Decode(bool final, std::vector<Input_Event>& out) {
  const size_t first = out.size();
  size_t pos = 0;
  while (pos < held_.size()) {
    if (skipping_) {
      auto b = static_cast<uint8_t>(held_[pos]);
      if (b >= 0x20 && b <= 0x3F) {
        ++pos;
        continue;
      }
      skipping_ = false;
      if (Is_Final(b)) {
        ++pos;
        continue;
      }
    }
    Step step = Decode_One(std::string_view(held_).substr(pos), utf8_, final, out);
    if (step.consumed == 0) break;
    pos += step.consumed;
    skipping_ = step.skip;
  }
  held_.erase(0, pos);
  Mark_Paste(out, first);
}

}  // namespace platform
