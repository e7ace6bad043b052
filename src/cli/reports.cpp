#include "cli/reports.h"

#include <cstdio>

#include "platform/utf8.h"

namespace {

// A JSON string; a byte that is no UTF-8 becomes U+FFFD.
std::string Json_String(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const platform::Utf8_Char c = platform::Utf8_At(text.substr(i));
    if (c.length <= 0) {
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
std::string Json_Numbers(const FourNumbers& numbers) {
  return "[" + Joined(numbers, ',') + "]";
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

// "file: scenario, 4 players"
std::string Text_Head(const std::string& file, GameFileKind kind, int player_count) {
  return Printable(file) + ": " + Kind_Text(kind) + ", " + std::to_string(player_count) +
         " players";
}
// "{"file":"a.scn","kind":"scenario""
std::string Json_Head(const std::string& file, GameFileKind kind) {
  return "{\"file\":" + Json_String(file) + ",\"kind\":\"" + Kind_Json(kind) + "\"";
}

}  // namespace

std::string Printable(std::string_view text) {
  return platform::Printable_Name(text, platform::Name_Text::Utf8);
}

ShowReport ShowOfRecords(const std::string& file, GameFileKind kind) {
  const GameFileBlocks& r = GameFileRecords;
  const bool email = kind == GameFileKind::Email_Game;
  ShowReport report{file, kind, PlayerCount(), {}, NumbersOfPlayers3And4(), std::nullopt};
  for (int p = 0; p < 4; ++p) {
    std::vector<NamedNumber>& fields = report.players[p];
    fields = {{"code", r.PlayerTable[p].code}, {"flag", r.PlayerTable[p].flag}};
    if (!email) continue;
    const TurnEntry& t = r.TurnState.players[p];
    fields.insert(fields.end(), {{"present", t.present},
                                 {"done", t.done},
                                 {"flag copy", t.flagCopy},
                                 {"prestige", r.TurnPrestige.players[p].prestige}});
  }
  if (email) report.turn = r.TurnPrestige.turn;
  return report;
}

std::vector<ByteChange> ChangesSince(const GameFileBlocks& before, GameFileKind kind) {
  const auto* old_bytes = reinterpret_cast<const uint8_t*>(&before);
  const auto* new_bytes = reinterpret_cast<const uint8_t*>(&GameFileRecords);
  std::vector<ByteChange> changes;
  for (const BlockPlace& b : kind == GameFileKind::Scenario ? ScenarioLayout() : EmailGameLayout())
    for (int i = 0; i < b.size; ++i) {
      const size_t at = b.records_offset + static_cast<size_t>(i);
      if (old_bytes[at] != new_bytes[at])
        changes.push_back({b.file_offset + i, old_bytes[at], new_bytes[at]});
    }
  return changes;
}

std::string ReportText(const ShowReport& report) {
  std::string text = Text_Head(report.file, report.kind, report.player_count);
  if (report.turn) text += ", turn " + std::to_string(*report.turn);
  text += "\n";
  for (int p = 0; p < 4; ++p) {
    text += "  player " + std::to_string(p + 1) + ":";
    const char* between = " ";
    for (const NamedNumber& n : report.players[p]) {
      text += between + std::string(n.name) + " " + std::to_string(n.value);
      between = ", ";
    }
    text += "\n";
  }
  return text + "  numbers: " + Text_Numbers(report.numbers) + "\n";
}

std::string ReportJson(const ShowReport& report) {
  std::string text = Json_Head(report.file, report.kind) + ",\"players\":[";
  for (int p = 0; p < 4; ++p) {
    text += p ? ",{" : "{";
    const char* between = "";
    for (const NamedNumber& n : report.players[p]) {
      text += between + Json_Name(n.name) + std::to_string(n.value);
      between = ",";
    }
    text += "}";
  }
  text += "],\"player_count\":" + std::to_string(report.player_count) +
          ",\"numbers\":" + Json_Numbers(report.numbers);
  if (report.turn) text += ",\"turn\":" + std::to_string(*report.turn);
  return text + "}\n";
}

std::string ReportText(const OperationReport& report) {
  std::string text = Text_Head(report.file, report.kind, report.player_count) +
                     "\n  numbers: " + Text_Numbers(report.numbers) + "\n";
  for (const ByteChange& c : report.changes)
    text += "  offset " + std::to_string(c.offset) + ": " + std::to_string(c.old_value) + " -> " +
            std::to_string(c.new_value) + "\n";
  if (report.changes.empty()) text += "  no byte changes\n";
  return text;
}

std::string ReportJson(const OperationReport& report) {
  std::string text = Json_Head(report.file, report.kind) +
                     ",\"player_count\":" + std::to_string(report.player_count) +
                     ",\"numbers\":" + Json_Numbers(report.numbers) + ",\"changes\":[";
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
  return end.saved == Saved::All       ? "  written\n"
         : end.saved == Saved::Perhaps ? "  written, perhaps not on the disk yet\n"
         : end.dry_run                 ? "  not written (dry run)\n"
                                       : "  not written\n";
}

std::string ReportJson(const OperationEnd& end) {
  using Saved = FileResult::Saved;
  return end.saved == Saved::All       ? "\"written\":true}\n"
         : end.saved == Saved::Perhaps ? "\"written\":null}\n"
                                       : "\"written\":false}\n";
}
