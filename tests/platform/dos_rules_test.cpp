// The rules of the DOS view that need no disk: masks, 8.3 names, packed dates, error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <random>
#include <set>

#include "platform/dos.h"

namespace {

using namespace platform;

struct Mask_Case {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(DosMask, MatchesAsDosDoes) {
  const Mask_Case cases[] = {
      {"*", "GAME", true},  // "*" is only the name field: no extension allowed
      {"*", "GAME.SCN", false},
      {"*.*", "GAME.SCN", true},
      {"*.*", "GAME", true},
      {"*.*", "..", true},
      {"*.", "GAME", true},  // a final dot is dropped
      {"*.", "GAME.SCN", false},
      {"?", "A", true},
      {"?", "AB", false},
      {"??", "A", true},  // '?' also matches the blank padding
      {"?", "A.B", false},
      {"*X*", "ABC", true},  // everything after '*' in a field is dropped
      {"*X*", "ABC.TXT", false},
      {"*.SCN", "GAME.SCN", true},
      {"*.scn", "GAME.SCN", true},  // lower-case masks
      {"*.SCN", "GAME.SC", false},
      {"*.SC", "GAME.SCN", false},
      {"ABCDEFGHIJ.SCN", "ABCDEFGH.SCN", true},  // beyond a field's width is dropped
      {"GAME.SCNX", "GAME.SCN", true},
      {"G*.S?N", "GAME.SCN", true},
      {"G*.S?N", "XAME.SCN", false},
      {"*.S*", "GAME.SCN", true},
      {"*.S*", "GAME", false},
      {"GAME", "GAME.SCN", false},
      {"game.scn", "GAME.SCN", true},
      {"", "GAME", false},
  };
  for (const Mask_Case& c : cases)
    EXPECT_EQ(Mask_Matches(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
}

TEST(DosNames, LegalNamesAreKeptUpperCased) {
  for (const char* ok : {"GAME.SCN", "game.scn", "A", "12345678.123", "!#$%&'()", "-@^_`{}~.~"})
    EXPECT_TRUE(Is_Legal_Dos_Name(ok)) << ok;
  for (const char* bad : {"", ".profile", "GAME.", "123456789", "A.BCDE", "A.B.C", "A B", "A+B",
                          "caf\xC3\xA9", "..", "A[1]"})
    EXPECT_FALSE(Is_Legal_Dos_Name(bad)) << bad;
}

std::map<std::string, std::string> Name_Map(const std::vector<std::string>& hosts) {
  std::vector<std::string> dos = Dos_Names(hosts);
  std::map<std::string, std::string> m;
  for (size_t i = 0; i < hosts.size(); ++i) m[hosts[i]] = dos[i];
  return m;
}

TEST(DosNames, AliasesAndTwins) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"game.scn", "GAME.SCN"},
      {"README.TXT", "README.TXT"},  // the twin already in upper case keeps the name
      {"Readme.txt", "README~1.TXT"},
      {"readme.txt", "README~2.TXT"},
      {"B.c", "B.C"},  // no twin in upper case: the bytewise smallest keeps it
      {"b.c", "B~1.C"},
      {"long file name.text", "LONGFI~1.TEX"},
      {".bashrc", "BASHRC~1"},
      {"caf\xC3\xA9.scn", "CAF_~1.SCN"},  // one '_' for a UTF-8 sequence
      {"caf\xE9.scn", "CAF_~2.SCN"},      // and one for a stray byte
      {"a.b.c", "A_B~1.C"},
      {"ALEX.SCN.bak", "ALEX_S~1.BAK"},  // a backup is no .SCN
      {"foo.", "FOO~1"},
      {"x.html", "X~1.HTM"},
      {"ABC~1", "ABC~1"},  // a legal name is never taken by an alias
      {"a bc", "ABC~2"},
      {"   ", "~1"},
  };
  std::vector<std::string> hosts;
  for (const auto& [h, d] : expected) hosts.push_back(h);
  auto got = Name_Map(hosts);
  for (const auto& [h, d] : expected) EXPECT_EQ(got[h], d) << h;
}

// The backups a command keeps (FILE.bak), their copies on the way (FILE.bak.korvelin-…), and a
// save's hidden copy left by a kill (.FILE.korvelin-save, cut with a hash when the name is
// long): no 8.3 name of theirs is ever a game's, so no game list offers them.
TEST(DosNames, BackupsAndCopiesAreNeverGameFiles) {
  const std::vector<std::string> games = {"ALEX.SCN", "alex.scn", "Battle of Crete.scn", "G.EML",
                                          "Turn 5.eml"};
  std::vector<std::string> names = games;
  for (const std::string& game : games)
    for (const std::string& made : {game + ".bak", game + ".BAK", game + ".bak.korvelin-scnEML",
                                    game + ".bak.korvelin-4242-0", "." + game + ".korvelin-save",
                                    "." + game.substr(0, 3) + "~0123456789abcdef.korvelin-save"})
      names.push_back(made);
  const std::vector<std::string> dos = Dos_Names(names);
  for (size_t i = 0; i < names.size(); ++i) {
    const bool game = i < games.size();
    EXPECT_EQ(Mask_Matches("*.scn", dos[i]) || Mask_Matches("*.eml", dos[i]), game)
        << names[i] << " is " << dos[i];
  }
}

TEST(DosNames, NumbersGrowIntoTheBase) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 12; ++i) hosts.push_back("longname " + std::string(1, char('a' + i)));
  auto got = Name_Map(hosts);
  EXPECT_EQ(got["longname a"], "LONGNA~1");
  EXPECT_EQ(got["longname i"], "LONGNA~9");
  EXPECT_EQ(got["longname j"], "LONGN~10");
  EXPECT_EQ(got["longname l"], "LONGN~12");
}

