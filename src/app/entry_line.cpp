#include "app/entry_line.h"

#include <optional>
#include <string>
#include <string_view>

#include "game/nations.h"
#include "game/operation_rules.h"
#include "game/records.h"
#include "game/scenario_title.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// A host name (UTF-8, or any bytes) or a title as the screen can show it: a character code page
// 437 lacks, a control character or a byte that is no UTF-8 as '?'.
CountedString Cp437_Of(std::string_view utf8) {
  CountedString out;
  for (size_t i = 0; i < utf8.size();) {
    const platform::Utf8_Char c = platform::Utf8_At(utf8.substr(i));
    const int b =
        c.length > 0 && !platform::Is_Control(c.code) ? platform::Unicode_To_Cp437(c.code) : -1;
    out += b > 0 ? static_cast<char>(b) : '?';
    i += c.length > 0 ? static_cast<size_t>(c.length) : 1;
  }
  return out;
}

// A name longer than `width` keeps its start and its end, where the names of one pack of
// scenarios tell each other apart ("jh3viip4...42.scn").
CountedString Cut_Keeping_End(const CountedString& name, size_t width) {
  constexpr std::string_view Gap = "...";
  if (name.size() <= width) return name;
  const size_t end = (width - Gap.size() + 1) / 2, start = width - Gap.size() - end;
  return name.substr(0, start) + CountedString(Gap) + name.substr(name.size() - end);
}

// A name before a description gets at most this much of the line.
constexpr size_t Name_Width = 24;

std::optional<GameFileKind> Kind_Of(std::string_view dos_name) {
  if (platform::Mask_Matches("*.SCN", dos_name)) return GameFileKind::Scenario;
  if (platform::Mask_Matches("*.EML", dos_name)) return GameFileKind::Email_Game;
  return std::nullopt;
}

// "Romania, Turkey (Axis); Denmark, France (Allied)": the players present, side by side in the
// order the sides first come, each side's players in their order.
CountedString Players_Text(const GameFileBlocks& blocks) {
  CountedString text = Int_To_Str(PlayerCount(blocks)) + " players";
  bool side_done[256] = {};
  bool first_side = true;
  for (const PlayerRecord& p : blocks.PlayerTable) {
    if (p.code == 0 || side_done[p.flag]) continue;
    side_done[p.flag] = true;
    text += first_side ? ": " : "; ";
    first_side = false;
    bool first = true;
    for (const PlayerRecord& q : blocks.PlayerTable) {
      if (q.code == 0 || q.flag != p.flag) continue;
      if (!first) text += ", ";
      first = false;
      const char* nation = NationName(q.code);
      text += nation != nullptr ? CountedString(nation) : "nation " + Int_To_Str(q.code);
    }
    const char* side = SideName(p.flag);
    text += " (" + (side != nullptr ? CountedString(side) : "flag " + Int_To_Str(p.flag)) + ")";
  }
  return text;
}

// What show tells of a game file that loads, in one line; nothing for one that does not.
std::optional<CountedString> Game_File_Text(const Settled_Entry& entry, GameFileKind kind) {
  const std::optional<GameFileBlocks> blocks = PeekGameFile(kind, entry.host.host_path);
  if (!blocks) return std::nullopt;
  CountedString text;
  auto part = [&](const CountedString& more) { text += (text.empty() ? "" : "  ") + more; };
  if (kind == GameFileKind::Scenario) {
    // The text file is looked for in the reading the list came from, not in the directory again.
    const platform::Listed_Entry txt = entry.listing != nullptr && *entry.listing != nullptr
                                           ? platform::Listed_Entry_Ignoring_Case(
                                                 *entry.listing, TextFileName(entry.host.host_name))
                                           : platform::Listed_Entry{};
    const std::optional<std::string> title =
        txt.host_name.empty() ? std::nullopt
                              : TitleInTextFile(txt.host_path, TitleLineOfScenario(*blocks));
    if (title) part('"' + Cp437_Of(*title) + '"');
  } else {
    part("turn " + Int_To_Str(blocks->TurnPrestige.turn));
    if (Made_Multi_Before(*blocks)) part("players 3 and 4 already set (made multi)");
  }
  part(Players_Text(*blocks));
  return text;
}

}  // namespace

CountedString Describe_Picked_Entry(const Settled_Entry& entry) {
  if (entry.host.host_name.empty() || entry.dos_name == "..") return {};
  const std::optional<GameFileKind> kind = entry.directory ? std::nullopt : Kind_Of(entry.dos_name);
  const std::optional<CountedString> about = kind ? Game_File_Text(entry, *kind) : std::nullopt;
  CountedString line;
  if (entry.host.alias)
    line = Cut_Keeping_End(Cp437_Of(entry.host.host_name), about ? Name_Width : Entry_Line_Width);
  if (about) line += (line.empty() ? "" : "  ") + *about;
  return line.substr(0, Entry_Line_Width);
}

void Show_Entry_In_Bar(const Settled_Entry* entry) {
  const CountedString line = entry != nullptr ? Describe_Picked_Entry(*entry) : CountedString();
  Write_At(2, 24, White, Blue, Left_Justify(line, Entry_Line_Width, ' '));
}
