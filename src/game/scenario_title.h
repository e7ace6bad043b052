// A scenario's title, as the game shows it: the scenario names a line of the text file of the
// same name beside it (ALEX.SCN, alex.txt), which holds the texts in Windows-1252.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/records.h"

// The line number (from 0) of the title: the word at offset 4 of the ScenarioHeader (the loaded
// one unless other blocks are given).
uint16_t TitleLineOfScenario(const GameFileBlocks& blocks = GameFileRecords);

// Line `line` (from 0) of a Windows-1252 text as UTF-8, without its line end; nothing when the
// text has no such line or it is blank. Lines end in CR LF or LF; a DOS end-of-file mark
// (Ctrl-Z) ends the text.
std::optional<std::string> TextLine(std::string_view text, uint16_t line);

// The title of the scenario at `scenario_path` (a host path): line `line` of the .txt of the
// same name in the same directory, its name found without regard to letter case. Nothing, and
// no error, when that file or line is not there or cannot be read.
std::optional<std::string> ScenarioTitle(std::string_view scenario_path, uint16_t line);

// The name the scenario's text file has, but for letter case: the scenario's own name with
// ".txt" for its extension (ALEX.txt for ALEX.SCN); empty for a name with nothing before it.
std::string TextFileName(std::string_view scenario_name);
// Line `line` of the text file at `text_path` (a host path), as ScenarioTitle reads it.
std::optional<std::string> TitleInTextFile(std::string_view text_path, uint16_t line);
