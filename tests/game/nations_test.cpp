// The labels of a player's code and flag.
#include "game/nations.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up nation codes and side numbers and compares the returned text, with a null pointer
// expected for a number outside the table.
TEST(Nations, TheStockTableAndNothingOutsideIt) {
  const std::string names[] = {"Austria",     "Belgium",     "Bulgaria",       "Czechoslovakia",
                               "Denmark",     "Finland",     "France",         "Germany",
                               "Greece",      "USA",         "Hungary",        "Turkey",
                               "Italy",       "Netherlands", "Norway",         "Poland",
                               "Portugal",    "Romania",     "Spain",          "Russia",
                               "Sweden",      "Switzerland", "United Kingdom", "Yugoslavia",
                               "Nationalist", "Republican"};
  for (int code = 1; code <= 26; ++code) {
    // ASSERT leaves the test on null, because comparing a null char pointer with a std::string on
    // the next line is undefined behaviour.
    ASSERT_NE(NationName(static_cast<uint8_t>(code)), nullptr) << code;
    EXPECT_EQ(NationName(static_cast<uint8_t>(code)), names[code - 1]) << code;
  }
  // The values next to the table's two ends, then 31, the largest code the number form's code
  // fields accept, and the largest byte.
  for (int code : {0, 27, 31, 255}) EXPECT_EQ(NationName(static_cast<uint8_t>(code)), nullptr);
}

TEST(Nations, TwoSidesAndNoOther) {
  EXPECT_STREQ(SideName(0), "Axis");
  EXPECT_STREQ(SideName(1), "Allied");
  EXPECT_EQ(SideName(2), nullptr);
  EXPECT_EQ(SideName(255), nullptr);
}

}  // namespace
