// The forms of Restore (four fields) and Make EML multi (ten): the links of each make one ring.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/operations.h"
#include "forms/forms.h"
#include "operations_fixture.h"

namespace {

using Operation_Forms = Operation_Test;

// Each case starts in field 1, walks to the field it names and takes one more step, so the
// expected number covers both the plain links and the wrap. On the ten-field form Up from field 1
// must give 10, and Shift-Tab followed by Down must come back from 10 to 1.
TEST_F(Operation_Forms, TheLinksOfEachFormMakeOneRing) {
  using Keys = std::function<void(fake::Fake_Console&)>;
  struct Operation {
    const char* name;
    std::function<void()> load_and_run;
  };
  // The file has two players, because RestoreScenario opens its form for exactly two and refuses
  // other counts.
  const Operation restore{"Restore", [this] {
                            Load("X.SCN",  // a prepared scenario
                                 samples::File_Bytes(samples::Scenario{
                                     .players = {{3, 1}, {5, 0}, {0, 0}, {0, 1}}, .size = 700}),
                                 LoadScenario);
                            RestoreScenario();
                          }};
  const Operation make_eml{"Make EML multi", [this] {
                             Load("X.EML", First_Turn_Game(5), LoadEmailGame);
                             MakeEmlMulti();
                           }};
  struct Case {
    const Operation& operation;
    const char* name;
    Keys keys;
    // Counts from 1: eight Enters from field 1 give 9.
    int field;
  } cases[] = {
      {restore, "Down from field 4", [](auto& c) { c.Type("\t\t\t"), c.Press(keys::Down); }, 1},
      {restore, "Enter from field 4", [](auto& c) { c.Type("\r\r\r\r"); }, 1},
      {restore, "Up from field 1", [](auto& c) { c.Press(keys::Up); }, 4},
      {restore, "Shift-Tab from field 1", [](auto& c) { c.Press(keys::Shift_Tab); }, 4},
      {restore, "Up from field 3", [](auto& c) { c.Type("\t\t"), c.Press(keys::Up); }, 2},
      {make_eml, "Up from field 1", [](auto& c) { c.Press(keys::Up); }, 10},
      {make_eml, "Down from field 10",
       [](auto& c) { c.Press(keys::Shift_Tab), c.Press(keys::Down); }, 1},
      {make_eml, "Tab from field 4", [](auto& c) { c.Type("\t\t\t\t"); }, 5},
      {make_eml, "Enter from field 8", [](auto& c) { c.Type("\r\r\r\r\r\r\r\r"); }, 9},
      {make_eml, "Up from field 5", [](auto& c) { c.Type("\t\t\t\t"), c.Press(keys::Up); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation.name) + ": " + c.name);
    // The whole script is queued before the operation runs, since the form reads its keys from it.
    // The check sits between the case's keys and Esc, while the form is still up and Current_Field
    // still tells which field is active.
    c.keys(console);
    console.Then([&] { EXPECT_EQ(Input_Table().Current_Field, c.field); });
    console.Press(keys::Esc);
    c.operation.load_and_run();
  }
}

}  // namespace