TEST(DosNames, AShortBaseTakesTheFirstFreeNumberOfItsOwn) {
  // Ten long names fill ABCDEF~1 to ~9 and take ABCDE~10; a base of five characters that comes
  // after them still starts at ~1, which is free.
  std::vector<std::string> hosts;
  for (int i = 1; i <= 10; ++i) hosts.push_back("ABCDEF " + std::to_string(i) + ".X");
  hosts.push_back("abcde .x");
  auto got = Name_Map(hosts);
  EXPECT_EQ(got["ABCDEF 9.X"], "ABCDE~10.X");
  EXPECT_EQ(got["abcde .x"], "ABCDE~1.X");
}

TEST(DosNames, SameNamesWhateverTheReadingOrder) {
  std::vector<std::string> hosts = {"Game.scn",
                                    "GAME.SCN",
                                    "game.scn",
                                    "My Game.scn",
                                    "my game.scn",
                                    "mygame~1.scn",
                                    ".hidden",
                                    "..dots",
                                    "\xE4\xB8\xAD\xE6\x96\x87.eml",
                                    "\xFF\xFE.eml",
                                    "a.b.c.d",
                                    "verylongfilename.scenario",
                                    "VERYLONGFILENAME.SCN"};
  for (int i = 0; i < 30; ++i) hosts.push_back("campaign map " + std::to_string(i) + ".scn");
  const auto reference = Name_Map(hosts);

  std::set<std::string> distinct;
  for (const auto& [h, d] : reference) {
    EXPECT_TRUE(Is_Legal_Dos_Name(d)) << h << " -> " << d;
    distinct.insert(d);
  }
  EXPECT_EQ(distinct.size(), hosts.size());

  std::mt19937 random(1234);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(hosts.begin(), hosts.end(), random);
    EXPECT_EQ(Name_Map(hosts), reference);
  }
}

