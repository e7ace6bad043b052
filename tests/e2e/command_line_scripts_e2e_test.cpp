// The command line as a script meets it: one JSON line for every file named, errors included;
// show carrying on past what is not a game file; standard input refused; a scenario's title from
// the text beside it; a copy of the old bytes before a change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/run_korvelin.h"
#include "support/temp_dir.h"
#include "tools/samples.h"

namespace {

using Args = std::vector<std::string>;
using e2e::Ran;

const std::string Four = samples::File_Bytes(
    samples::Scenario{.players = {{8, 0}, {23, 1}, {13, 0}, {20, 1}}, .size = 600, .seed = 5});
const std::string Two = samples::File_Bytes(
    samples::Scenario{.players = {{8, 0}, {23, 1}, {0, 0}, {0, 1}}, .size = 600, .seed = 6});
const std::string One = samples::File_Bytes(
    samples::Scenario{.players = {{8, 0}, {0, 1}, {0, 0}, {0, 1}}, .size = 600, .seed = 7});
const std::string Game = samples::File_Bytes(samples::Email_Game{
    .players = {{8, 0}, {23, 1}, {0, 0}, {0, 1}},
    .turn_players = {{1, 1, 0, 300}, {1, 0, 1, 100}, {0, 0, 0, 100}, {0, 0, 0, 100}},
    .turn = 5,
    .size = 12000});

// Googletest creates a new fixture object for every test, so each test has its own directory and
// no files from the others.
class Scripts : public ::testing::Test {
 protected:
  Ran Run(const Args& args) { return e2e::Run_Korvelin(args, dir.Path()); }
  fake::Temp_Dir dir;
};

TEST_F(Scripts, ShowOfAScenarioWithAndWithoutItsText) {
  samples::Scenario alex{.players = {{8, 0}, {23, 1}, {0, 0}, {0, 0}}, .size = 600};
  // Lines of the text are counted from 0, so 2 picks the third line, "Drive on Alexandria".
  alex.title_line = 2;
  dir.Make_File("ALEX.SCN", samples::File_Bytes(alex));
  // The name differs from ALEX.SCN in case, as files copied from DOS often do; the text must be
  // found all the same.
  dir.Make_File("alex.Txt", "Line 0\r\nLine 1\r\nDrive on Alexandria\r\nThe desert\r\n");
  dir.Make_File("tobruk.scn", samples::File_Bytes(alex));  // no text beside it
  alex.title_line = 9;
  dir.Make_File("bardia.scn", samples::File_Bytes(alex));
  dir.Make_File("BARDIA.TXT", "Only\r\ntwo lines\r\n");

  const Ran text = Run({"show", "ALEX.SCN", "tobruk.scn", "bardia.scn"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
            "ALEX.SCN: scenario \"Drive on Alexandria\", 2 players");
  EXPECT_NE(text.out.find("\ntobruk.scn: scenario, 2 players\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\nbardia.scn: scenario, 2 players\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  player 2: 23 United Kingdom, Allied\n"), std::string::npos);

  const Ran json = Run({"show", "--json", "ALEX.SCN", "tobruk.scn"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(json.out.starts_with(
      "{\"file\":\"ALEX.SCN\",\"kind\":\"scenario\",\"title\":\"Drive on Alexandria\","
      "\"players\":[{\"code\":8,\"nation\":\"Germany\",\"flag\":0,\"side\":\"Axis\"},"))
      << json.out;
  // Cuts off the first file's line. In the second, "players" follows "kind" directly: a missing
  // title is left out, not given as null or as an empty string.
  const std::string second = json.out.substr(json.out.find('\n') + 1);
  EXPECT_TRUE(second.starts_with("{\"file\":\"tobruk.scn\",\"kind\":\"scenario\",\"players\":["))
      << second;
}

// Every file gets its one line, on standard output with --json and on standard error always.
TEST_F(Scripts, EveryFileNamedGetsOneJsonLineAndShowGoesOn) {
  dir.Make_File("four.scn", Four);
  dir.Make_File("game.eml", Game);
  dir.Make_File("four.txt", "Four\r\n");
  dir.Make_File("notes.txt", "not a game file");
  const Ran ran =
      Run({"show", "--json", "four.scn", "four.txt", "-", "missing.eml", "notes.txt", "game.eml"});
  // The status is the first failure's.
  EXPECT_EQ(ran.status, 64);
  // Cuts the output at its newlines. Each line must stand for one argument, in the order given.
  std::vector<std::string> lines;
  for (size_t at = 0; at < ran.out.size();) {
    const size_t end = ran.out.find('\n', at);
    lines.push_back(ran.out.substr(at, end - at));
    at = end + 1;
  }
  // Stops the test if the count is wrong, as the checks below index all six lines.
  ASSERT_EQ(lines.size(), 6u) << ran.out;
  EXPECT_TRUE(lines[0].starts_with("{\"file\":\"four.scn\",\"kind\":\"scenario\",\"players\""));
  EXPECT_EQ(lines[1],
            "{\"file\":\"four.txt\",\"error\":{\"status\":64,\"message\":\"not named as a scenario "
            "(.scn) or an e-mail game (.eml)\",\"step\":null}}");
  EXPECT_EQ(lines[2],
            "{\"file\":\"-\",\"error\":{\"status\":64,\"message\":\"standard input is not "
            "supported\",\"step\":null}}");
  EXPECT_EQ(lines[3],
            "{\"file\":\"missing.eml\",\"error\":{\"status\":2,\"message\":\"file not found\","
            "\"step\":\"opening the file to load the e-mail game\"}}");
  EXPECT_TRUE(lines[4].starts_with("{\"file\":\"notes.txt\",\"error\":{\"status\":64,"));
  EXPECT_TRUE(lines[5].starts_with("{\"file\":\"game.eml\",\"kind\":\"email\",\"players\""));
  // Standard error holds the four failures only, each on one line and in the order of the
  // arguments; the two good files leave no trace there.
  EXPECT_EQ(ran.err,
            "korvelin: four.txt: not named as a scenario (.scn) or an e-mail game (.eml)\n"
            "korvelin: -: standard input is not supported\n"
            "korvelin: missing.eml: file not found (error 2, opening the file to load the e-mail "
            "game)\n"
            "korvelin: notes.txt: not named as a scenario (.scn) or an e-mail game (.eml)\n");

  // A file error first: its number.
  EXPECT_EQ(Run({"show", "missing.scn", "notes.txt", "four.scn"}).status, 2);
  // Without --json the same carrying on, the reports on standard output.
  const Ran text = Run({"show", "notes.txt", "four.scn"});
  EXPECT_EQ(text.status, 64);
  EXPECT_TRUE(text.out.starts_with("four.scn: scenario, 4 players\n")) << text.out;
}

TEST_F(Scripts, AnOperationThatFailsGivesItsFileAnErrorLine) {
  dir.Make_File("four.scn", Four);
  dir.Make_File("two.scn", Two);
  dir.Make_File("one.scn", One);
  dir.Make_File("game.eml", Game);
  dir.Make_File("linked.scn", Four);
  ASSERT_EQ(link(dir.Host("linked.scn").c_str(), dir.Host("other name.scn").c_str()), 0);
  struct Case {
    Args args;
    int status;
    std::string json;  // the line on standard output
  };
  const std::vector<Case> cases = {
      {{"prepare", "missing.scn"},
       2,
       "{\"file\":\"missing.scn\",\"error\":{\"status\":2,\"message\":\"file not found\","
       "\"step\":\"opening the file to load the scenario\"}}"},
      {{"prepare", "two.scn"},
       65,
       "{\"file\":\"two.scn\",\"error\":{\"status\":65,\"message\":\"already prepared: players 3 "
       "and 4 are empty; restore takes the four numbers you wrote down\",\"step\":null}}"},
      {{"prepare", "one.scn"},
       65,
       "{\"file\":\"one.scn\",\"error\":{\"status\":65,\"message\":\"a 1 player scenario can not "
       "be used for multiplayer, this requires 3 or 4 players\",\"step\":null}}"},
      {{"restore", "two.scn", "32", "0", "0", "0"},
       65,
       "{\"file\":\"two.scn\",\"error\":{\"status\":65,\"message\":\"CODE3 must be in the range 0 "
       "to 31, not 32\",\"step\":null}}"},
      {{"make-eml", "four.scn", "7", "1", "12", "0"},
       64,
       "{\"file\":\"four.scn\",\"error\":{\"status\":64,\"message\":\"make-eml takes an "
       "e-mail game (.eml)\",\"step\":null}}"},
      {{"prepare", "-"},
       64,
       "{\"file\":\"-\",\"error\":{\"status\":64,\"message\":\"standard input is not "
       "supported\",\"step\":null}}"},
      // A name that is no UTF-8 (Latin-1 "caf\xe9"): readable in file, its bytes in file_bytes.
      {{"prepare", "caf\xe9.scn"},
       2,
       "{\"file\":\"caf\\ufffd.scn\",\"file_bytes\":\"636166e92e73636e\",\"error\":{"
       "\"status\":2,\"message\":\"file not found\",\"step\":\"opening the file to load the "
       "scenario\"}}"},
  };
  for (const Case& c : cases) {
    Args args = c.args;
    args.insert(args.begin() + 1, "--json");
    std::string shown;
    for (const std::string& a : args) shown += " " + a;
    SCOPED_TRACE(shown);
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, c.json + "\n");
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  }
  EXPECT_EQ(dir.Read_File("two.scn"), Two);

  // A save refused after the report began: the report's line ends with the error.
  const Ran linked = Run({"prepare", "--json", "linked.scn"});
  EXPECT_EQ(linked.status, 5) << linked.err;
  EXPECT_TRUE(linked.out.starts_with("{\"file\":\"linked.scn\",\"kind\":\"scenario\""))
      << linked.out;
  EXPECT_NE(linked.out.find("],\"written\":false,\"error\":{\"status\":5,\"message\":\"access "
                            "denied\",\"step\":\""),
            std::string::npos)
      << linked.out;
  EXPECT_TRUE(linked.out.ends_with("\"}}\n")) << linked.out;
  EXPECT_EQ(std::count(linked.out.begin(), linked.out.end(), '\n'), 1);
  EXPECT_EQ(dir.Read_File("linked.scn"), Four);
}

// An operation's "before" and "after" are, to the byte, what show --json gives for the file
// before and after it; the title among them.
TEST_F(Scripts, AnOperationsBeforeAndAfterAreWhatShowGives) {
  samples::Scenario four{.players = {{8, 0}, {23, 1}, {13, 0}, {20, 1}}, .size = 600};
  four.title_line = 1;
  dir.Make_File("Four.Scn", samples::File_Bytes(four));
  dir.Make_File("FOUR.txt", "Texts\r\nFour Fronts\r\n");
  dir.Make_File("game.eml", Game);
  // The order matters, as the second operation works on the file the first one left: prepare
  // clears players 3 and 4, and restore can then put 13, 0, 20, 1 back.
  const std::vector<Args> operations = {
      {"prepare", "--json", "Four.Scn"},
      {"restore", "--json", "Four.Scn", "13", "0", "20", "1"},
      {"make-eml", "--json", "--prestige", "300,200,100,50", "--start-player", "3", "--turn", "7",
       "game.eml", "13", "0", "20", "1"},
  };
  for (const Args& op : operations) {
    // The position of the file name in the lists above: three options with values push it to 8 for
    // make-eml, while for the others it follows --json at 2.
    const std::string& file = op[op[0] == "make-eml" ? 8 : 2];
    SCOPED_TRACE(op[0]);
    const Ran before = Run({"show", "--json", file});
    const Ran ran = Run(op);
    const Ran after = Run({"show", "--json", file});
    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_TRUE(before.out.ends_with("}\n") && after.out.ends_with("}\n"));
    // An operation that changed nothing would make equal "before" and "after" reports pass
    // unnoticed.
    EXPECT_NE(before.out, after.out);
    // Drops the final newline of each show line and joins the two objects as they stand inside the
    // operation's report.
    const std::string both = ",\"before\":" + before.out.substr(0, before.out.size() - 1) +
                             ",\"after\":" + after.out.substr(0, after.out.size() - 1) +
                             ",\"changes\":[";
    EXPECT_NE(ran.out.find(both), std::string::npos) << ran.out << "\n" << both;
  }
}

// --backup: the old bytes as FILE.bak before the change; an old one gives way; no copy, no change.
TEST_F(Scripts, ABackupKeepsTheOldBytesBeforeTheChange) {
  std::string prepared = Four;
  prepared[22 + 2 * 97] = prepared[22 + 3 * 97] = 0;
  struct Case {
    std::string name, bytes;
    Args args;  // after the command: FILE and its numbers
  };
  const std::vector<Case> cases = {
      {"Battle of Crete.scn", Four, {"prepare"}},
      {"b.scn", prepared, {"restore", "FILE", "13", "0", "20", "1"}},
      {"c.eml", Game, {"make-eml", "FILE", "13", "0", "20", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Make_File(c.name, c.bytes);
    dir.Make_File(c.name + ".bak", "an older copy");
    Args args = c.args;
    if (args.size() == 1) args.push_back("FILE");
    for (std::string& a : args)
      if (a == "FILE") a = c.name;
    args.insert(args.begin() + 1, "--backup");
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(dir.Read_File(c.name + ".bak"), c.bytes);
    EXPECT_NE(dir.Read_File(c.name), c.bytes);
    EXPECT_NE(ran.out.find("  old bytes kept in " + c.name + ".bak\n  written\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(access(dir.Host(c.name + "~").c_str(), F_OK), 0) << "no copy by another name";

    // JSON names it; a dry run makes no copy.
    dir.Make_File(c.name, c.bytes);
    unlink(dir.Host(c.name + ".bak").c_str());
    Args dry = args;
    dry.insert(dry.begin() + 1, {"--json", "--dry-run"});
    const Ran dry_run = Run(dry);
    EXPECT_EQ(dry_run.status, 0) << dry_run.err;
    EXPECT_TRUE(dry_run.out.ends_with("],\"written\":false}\n")) << dry_run.out;
    EXPECT_FALSE(access(dir.Host(c.name + ".bak").c_str(), F_OK) == 0) << "no copy in a dry run";
    args.insert(args.begin() + 1, "--json");
    const Ran json = Run(args);
    EXPECT_TRUE(json.out.ends_with("],\"backup\":\"" + c.name + ".bak\",\"written\":true}\n"))
        << json.out;
  }

  // The copy cannot be made (a directory has its name): nothing is written, the copy's error.
  dir.Make_File("d.scn", Four);
  dir.Make_Dir("d.scn.bak");
  dir.Make_File("d.scn.bak/kept");
  const Ran failed = Run({"prepare", "--backup", "--json", "d.scn"});
  EXPECT_EQ(failed.status, 5);
  EXPECT_EQ(dir.Read_File("d.scn"), Four);
  EXPECT_TRUE(failed.out.ends_with(
      "],\"written\":false,\"error\":{\"status\":5,\"message\":\"access denied\","
      "\"step\":\"putting the copy in place as d.scn.bak\"}}\n"))
      << failed.out;
  EXPECT_EQ(failed.err,
            "korvelin: d.scn: access denied (error 5, putting the copy in place as d.scn.bak)\n");

  const Ran show = Run({"show", "--backup", "d.scn"});
  EXPECT_EQ(show.status, 64);
  EXPECT_NE(show.err.find("'--backup' is not an option of show"), std::string::npos) << show.err;
}

}  // namespace

namespace {

// Each step done a second time on its result: prepare and make-eml say why not and change
// nothing; what can be done again safely is.
TEST_F(Scripts, AStepDoneTwiceIsRefusedWithWhatToDoInstead) {
  dir.Make_File("four.scn", Four);
  ASSERT_EQ(Run({"prepare", "four.scn"}).status, 0);
  const std::string prepared = dir.Read_File("four.scn");
  const Ran again = Run({"prepare", "--dry-run", "four.scn"});
  EXPECT_EQ(again.status, 65);
  EXPECT_EQ(again.err,
            "korvelin: four.scn: already prepared: players 3 and 4 are empty; restore takes the "
            "four numbers you wrote down\n");
  EXPECT_EQ(dir.Read_File("four.scn"), prepared);

  // make-eml on the game it has made multi: start player 1 would set turn 4 back to 3.
  dir.Make_File("game.eml", Game);
  const Args make = {"make-eml", "game.eml", "13", "0", "20", "1"};
  ASSERT_EQ(Run(make).status, 0);
  const std::string made = dir.Read_File("game.eml");
  const std::string refusal =
      "already has 4 players (made multi before): start player 1 would set the turn back "
      "again, from 4 to 3; give --again to do so, or the turn with --turn";
  Ran twice = Run(make);
  EXPECT_EQ(twice.status, 65);
  EXPECT_EQ(twice.out, "");
  EXPECT_EQ(twice.err, "korvelin: game.eml: " + refusal + "\n");
  twice = Run({"make-eml", "--json", "game.eml", "13", "0", "20", "1"});
  EXPECT_EQ(twice.status, 65);
  EXPECT_EQ(twice.out, "{\"file\":\"game.eml\",\"error\":{\"status\":65,\"message\":\"" + refusal +
                           "\",\"step\":null}}\n");
  EXPECT_EQ(dir.Read_File("game.eml"), made);

  // What leaves the turn where it is, or sets it, may be done again; --again sets it back.
  struct Case {
    Args options;
    int turn;
  };
  const std::vector<Case> cases = {
      {{"--start-player", "3"}, 4},
      {{"--turn", "5"}, 4},
      {{"--again"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    Args args = {"make-eml", "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"game.eml", "13", "0", "20", "1"});
    dir.Make_File("game.eml", made);
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("\"after\":{"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find(",\"turn\":" + std::to_string(c.turn) + "},\"changes\""),
              std::string::npos)
        << ran.out;
  }
}

// show names a prepared scenario's state in place of numbers that hold nothing to write down;
// JSON keeps its keys.
TEST_F(Scripts, ShowOfAPreparedScenarioSaysSoInPlaceOfTheNumbers) {
  dir.Make_File("four.scn", Four);
  dir.Make_File("two.scn", Two);
  dir.Make_File("one.scn", One);
  const Ran text = Run({"show", "four.scn", "two.scn", "one.scn"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "four.scn: scenario, 4 players\n"
            "  player 1: 8 Germany, Axis\n"
            "  player 2: 23 United Kingdom, Allied\n"
            "  player 3: 13 Italy, Axis\n"
            "  player 4: 20 Russia, Allied\n"
            "  numbers: 13 0 20 1\n"
            "two.scn: scenario, 2 players\n"
            "  player 1: 8 Germany, Axis\n"
            "  player 2: 23 United Kingdom, Allied\n"
            "  player 3: 0, Axis\n"
            "  player 4: 0, Allied\n"
            "  players 3 and 4: empty (prepared)\n"
            "one.scn: scenario, 1 players\n"
            "  player 1: 8 Germany, Axis\n"
            "  player 2: 0, Allied\n"
            "  player 3: 0, Axis\n"
            "  player 4: 0, Allied\n"
            "  players 3 and 4: empty\n");
  const Ran json = Run({"show", "--json", "two.scn"});
  EXPECT_NE(json.out.find(",\"player_count\":2,\"numbers\":[0,0,0,1]}\n"), std::string::npos)
      << json.out;
}

}  // namespace
