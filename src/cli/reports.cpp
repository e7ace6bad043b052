#include "cli/reports.h"

#include <cstdio>

#include "game/nations.h"
#include "game/scenario_title.h"
#include "platform/utf8.h"

namespace {

// A JSON string; a byte that is no UTF-8 becomes U+FFFD.
std::string Json_String(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const platform::Utf8_Char c = platform::Utf8_At(text.substr(i));
    if (c.length <= 0) {
      // One byte is stepped over, not the rest of the text, so reading picks up again at the next
      // character: the bytes 61 FF 62 give a, the escape, b. A length of 0 would otherwise leave i
      // where it is and the loop would not end.
      out += "\\ufffd";
      ++i;
      continue;
    }
    const auto length = static_cast<size_t>(c.length);
    if (c.code == '"' || c.code == '\\') {
      out += '\\';
      out += static_cast<char>(c.code);
    } else if (platform::Is_Control(c.code)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c.code));
      out += escaped;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

// An e-mail game's turn state of a player, in ShownPlayer::turn_state's order: its names in
// show's lines and JSON, and in an operation's changes.
constexpr std::string_view Turn_State_Names[] = {"present", "done", "flag copy", "prestige"};
// Matched by index with Turn_State_Names and with the values array in ShowOfRecords: a new state
// needs its entry at the same place in all three.
constexpr std::string_view Turn_State_Text[] = {"present mark", "done mark", "flag copy",
                                                "prestige"};

// The name as a JSON key with its quotes and colon, "flag copy" giving "flag_copy":. Nothing is
// escaped, so the name must hold no quote, backslash or control character.
std::string Json_Name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == ' ' ? '_' : c;
  return out + "\":";
}

std::string Joined(const FourNumbers& numbers, char between) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += between;
    out += std::to_string(numbers[i]);
  }
  return out;
}
// Texts are appended rather than built as a literal + a temporary string: there GCC 12 warns of
// overlapping copies, falsely, at -O3.
std::string Json_Numbers(const FourNumbers& numbers) {
  std::string out = "[";
  out += Joined(numbers, ',');
  return out += ']';
}
std::string Text_Numbers(const FourNumbers& numbers) {
  return Joined(numbers, ' ');
}

const char* Kind_Text(GameFileKind kind) {
  return kind == GameFileKind::Scenario ? "scenario" : "e-mail game";
}
const char* Kind_Json(GameFileKind kind) {
  return kind == GameFileKind::Scenario ? "scenario" : "email";
}

// Decides whether Json_File adds the bytes in hex: Json_String puts the same U+FFFD for different
// bad bytes, so the name alone could not be turned back. Empty text counts as UTF-8.
bool Is_Utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const platform::Utf8_Char c = platform::Utf8_At(text.substr(i));
    if (c.length <= 0) return false;
    i += static_cast<size_t>(c.length);
  }
  return true;
}

// "{"file":"a.scn"": a name that is no UTF-8 also as its bytes in hex, the way back to the file.
std::string Json_File(const std::string& file) {
  // The object is left open: callers go on with a comma and the next key, and the closing brace is
  // theirs to add.
  std::string text = "{\"file\":" + Json_String(file);
  if (!Is_Utf8(file)) {
    text += ",\"file_bytes\":\"";
    for (const char c : file) {
      char hex[3];
      // The cast matters where char is signed: byte E9 would be widened to ffffffe9 and cut to
      // "ff" by the three-byte buffer.
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
      text += hex;
    }
    text += "\"";
  }
  return text;
}

// "a.scn: scenario "Drive on Alexandria", 4 players"
std::string Text_Head(const ShowReport& shown) {
  std::string text = Printable(shown.file) + ": " + Kind_Text(shown.kind);
  if (shown.title) text += " \"" + Printable(*shown.title) + "\"";
  return text + ", " + std::to_string(shown.player_count) + " players";
}
// "{"file":"a.scn","kind":"scenario""
std::string Json_Head(const std::string& file, GameFileKind kind) {
  return Json_File(file) + ",\"kind\":\"" + Kind_Json(kind) + "\"";
}

// A null pointer gives the bare word null, without quotes. The name goes in unescaped, which suits
// the nation and side names it is called with, not text from a file.
std::string Json_Or_Null(const char* name) {
  if (!name) return "null";
  std::string out = "\"";  // appended, as in Json_Numbers
  out += name;
  return out += '"';
}

// "7 France"; a code the stock game has no nation for, the empty slot's 0 among them, as its
// number only.
std::string Code_Text(uint8_t code) {
  const char* nation = NationName(code);
  std::string out = std::to_string(code);
  if (nation) {
    out += ' ';  // appended, as in Json_Numbers
    out += nation;
  }
  return out;
}
// "Allied"; a flag other than 0 and 1 as "flag 7".
std::string Side_Text(uint8_t flag) {
  const char* side = SideName(flag);
  return side ? side : "flag " + std::to_string(flag);
}
std::string Player_Text(const ShownPlayer& p) {
  return Code_Text(p.code) + ", " + Side_Text(p.flag);
}

