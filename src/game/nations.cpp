/*
 * Looks up constant labels for two player bytes; callers must handle nullptr before printing.
 */
#include "game/nations.h"

namespace {

// Index = code; the game numbers its nations from 1.
constexpr const char* Nations[] = {
    nullptr,       "Austria",    "Belgium",     "Bulgaria",       "Czechoslovakia",
    "Denmark",     "Finland",    "France",      "Germany",        "Greece",
    "USA",         "Hungary",    "Turkey",      "Italy",          "Netherlands",
    "Norway",      "Poland",     "Portugal",    "Romania",        "Spain",
    "Russia",      "Sweden",     "Switzerland", "United Kingdom", "Yugoslavia",
    "Nationalist", "Republican",
};

}  // namespace

const char* NationName(uint8_t code) {
  // The unsigned code needs only an upper bound: 26 gives "Republican", 27 falls past the table
  // and gives nullptr, as slot 0 does.
  return code < sizeof Nations / sizeof Nations[0] ? Nations[code] : nullptr;
}

const char* SideName(uint8_t flag) {
  return flag == 0 ? "Axis" : flag == 1 ? "Allied" : nullptr;
}
