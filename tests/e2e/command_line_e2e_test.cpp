// The real binary as a command on real files in a temporary directory: what it prints, its exit
// status, and the bytes it writes, compared with what F1, F2 and F3 write for the same values.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/operations.h"
#include "app/operations_fixture.h"
#include "e2e/run_korvelin.h"
#include "forms/forms.h"

namespace {

using e2e::Ran;
using e2e::Run_Korvelin;

using Args = std::vector<std::string>;

// Gives the modification time in whole nanoseconds, so a rewrite within the same second still
// shows as a difference. The seconds are widened to 64 bits before the multiplication, since their
// product with 1,000,000,000 does not fit in 32 bits.
int64_t Mtime_Ns(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// A modification time long past, so that any write would show.
void Make_Old(const std::string& path) {
  // utimensat takes the access time first and the modification time second. Both are set to the
  // same fixed second with no nanoseconds.
  const timespec times[2] = {{978'307'200, 0}, {978'307'200, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The scenario of the fixture: players 3, 5, 7, 12 with flags 0, 1, 1, 0.
std::string Four_Player_Scenario() {
  // The filler is not zero, so a byte wrongly cleared or read outside the player table differs
  // from what the tests expect. 500 bytes is more than the table needs: four records of 97 bytes
  // from offset 22 end at 22 + 4 * 97 = 410.
  std::string file(500, '\x5a');
  const int codes[4] = {3, 5, 7, 12}, flags[4] = {0, 1, 1, 0};
  // The code is the first byte of a player's record and the flag is 16 bytes after it. Player 3 (p
  // = 2) has its code 7 at 22 + 194 = 216 and its flag 1 at 232; player 4 has them at 313 and 329.
  // The offsets in the expected reports below are these.
  for (int p = 0; p < 4; ++p) {
    file[22 + 97 * p] = static_cast<char>(codes[p]);
    file[22 + 97 * p + 16] = static_cast<char>(flags[p]);
  }
  return file;
}

// Runs an operation twice on equal bytes: once through the screen functions in this process, with
// keys queued on the fixture's console, and once through the real binary as a child process. The
// two resulting files are then compared byte for byte. The directory, the console, Load and the
// original bytes come from Operation_Test.
class Command_Line : public Operation_Test {
 protected:
  // The command gets the test's directory along with its arguments, so the tests can name files
  // without a path and the reports repeat the name just as it was given.
  Ran Run(const Args& args) { return Run_Korvelin(args, dir.Path()); }

  // A copy of the test's original file under a Linux name no DOS view would show as it is.
  std::string Copy_For_Command(const std::string& name) {
    // Uses the bytes from before the screen operation, not what X.SCN holds by now, so both ways
    // start from the same file.
    dir.Make_File(name, original);
    return name;
  }
};

TEST_F(Command_Line, PrepareWritesWhatF1Writes) {
  Load("X.SCN",
       samples::File_Bytes(
           samples::Scenario{.players = {{3, 0}, {5, 1}, {7, 1}, {12, 0}}, .size = 700}),
       LoadScenario);
  console.Press(keys::Esc);
  PrepareScenario();
  const std::string by_screen = dir.Read_File("X.SCN");

  const std::string name = Copy_For_Command("My Camp.Scenario.scn");
  const Ran ran = Run({"prepare", "--json", name});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out,
            "{\"file\":\"My Camp.Scenario.scn\",\"kind\":\"scenario\",\"player_count\":4,"
            "\"numbers\":[7,1,12,0],"
            "\"before\":{\"file\":\"My Camp.Scenario.scn\",\"kind\":\"scenario\",\"players\":["
            "{\"code\":3,\"nation\":\"Bulgaria\",\"flag\":0,\"side\":\"Axis\"},"
            "{\"code\":5,\"nation\":\"Denmark\",\"flag\":1,\"side\":\"Allied\"},"
            "{\"code\":7,\"nation\":\"France\",\"flag\":1,\"side\":\"Allied\"},"
            "{\"code\":12,\"nation\":\"Turkey\",\"flag\":0,\"side\":\"Axis\"}],"
            "\"player_count\":4,\"numbers\":[7,1,12,0]},"
            "\"after\":{\"file\":\"My Camp.Scenario.scn\",\"kind\":\"scenario\",\"players\":["
            "{\"code\":3,\"nation\":\"Bulgaria\",\"flag\":0,\"side\":\"Axis\"},"
            "{\"code\":5,\"nation\":\"Denmark\",\"flag\":1,\"side\":\"Allied\"},"
            "{\"code\":0,\"nation\":null,\"flag\":1,\"side\":\"Allied\"},"
            "{\"code\":0,\"nation\":null,\"flag\":0,\"side\":\"Axis\"}],"
            "\"player_count\":2,\"numbers\":[0,1,0,0]},"
            "\"changes\":[{\"offset\":216,\"old\":7,\"new\":0},"
            "{\"offset\":313,\"old\":12,\"new\":0}],\"written\":true}\n");
  EXPECT_EQ(dir.Read_File(name), by_screen);
  EXPECT_NE(by_screen, original);

  // Prepared now: refused, as F1 refuses it, with what to do next; the file stays as it is.
  const Ran again = Run({"prepare", name});
  EXPECT_EQ(again.status, 65);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err,
            "korvelin: My Camp.Scenario.scn: already prepared: players 3 and 4 are empty; "
            "restore takes the four numbers you wrote down\n");
  EXPECT_EQ(dir.Read_File(name), by_screen);
}

// Puts players 3 and 4 back through F2's form and through the command. The flags in the file start
// as 0 and 1 and the wanted ones are 1 and 0, so both flag bytes have to change as well as both
// codes.
TEST_F(Command_Line, RestoreWritesWhatF2Writes) {
  Load("X.SCN",
       samples::File_Bytes(
           samples::Scenario{.players = {{3, 1}, {5, 0}, {0, 0}, {0, 1}}, .size = 700}),
       LoadScenario);
  // Each tab moves on to the next field, so this fills the first three and leaves the cursor in
  // the fourth.
  console.Type("7\t1\t12\t");
  console.Press(keys::Backspace);  // field 4 held the flag 1
  console.Type("0");
  console.Press(keys::F10);
  console.Press(keys::Esc);  // the confirmation
  RestoreScenario();
  // Keys left in the script would mean that the form closed early or took a different path, and
  // the file compared below would not come from the values meant here.
  ASSERT_TRUE(console.Script_Empty());
  const std::string by_screen = dir.Read_File("X.SCN");

  const std::string name = Copy_For_Command("prepared.scn");
  const Ran ran = Run({"restore", name, "7", "1", "12", "0"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  // All four bytes differ from the file, so four offsets are listed: code and flag of player 3 at
  // 216 and 232, code and flag of player 4 at 313 and 329.
  EXPECT_EQ(ran.out,
            "prepared.scn: scenario, 2 players\n"
            "  numbers: 7 1 12 0\n"
            "  player 3: 0, Axis -> 7 France, Allied\n"
            "  player 4: 0, Allied -> 12 Turkey, Axis\n"
            "  offset 216: 0 -> 7\n"
            "  offset 232: 0 -> 1\n"
            "  offset 313: 0 -> 12\n"
            "  offset 329: 1 -> 0\n"
            "  written\n");
  EXPECT_EQ(dir.Read_File(name), by_screen);
}

// The values of one make-eml run: what the command gets, and the same typed into F3's form.
struct Eml_Values {
  // In the order of the command line: CODE3, FLAG3, CODE4, FLAG4.
  std::array<int, 4> numbers;
  // An empty optional, here and in the next two fields, means that the form's field is left as
  // loaded and that the option is left out of the command. This way the defaults of the two are
  // compared too.
  std::optional<std::array<int, 4>> prestige;
  std::optional<int> start_player, turn;
  // The turn in the file before the operation. It stands last with a default so that a row can
  // leave it out; only the rows that test an unusual loaded turn give 0 or 300.
  uint16_t loaded_turn = 5;
};

// For each row the form is filled in and saved first, then the command is run on a copy of the
// same starting bytes, and the two files must be equal.
TEST_F(Command_Line, MakeEmlWritesWhatF3WritesForTheSameValues) {
  const std::vector<Eml_Values> runs = {
      {{7, 1, 12, 0}, {}, {}, {}},                         // start player 1: turn 5 -> 4
      {{7, 1, 0, 1}, std::array{1, 0, 65000, 40}, 3, 9},   // player 4 without code
      {{31, 0, 31, 1}, {}, 2, {}},                         // the turn as loaded
      {{7, 1, 12, 0}, {}, 1, {}, 0},                       // a loaded turn 0 stays 0
      {{0, 0, 0, 0}, std::array{0, 0, 0, 0}, 4, 99, 300},  // out of range, replaced
  };
  int n = 0;
  for (const Eml_Values& v : runs) {
    SCOPED_TRACE("run " + std::to_string(n));
    const std::string dos_name = "G" + std::to_string(n) + ".EML";
    // The screen side of every row runs in this one process, so the records are initialised before
    // each load. The command side needs nothing like it, as each run is a new process.
    InitGameFileRecords();
    Load(dos_name, First_Turn_Game(v.loaded_turn), LoadEmailGame);
    // Types a value into the current field, or presses nothing when there is no value, so the
    // field keeps what the form shows.
    auto field = [&](std::optional<int> value) {
      if (value) {
        console.Press(keys::Alt_D);
        console.Type(std::to_string(*value));
      }
    };
    // The queued keys follow the form's field order: four numbers, four prestige values, start
    // player, turn. Tab is pressed after each of the first nine fields whether or not anything was
    // typed. Leaving one out would put every later value in the wrong field.
    for (int i = 0; i < 4; ++i) {
      field(v.numbers[i]);
      console.Press(keys::Tab);
    }
    for (int p = 0; p < 4; ++p) {
      field(v.prestige ? std::optional<int>((*v.prestige)[p]) : std::nullopt);
      console.Press(keys::Tab);
    }
    field(v.start_player);
    console.Press(keys::Tab);
    field(v.turn);
    console.Press(keys::F10);
    console.Press(keys::Esc);  // the confirmation
    MakeEmlMulti();
    ASSERT_TRUE(console.Script_Empty());
    const std::string by_screen = dir.Read_File(dos_name);
    // Stops the row here if F3 saved nothing, since an unchanged file would make the comparison
    // with the command worthless.
    ASSERT_NE(by_screen, original);

    const std::string name = Copy_For_Command("game " + std::to_string(n) + ".eml");
    Args args = {"make-eml"};
    if (v.prestige) {
      const auto& p = *v.prestige;
      // This option is joined to its value with "=", as in --prestige=1,0,65000,40, while the two
      // below pass the value as an argument of its own. Both spellings are exercised.
      args.push_back("--prestige=" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                     std::to_string(p[2]) + "," + std::to_string(p[3]));
    }
    if (v.start_player)
      args.insert(args.end(), {"--start-player", std::to_string(*v.start_player)});
    if (v.turn) args.insert(args.end(), {"--turn", std::to_string(*v.turn)});
    // The file name has to come before the four numbers, after the options.
    args.push_back(name);
    for (int x : v.numbers) args.push_back(std::to_string(x));
    const Ran ran = Run(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(dir.Read_File(name), by_screen);
    ++n;
  }
}

// Runs each writing command first with --dry-run and then for real on the same file. The dry run
// must leave bytes and modification time alone and print the report of the real run, apart from
// its last value.
TEST_F(Command_Line, ADryRunListsTheSameChangesAndLeavesTheFileAsItWas) {
  struct Case {
    std::string name, bytes;
    Args args;  // the file is inserted after the options
  };
  std::string prepared = Four_Player_Scenario();
  // Clears the codes of players 3 and 4 only, as prepare does; their flags 1 and 0 stay.
  prepared[216] = prepared[313] = 0;
  const std::vector<Case> cases = {
      {"a.scn", Four_Player_Scenario(), {"prepare"}},
      {"b.scn", prepared, {"restore", "FILE", "7", "1", "12", "0"}},
      {"c.eml",
       First_Turn_Game(5),
       {"make-eml", "--turn=7", "--start-player", "2", "FILE", "7", "1", "12", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Make_File(c.name, c.bytes);
    const std::string path = dir.Host(c.name);
    // Has to come after the file is made, which would set a new time. With an old time even a
    // write of identical bytes is noticed.
    Make_Old(path);
    const int64_t before = Mtime_Ns(path);
    Args args = c.args;
    // The prepare case lists only its command, so the placeholder is added at the end. The other
    // cases place it themselves, because numbers follow it.
    if (args.size() == 1) args.push_back("FILE");
    for (std::string& a : args)
      if (a == "FILE") a = path;  // an absolute path this time
    Args dry = args, json = args;
    // Inserting at position 1 keeps the command's name first. The dry run ends up as command,
    // --json, --dry-run and then the rest.
    dry.insert(dry.begin() + 1, "--dry-run");
    json.insert(json.begin() + 1, "--json");
    dry.insert(dry.begin() + 1, "--json");

    // The dry run must go first: the real run changes the file, and prepare or restore would then
    // refuse it.
    const Ran dry_run = Run(dry);
    EXPECT_EQ(dry_run.status, 0) << dry_run.err;
    EXPECT_EQ(dir.Read_File(c.name), c.bytes);
    EXPECT_EQ(Mtime_Ns(path), before);

    const Ran real = Run(json);
    EXPECT_EQ(real.status, 0) << real.err;
    EXPECT_NE(dir.Read_File(c.name), c.bytes);
    // The same report but for "written".
    std::string expected = real.out;
    // Searches from the end, because the value closes the report. The 15 characters replaced below
    // are "written" with its quotes (9), the colon, true and the closing brace.
    const size_t at = expected.rfind("\"written\":true}");
    ASSERT_NE(at, std::string::npos) << real.out;
    expected.replace(at, 15, "\"written\":false}");
    EXPECT_EQ(dry_run.out, expected);
  }
}

TEST_F(Command_Line, ShowManyFilesAsTextAndAsJson) {
  dir.Make_File("four.scn", Four_Player_Scenario());
  std::string eml(11684, '\0');
  const int codes[4] = {3, 5, 7, 12};
  // Builds the e-mail game byte by byte. For player 3 (p = 2) the code is at 508, the flag at 524,
  // present at 280, done at 281 and the flag copy at 284. Its prestige is 20 at 11676 and 1 at
  // 11677, low byte first: 20 + 256 = 276. Present and done follow different patterns, so mixing
  // them up would show in the report.
  for (int p = 0; p < 4; ++p) {
    eml[314 + 97 * p] = static_cast<char>(codes[p]);
    eml[314 + 97 * p + 16] = static_cast<char>(p % 2);
    eml[268 + 6 * p] = static_cast<char>(p >= 2);    // present
    eml[269 + 6 * p] = static_cast<char>(p == 0);    // done
    eml[272 + 6 * p] = static_cast<char>(p % 2);     // flag copy
    eml[11668 + 4 * p] = static_cast<char>(10 * p);  // prestige, low byte
    eml[11669 + 4 * p] = 1;                          // high byte: + 256
  }
  // The low byte of the turn; the rest of the file is zero, so the turn reads as 12.
  eml[11648] = 12;
  dir.Make_File("Game.EML", eml);
  // The mixed case of the extension must not matter for recognising a scenario.
  dir.Make_File("copy.ScN", Four_Player_Scenario());
  chmod(dir.Host("copy.ScN").c_str(), 0444);  // shown all the same
  Make_Old(dir.Host("four.scn"));
  const int64_t before = Mtime_Ns(dir.Host("four.scn"));

  Ran text = Run({"show", "four.scn", "Game.EML"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "four.scn: scenario, 4 players\n"
            "  player 1: 3 Bulgaria, Axis\n"
            "  player 2: 5 Denmark, Allied\n"
            "  player 3: 7 France, Allied\n"
            "  player 4: 12 Turkey, Axis\n"
            "  numbers: 7 1 12 0\n"
            "Game.EML: e-mail game, 4 players, turn 12\n"
            "  player 1: 3 Bulgaria, Axis, present 0, done 1, flag copy 0, prestige 256\n"
            "  player 2: 5 Denmark, Allied, present 0, done 0, flag copy 1, prestige 266\n"
            "  player 3: 7 France, Axis, present 1, done 0, flag copy 0, prestige 276\n"
            "  player 4: 12 Turkey, Allied, present 1, done 0, flag copy 1, prestige 286\n"
            "  numbers: 7 0 12 1\n");
  EXPECT_EQ(Mtime_Ns(dir.Host("four.scn")), before);

  Ran json = Run({"show", "--json", "four.scn", "Game.EML", "copy.ScN"});
  EXPECT_EQ(json.status, 0) << json.err;
  // Each file gives one line holding one object, in the order named. An e-mail game has the extra
  // values for each player and ends with the turn; a scenario has neither.
  EXPECT_EQ(json.out,
            "{\"file\":\"four.scn\",\"kind\":\"scenario\",\"players\":[{\"code\":3,\"nation\":"
            "\"Bulgaria\",\"flag\":0,\"side\":\"Axis\"},"
            "{\"code\":5,\"nation\":\"Denmark\",\"flag\":1,\"side\":\"Allied\"},{\"code\":7,"
            "\"nation\":\"France\",\"flag\":1,\"side\":\"Allied\"},{\"code\":12,\"nation\":"
            "\"Turkey\",\"flag\":0,\"side\":\"Axis\"}],"
            "\"player_count\":4,\"numbers\":[7,1,12,0]}\n"
            "{\"file\":\"Game.EML\",\"kind\":\"email\",\"players\":["
            "{\"code\":3,\"nation\":\"Bulgaria\",\"flag\":0,\"side\":\"Axis\",\"present\":0,"
            "\"done\":1,\"flag_copy\":0,\"prestige\":256},"
            "{\"code\":5,\"nation\":\"Denmark\",\"flag\":1,\"side\":\"Allied\",\"present\":0,"
            "\"done\":0,\"flag_copy\":1,\"prestige\":266},"
            "{\"code\":7,\"nation\":\"France\",\"flag\":0,\"side\":\"Axis\",\"present\":1,\"done\":"
            "0,\"flag_copy\":0,\"prestige\":276},"
            "{\"code\":12,\"nation\":\"Turkey\",\"flag\":1,\"side\":\"Allied\",\"present\":1,"
            "\"done\":0,\"flag_copy\":1,\"prestige\":286}],"
            "\"player_count\":4,\"numbers\":[7,0,12,1],\"turn\":12}\n"
            "{\"file\":\"copy.ScN\",\"kind\":\"scenario\",\"players\":[{\"code\":3,\"nation\":"
            "\"Bulgaria\",\"flag\":0,\"side\":\"Axis\"},"
            "{\"code\":5,\"nation\":\"Denmark\",\"flag\":1,\"side\":\"Allied\"},{\"code\":7,"
            "\"nation\":\"France\",\"flag\":1,\"side\":\"Allied\"},{\"code\":12,\"nation\":"
            "\"Turkey\",\"flag\":0,\"side\":\"Axis\"}],"
            "\"player_count\":4,\"numbers\":[7,1,12,0]}\n");
}

TEST_F(Command_Line, BadInputGetsItsStatusAndOneLineAndTheFileStaysAsItWas) {
  const std::string four = Four_Player_Scenario();
  std::string prepared = four;
  prepared[216] = prepared[313] = 0;
  dir.Make_File("four.scn", four);
  dir.Make_File("prepared.scn", prepared);
  dir.Make_File("game.eml", First_Turn_Game(5));
  dir.Make_File("short.scn", four.substr(0, 409));
  dir.Make_File("short.eml", First_Turn_Game(5).substr(0, 11683));
  dir.Make_File("ro.scn", four);
  chmod(dir.Host("ro.scn").c_str(), 0444);
  dir.Make_Dir("dir.scn");
  mkfifo(dir.Host("fifo.scn").c_str(), 0644);
  dir.Make_File("notes.txt", four);
  const std::vector<std::string> watched = {"four.scn", "prepared.scn", "game.eml", "ro.scn",
                                            "notes.txt"};
  std::vector<std::string> kept;
  for (const std::string& name : watched) kept.push_back(dir.Read_File(name));

  struct Case {
    Args args;
    int status;
    std::string first_line;  // of standard error
    bool hint = true;        // "Try 'korvelin --help'." follows a usage error
  };
  const std::vector<Case> cases = {
      {{"show", "short.scn"},
       100,
       "korvelin: short.scn: file too short (error 100, reading "
       "the player table of the file)"},
      {{"make-eml", "short.eml", "7", "1", "12", "0"}, 100, "korvelin: short.eml: file too short"},
      {{"show", "short.eml"},
       100,
       "korvelin: short.eml: file too short (error 100, reading "
       "the turn and prestige block of the file)"},
      {{"prepare", "missing.scn"},
       2,
       "korvelin: missing.scn: file not found (error 2, opening "
       "the file to load the scenario)"},
      {{"show", "none/x.scn"}, 3, "korvelin: none/x.scn: path not found (error 3"},
      {{"prepare", "four.scn/x.scn"}, 3, "korvelin: four.scn/x.scn: path not found"},
      {{"prepare", "ro.scn"},
       5,
       "korvelin: ro.scn: access denied (error 5, opening the file "
       "to load the scenario)"},
      {{"prepare", "--dry-run", "ro.scn"}, 5, "korvelin: ro.scn: access denied"},
      {{"show", "dir.scn"}, 5, "korvelin: dir.scn: access denied"},
      {{"restore", "dir.scn", "0", "0", "0", "0"}, 5, "korvelin: dir.scn: access denied"},
      {{"show", "fifo.scn"}, 5, "korvelin: fifo.scn: access denied"},
      {{"prepare", "fifo.scn"}, 5, "korvelin: fifo.scn: access denied"},
      {{"restore", "prepared.scn", "7", "1"}, 64, "korvelin: restore: too few arguments"},
      {{"prepare", "four.scn", "game.eml"}, 64, "korvelin: prepare: too many arguments"},
      {{"restore", "prepared.scn", "-1", "1", "12", "0"},
       65,
       "korvelin: prepared.scn: CODE3 must be in the range 0 to 31, not -1"},
      {{"restore", "prepared.scn", "7", "1", "4294967308", "0"},
       65,
       "korvelin: prepared.scn: CODE4 must be in the range 0 to 31, not a number that large"},
      {{"restore", "four.scn", "7", "1", "12", "0"},
       65,
       "korvelin: four.scn: a 4 player scenario can not be restored, as it is already a "
       "multiplayer scenario"},
      {{"make-eml", "--turn", "0", "game.eml", "7", "1", "12", "0"},
       65,
       "korvelin: game.eml: the turn must be in the range 1 to 99, not 0"},
      {{"make-eml", "--prestige", "1,2,3", "game.eml", "7", "1", "12", "0"},
       64,
       "korvelin: --prestige: '1,2,3' is not four decimal numbers P1,P2,P3,P4"},
      {{"make-eml", "game.eml", "7", "1", "12", "O"},
       64,
       "korvelin: FLAG4: 'O' is not a decimal number"},
      // A file the command does not take: its one line, without the usage hint. A writing
      // command refuses a file of another kind before it opens it.
      {{"show", "four.txt"}, 64, "korvelin: four.txt: not named as a scenario", false},
      {{"prepare", "game.eml"}, 64, "korvelin: game.eml: prepare takes a scenario (.scn)", false},
      {{"prepare", "notes.txt"}, 64, "korvelin: notes.txt: prepare takes a scenario (.scn)", false},
      {{"restore", "game.eml", "7", "1", "12", "0"},
       64,
       "korvelin: game.eml: restore takes",
       false},
      {{"make-eml", "four.scn", "7", "1", "12", "0"},
       64,
       "korvelin: four.scn: make-eml takes an e-mail game (.eml)",
       false},
      {{"fix", "four.scn"}, 64, "korvelin: unknown command 'fix'"},
      // Files (or a folder) named without a command, from a script rather than a terminal.
      {{"four.scn"}, 64, "korvelin: unknown command 'four.scn'"},
      {{"game.eml", "four.scn"}, 64, "korvelin: unknown command 'game.eml'"},
      {{"dir.scn"}, 64, "korvelin: unknown command 'dir.scn'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    const Ran ran = Run(c.args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, "");
    const std::string expected_err =
        c.status == 64 && c.hint ? "\nTry 'korvelin --help'.\n" : std::string("\n");
    EXPECT_EQ(ran.err.rfind(c.first_line, 0), 0u) << ran.err;
    EXPECT_EQ(ran.err.substr(ran.err.find('\n')), expected_err) << "one line, and the hint";
    for (size_t i = 0; i < watched.size(); ++i)
      EXPECT_EQ(dir.Read_File(watched[i]), kept[i]) << watched[i];
  }
}

TEST_F(Command_Line, AReportThatCannotBeWrittenMeansNothingWritten) {
  // The four numbers are the only way back to players 3 and 4: they reach standard output
  // before the file changes, or the file does not change.
  std::string prepared = Four_Player_Scenario();
  prepared[216] = prepared[313] = 0;
  const struct {
    const char* file;
    std::string bytes;
    Args args;
  } operations[] = {
      {"four.scn", Four_Player_Scenario(), {"prepare", "four.scn"}},
      {"four.scn", Four_Player_Scenario(), {"prepare", "--json", "four.scn"}},
      {"prepared.scn", prepared, {"restore", "prepared.scn", "7", "1", "12", "0"}},
      {"game.eml", First_Turn_Game(5), {"make-eml", "game.eml", "7", "1", "12", "0"}},
  };
  // Writing to /dev/full fails with "no space left on device". Writing to a pipe without a reader
  // fails with EPIPE and also raises SIGPIPE, which by default kills the process.
  const char* outputs[] = {"/dev/full", "a pipe nobody reads"};
  for (const auto& op : operations) {
    for (const char* output : outputs) {
      SCOPED_TRACE(op.args[0] + " " + op.args[1] + " > " + output);
      dir.Make_File(op.file, op.bytes);
      Make_Old(dir.Host(op.file));
      const int64_t mtime = Mtime_Ns(dir.Host(op.file));
      int out = -1, pipe_ends[2] = {-1, -1};
      // The device is given by its path; the other entry is only a description for the trace and
      // selects the pipe.
      if (output[0] == '/') {
        out = open(output, O_WRONLY);
      } else {
        ASSERT_EQ(pipe(pipe_ends), 0);
        // The reading end is closed before the command starts, so its output has no reader from
        // the first byte on.
        close(pipe_ends[0]);
        out = pipe_ends[1];
      }
      const Ran ran = Run_Korvelin(op.args, dir.Path(), out);
      close(out);
      // A process killed by the signal would have no exit status of its own. Status 74 shows that
      // the command saw the failed write and ended by itself.
      EXPECT_EQ(ran.status, 74) << "not killed by SIGPIPE: " << ran.err;
      EXPECT_EQ(ran.err, "korvelin: standard output: write error\n");
      EXPECT_EQ(dir.Read_File(op.file), op.bytes);
      // The file's old time must survive too, which rules out a change that was written and then
      // taken back.
      EXPECT_EQ(Mtime_Ns(dir.Host(op.file)), mtime);
    }
  }
}

TEST_F(Command_Line, HelpAndVersionNeedNoTerminalAndWriteNoEscapes) {
  const Ran help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: korvelin", 0), 0u);
  for (const char* word : {"show", "prepare", "restore", "make-eml", "--dry-run", "--json",
                           "--prestige", "--start-player", "--turn", "64", "65", "74"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  // The escape character starts every terminal control sequence, so its absence shows that the
  // help is plain text which can go to a file or a pager.
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Ran version = Run({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korvelin 1.01\n");
  EXPECT_EQ(version.err, "");
}

}  // namespace
