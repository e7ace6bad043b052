// What the command line reports of a file: each report is one record, printed as text for a
// reader or as one line of JSON. A new field is a member of the record, filled where the record
// is made, and printed by both printers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/operation_rules.h"
#include "game/records.h"

// A number of a report by its name: "flag copy" in the text, "flag_copy" in JSON.
struct NamedNumber {
  std::string_view name;
  int64_t value;
};

// A player of the player table: code and flag, named as the stock game names them (nation and
// side), and for an e-mail game the player's turn state and prestige.
struct ShownPlayer {
  uint8_t code, flag;
  std::vector<NamedNumber> turn_state;
};

// show: what the file holds.
struct ShowReport {
  std::string file;  // as given
  GameFileKind kind;
  std::optional<std::string> title;  // a scenario's, from its .txt, when there is one
  int player_count;
  std::array<ShownPlayer, 4> players;
  FourNumbers numbers;
  std::optional<int> turn;  // e-mail games
  // A scenario whose players 3 and 4 are both empty: what the text says in place of the numbers,
  // which hold nothing to write down ("empty (prepared)", or "empty" with fewer than 2 players).
  std::optional<std::string_view> empty_players;
};
// Of the file just loaded into the game-file records.
ShowReport ShowOfRecords(const std::string& file, GameFileKind kind);

// A byte of the file's blocks that an operation changes.
struct ByteChange {
  int64_t offset;
  uint8_t old_value, new_value;
};
// Every byte of the file's blocks that differs between `before` and the records now.
std::vector<ByteChange> ChangesSince(const GameFileBlocks& before, GameFileKind kind);

// prepare, restore, make-eml: what is done, printed before the save, and its end, whether the
// file holds the change, printed after it. Together they are one report (one JSON object).
// What is changed is said twice: in the game's terms (the file as show gives it, before and
// after), then byte by byte.
struct OperationReport {
  std::string file;
  GameFileKind kind;
  int player_count;  // as loaded
  FourNumbers numbers;
  std::optional<int> start_player;  // make-eml
  ShowReport before, after;
  std::vector<ByteChange> changes;
};

// A file the command could not do: the line on standard error, and with --json the file's line
// on standard output.
struct FileFailure {
  std::string file;
  int status;
  std::string message;  // "file not found", "a 2 player scenario can not be restored, ..."
  std::string step;     // the file step that failed; empty when none did (a refusal)
};

struct OperationEnd {
  // A failure after the new file took the old one's place leaves it written (null in JSON when
  // not known to be on the disk).
  FileResult::Saved saved;
  bool dry_run;
  std::optional<std::string> backup;   // the copy of the old bytes, when one was made
  std::optional<FileFailure> failure;  // what stopped it after the report began
};

std::string ReportText(const ShowReport& report);
std::string ReportJson(const ShowReport& report);
std::string ReportText(const OperationReport& report);
std::string ReportJson(const OperationReport& report);
std::string ReportText(const OperationEnd& end);
std::string ReportJson(const OperationEnd& end);
// After "korvelin: FILE: " on standard error: "file not found (error 2, opening ...)".
std::string ReportText(const FileFailure& failure);
// {"file":…,"error":{"status":N,"message":…,"step":…}}, step null when none failed.
std::string ReportJson(const FileFailure& failure);

// A name as it may go to the terminal: UTF-8 as it is, a control character or a byte that is no
// UTF-8 as '?'.
std::string Printable(std::string_view text);