// What an operation changes, as a player reads it: "player 3: 0 -> 7 France, Allied" (the old
// side only when it changes too), "prestige of player 1: 300 -> 200", "turn: 5 -> 4".
std::string Text_Changes(const ShowReport& before, const ShowReport& after) {
  std::string text;
  for (int p = 0; p < 4; ++p) {
    const ShownPlayer &b = before.players[p], &a = after.players[p];
    const std::string player = "player " + std::to_string(p + 1);
    if (b.code != a.code || b.flag != a.flag)
      text += "  " + player + ": " + (b.flag == a.flag ? Code_Text(b.code) : Player_Text(b)) +
              " -> " + Player_Text(a) + "\n";
    // A scenario's players have no turn state, so both lists are empty and nothing is compared.
    for (size_t i = 0; i < a.turn_state.size() && i < b.turn_state.size(); ++i)
      if (b.turn_state[i].value != a.turn_state[i].value)
        text += "  " + std::string(Turn_State_Text[i]) + " of " + player + ": " +
                std::to_string(b.turn_state[i].value) + " -> " +
                std::to_string(a.turn_state[i].value) + "\n";
  }
  if (before.turn && after.turn && *before.turn != *after.turn)
    text += "  turn: " + std::to_string(*before.turn) + " -> " + std::to_string(*after.turn) + "\n";
  return text;
}

}  // namespace

std::string Printable(std::string_view text) {
  return platform::Printable_Name(text, platform::Name_Text::Utf8);
}

ShowReport ShowOfRecords(const std::string& file, GameFileKind kind) {
  const GameFileBlocks& r = GameFileRecords;
  const bool email = kind == GameFileKind::Email_Game;
  const uint8_t count = PlayerCount();
  ShowReport report{file,         kind,        std::nullopt, count, {}, NumbersOfPlayers3And4(),
                    std::nullopt, std::nullopt};
  // An e-mail game carries no title of its own to look up.
  if (!email) report.title = ScenarioTitle(file, TitleLineOfScenario());
  if (!email && r.PlayerTable[2].code == 0 && r.PlayerTable[3].code == 0)
    report.empty_players =
        Check_Prepare(count) == Prepare_Check::Already_Prepared ? "empty (prepared)" : "empty";
  for (int p = 0; p < 4; ++p) {
    ShownPlayer& shown = report.players[p];
    shown = {r.PlayerTable[p].code, r.PlayerTable[p].flag, {}};
    if (!email) continue;
    const TurnEntry& t = r.TurnState.players[p];
    const int64_t values[] = {t.present, t.done, t.flagCopy, r.TurnPrestige.players[p].prestige};
    for (size_t i = 0; i < std::size(values); ++i)
      shown.turn_state.push_back({Turn_State_Names[i], values[i]});
  }
  if (email) report.turn = r.TurnPrestige.turn;
  return report;
}

std::vector<ByteChange> ChangesSince(const GameFileBlocks& before, GameFileKind kind) {
  const auto* old_bytes = reinterpret_cast<const uint8_t*>(&before);
  const auto* new_bytes = reinterpret_cast<const uint8_t*>(&GameFileRecords);
  std::vector<ByteChange> changes;
  // The layout for the kind limits the comparison to the blocks that file holds. Changes come out
  // in the layout's order, and by rising offset within a block.
  for (const BlockPlace& b : kind == GameFileKind::Scenario ? ScenarioLayout() : EmailGameLayout())
    for (int i = 0; i < b.size; ++i) {
      // A block has one place in the records and another in the file. With records_offset 40 and
      // file_offset 100, i = 3 compares byte 43 of both copies and reports offset 103.
      const size_t at = b.records_offset + static_cast<size_t>(i);
      if (old_bytes[at] != new_bytes[at])
        changes.push_back({b.file_offset + i, old_bytes[at], new_bytes[at]});
    }
  return changes;
}

std::string ReportText(const ShowReport& report) {
  std::string text = Text_Head(report);
  if (report.turn) text += ", turn " + std::to_string(*report.turn);
  text += "\n";
  for (int p = 0; p < 4; ++p) {
    const ShownPlayer& player = report.players[p];
    text += "  player " + std::to_string(p + 1) + ": " + Player_Text(player);
    for (const NamedNumber& n : player.turn_state)
      text += ", " + std::string(n.name) + " " + std::to_string(n.value);
    text += "\n";
  }
  if (report.empty_players)
    return text + "  players 3 and 4: " + std::string(*report.empty_players) + "\n";
  return text + "  numbers: " + Text_Numbers(report.numbers) + "\n";
}