TEST(DosNames, ALargeDirectoryIsNamedByTheSameRules) {
  // Enough names to fill many blocks of the table: long names numbered in their bytewise order
  // with numbers growing into the base, legal names kept, and twins by case.
  std::vector<std::string> hosts, long_names;
  for (int i = 0; i < 30000; ++i) {
    long_names.push_back("Campaign of the long summer " + std::to_string(i) + ".scn");
    hosts.push_back(long_names.back());
    hosts.push_back("m" + std::to_string(i) + ".scn");
    if (i % 100 == 0) hosts.push_back("M" + std::to_string(i) + ".SCN");
  }
  const std::string longest = std::string(300, 'x') + ".scn";  // beyond what a length byte counts
  hosts.push_back(longest);
  std::reverse(hosts.begin(), hosts.end());
  const auto names = Name_Map(hosts);
  EXPECT_EQ(names.at(longest), "XXXXXX~1.SCN");
  std::sort(long_names.begin(), long_names.end());
  for (size_t k = 1; k <= long_names.size(); ++k) {
    const std::string number = std::to_string(k);
    ASSERT_EQ(names.at(long_names[k - 1]),
              std::string("CAMPAIG").substr(0, 7 - number.size()) + "~" + number + ".SCN")
        << long_names[k - 1];
  }
  EXPECT_EQ(names.at("m299.scn"), "M299.SCN");
  EXPECT_EQ(names.at("M300.SCN"), "M300.SCN");  // the twin in upper case keeps the name
  EXPECT_EQ(names.at("m300.scn"), "M300~1.SCN");
  std::set<std::string> distinct;
  for (const auto& [h, d] : names) distinct.insert(d);
  EXPECT_EQ(distinct.size(), hosts.size());
  std::reverse(hosts.begin(), hosts.end());
  EXPECT_EQ(Name_Map(hosts), names);
}

TEST(DosDateTime, PacksAndClamps) {
  EXPECT_EQ(Pack_Date_Time({1980, 1, 1, 0, 0, 0}), Dos_First_Time);
  EXPECT_EQ(Pack_Date_Time({1979, 12, 31, 23, 59, 59}), Dos_First_Time);
  EXPECT_EQ(Pack_Date_Time({2107, 12, 31, 23, 59, 59}), Dos_Last_Time);
  EXPECT_EQ(Pack_Date_Time({2108, 1, 1, 0, 0, 0}), Dos_Last_Time);
  EXPECT_EQ(Pack_Date_Time({3000, 6, 6, 6, 6, 6}), Dos_Last_Time);
  EXPECT_EQ(Unpack_Date_Time(Dos_Last_Time), (Date_Time{2107, 12, 31, 23, 59, 58}));
  EXPECT_EQ(Unpack_Date_Time(Pack_Date_Time({1999, 4, 5, 15, 7, 31})),
            (Date_Time{1999, 4, 5, 15, 7, 30}));
  // Date in the high half: 1999-04-05 = (19 << 9 | 4 << 5 | 5), 15:07:30 = (15 << 11 | 7 << 5 | 15)
  EXPECT_EQ(Pack_Date_Time({1999, 4, 5, 15, 7, 30}), (19u << 9 | 4u << 5 | 5u) << 16 | 0x78EFu);
}

TEST(DosDateTime, HostTimesInLocalTime) {
  std::tm tm{};
  tm.tm_year = 99, tm.tm_mon = 3, tm.tm_mday = 5, tm.tm_hour = 15, tm.tm_min = 7, tm.tm_sec = 30;
  tm.tm_isdst = -1;
  EXPECT_EQ(Unpack_Date_Time(Dos_Time_Of(std::mktime(&tm))), (Date_Time{1999, 4, 5, 15, 7, 30}));
  EXPECT_EQ(Dos_Time_Of(0), Dos_First_Time);                    // 1970
  EXPECT_EQ(Dos_Time_Of(int64_t{1} << 40), Dos_Last_Time);      // far beyond 2107
  EXPECT_EQ(Dos_Time_Of(-(int64_t{1} << 40)), Dos_First_Time);  // far before 1970
}

TEST(DosErrors, FromErrno) {
  struct Case {
    int err;
    bool parent_exists, writing;
    int dos;
  };
  const Case cases[] = {
      {ENOENT, true, false, 2},       {ENOENT, false, false, 3}, {ENOTDIR, true, false, 3},
      {ENAMETOOLONG, true, false, 3}, {ELOOP, true, false, 3},   {EACCES, true, false, 5},
      {EPERM, true, false, 5},        {EROFS, true, false, 5},   {EISDIR, true, false, 5},
      {EBUSY, true, false, 5},        {EMFILE, true, false, 4},  {ENFILE, true, false, 4},
      {ENOSPC, true, true, 101},      {ENOSPC, true, false, 5},  {EIO, true, true, 29},
      {EIO, true, false, 30},         {ETXTBSY, true, false, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Dos_Error_Of(c.err, c.parent_exists, c.writing), c.dos) << "errno " << c.err;
}

}  // namespace
