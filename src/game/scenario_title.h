// A scenario's title, as the game shows it: the scenario names a line of the text file of the
// same name beside it (ALEX.SCN, alex.txt), which holds the texts in Windows-1252.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The line number (from 0) of the title: the word at offset 4 of the loaded ScenarioHeader.
uint16_t TitleLineOfScenario();

// Line `line` (from 0) of a Windows-1252 text as UTF-8, without its line end; nothing when the
// text has no such line or it is blank. Lines end in CR LF or LF; a DOS end-of-file mark
// (Ctrl-Z) ends the text.
std::optional<std::string> TextLine(std::string_view text, uint16_t line);

// The title of the scenario at `scenario_path` (a host path): line `line` of the .txt of the
// same name in the same directory, its name found without regard to letter case. Nothing, and
// no error, when that file or line is not there or cannot be read.
std::optional<std::string> ScenarioTitle(std::string_view scenario_path, uint16_t line);