std::string ReportJson(const ShowReport& report) {
  std::string text = Json_Head(report.file, report.kind);
  if (report.title) text += ",\"title\":" + Json_String(*report.title);
  text += ",\"players\":[";
  for (int p = 0; p < 4; ++p) {
    const ShownPlayer& player = report.players[p];
    // All four slots are listed whatever the player count, which has its own key below. A code or
    // flag without a name keeps its number and gets null for the name.
    text += std::string(p ? "," : "") + "{\"code\":" + std::to_string(player.code) +
            ",\"nation\":" + Json_Or_Null(NationName(player.code)) +
            ",\"flag\":" + std::to_string(player.flag) +
            ",\"side\":" + Json_Or_Null(SideName(player.flag));
    for (const NamedNumber& n : player.turn_state) {
      text += ',';  // appended, as in Json_Numbers
      text += Json_Name(n.name);
      text += std::to_string(n.value);
    }
    text += '}';
  }
  text += "],\"player_count\":" + std::to_string(report.player_count) +
          ",\"numbers\":" + Json_Numbers(report.numbers);
  if (report.turn) text += ",\"turn\":" + std::to_string(*report.turn);
  return text + "}\n";
}

std::string ReportText(const OperationReport& report) {
  // The head is taken from the state before the step, so it gives the player count as loaded.
  std::string text = Text_Head(report.before) + "\n  numbers: " + Text_Numbers(report.numbers) +
                     "\n" + Text_Changes(report.before, report.after);
  if (report.start_player) text += "  start player: " + std::to_string(*report.start_player) + "\n";
  for (const ByteChange& c : report.changes)
    text += "  offset " + std::to_string(c.offset) + ": " + std::to_string(c.old_value) + " -> " +
            std::to_string(c.new_value) + "\n";
  // Reached when the step stored what the file already held.
  if (report.changes.empty()) text += "  no byte changes\n";
  return text;
}

// Ends in "]," with the object still open. The JSON of OperationEnd must follow, beginning with a
// key; in Operate each path after the successful flush prints one.
std::string ReportJson(const OperationReport& report) {
  // The show objects, each without its line end.
  const std::string before = ReportJson(report.before), after = ReportJson(report.after);
  std::string text = Json_Head(report.file, report.kind) +
                     ",\"player_count\":" + std::to_string(report.player_count) +
                     ",\"numbers\":" + Json_Numbers(report.numbers);
  if (report.start_player) text += ",\"start_player\":" + std::to_string(*report.start_player);
  // Cuts the line feed and keeps the closing brace, so it relies on the show printer ending in
  // exactly one line feed.
  text += ",\"before\":" + before.substr(0, before.size() - 1) +
          ",\"after\":" + after.substr(0, after.size() - 1) + ",\"changes\":[";
  for (size_t i = 0; i < report.changes.size(); ++i) {
    const ByteChange& c = report.changes[i];
    text += std::string(i ? "," : "") + "{\"offset\":" + std::to_string(c.offset) +
            ",\"old\":" + std::to_string(c.old_value) + ",\"new\":" + std::to_string(c.new_value) +
            "}";
  }
  return text + "],";
}

std::string ReportText(const OperationEnd& end) {
  using Saved = FileResult::Saved;
  std::string text = end.backup ? "  old bytes kept in " + Printable(*end.backup) + "\n" : "";
  // The saved state is tested before the dry run, and a dry run reports Nothing, so it reaches the
  // third case. The failure itself is not told here: End_Failed sends it to standard error.
  return text + (end.saved == Saved::All       ? "  written\n"
                 : end.saved == Saved::Perhaps ? "  written, perhaps not on the disk yet\n"
                 : end.dry_run                 ? "  not written (dry run)\n"
                                               : "  not written\n");
}

std::string ReportJson(const OperationEnd& end) {
  using Saved = FileResult::Saved;
  std::string text = end.backup ? "\"backup\":" + Json_String(*end.backup) + "," : "";
  // A dry run and a save that wrote nothing both give false; the error member below tells them
  // apart. An error can also stand beside true or null, when the failure came after the file was
  // replaced.
  text += end.saved == Saved::All       ? "\"written\":true"
          : end.saved == Saved::Perhaps ? "\"written\":null"
                                        : "\"written\":false";
  if (end.failure) {
    // The failure's object without its file, which the report has named.
    const std::string failure = ReportJson(*end.failure);
    // The part kept starts with the comma that parts it from "written". A file name can not match
    // the search by accident, as Json_String puts a backslash before each quote in it.
    text += failure.substr(failure.find(",\"error\":"));
    text.pop_back();  // its line end
    text.pop_back();  // and the closing brace, which follows
  }
  return text + "}\n";
}

// No line end and no clearing of control characters here: CommandOutput::Fail sees to both.
std::string ReportText(const FileFailure& failure) {
  if (failure.step.empty()) return failure.message;
  return failure.message + " (error " + std::to_string(failure.status) + ", " + failure.step + ")";
}

// The first closing brace ends the error object, the second the file's. The printer of
// OperationEnd cuts this text at the error key and drops the last two characters, so error must
// stay the last member and the ending must stay as it is.
std::string ReportJson(const FileFailure& failure) {
  return Json_File(failure.file) + ",\"error\":{\"status\":" + std::to_string(failure.status) +
         ",\"message\":" + Json_String(failure.message) +
         ",\"step\":" + (failure.step.empty() ? "null" : Json_String(failure.step)) + "}}\n";
}
