// The DOS view of a real temporary directory: the search, names that open what they name, path
// resolution, the current directory and the file services.
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace {

using namespace platform;

// The two fields copied out of a search record, so the tests can compare results after the record
// itself has moved on to the next match.
struct Found {
  uint8_t attr;
  int32_t size;
};

// Collects every match of one search, keyed by DOS name, so tests can look names up without
// depending on listing order. A name reported twice would collapse into one entry. When `first` is
// given it receives the result of Find_First alone, which lets a caller tell an empty directory
// from a missing one. The code that ends the Find_Next loop is not kept.
std::map<std::string, Found> Search(const std::string& path, uint8_t attr, int* first = nullptr) {
  std::map<std::string, Found> out;
  Search_Rec rec;
  int e = Find_First(path, attr, rec);
  if (first != nullptr) *first = e;
  for (; e == Dos_Ok; e = Find_Next(rec)) out[rec.Name] = {rec.Attr, rec.Size};
  return out;
}

// A directory with one example of each kind of entry the search and the file services treat
// differently. The expected tables in the tests spell out its content, so adding an entry here
// means updating them too. It needs a case-sensitive file system, since game.scn and Game.scn must
// exist side by side.
class DosDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Make_File("game.scn", "GAME");
    dir.Make_File("Game.scn", "Game");  // a case twin
    dir.Make_File("My Campaign.eml", "campaign");
    dir.Make_File(".hidden.scn", "hidden");
    dir.Make_File("Caf\xC3\xA9 Plan.scn", "cafe");  // UTF-8 and a space
    dir.Make_File("locked.scn", "locked");
    // Without a write bit for anyone, the file shows as read-only even when the tests run as root.
    chmod(dir.Host("locked.scn").c_str(), 0444);
    dir.Make_Dir("sub");
    dir.Make_File("sub/inner.scn", "inner");
    // The FIFO carries the same extension as the ordinary files, so a wildcard matches it by name
    // and only its type can keep it out of a listing.
    mkfifo(dir.Host("pipe.scn").c_str(), 0644);
    // The target is never created, so the link itself exists but following it fails.
    symlink("nowhere", dir.Host("dead.scn").c_str());
    symlink("game.scn", dir.Host("link.scn").c_str());
  }
  fake::Temp_Dir dir;
};

TEST_F(DosDisk, ListsFilesAndDirectoriesWithTheirAttributes) {
  // 0x37 is 1 + 2 + 4 + 16 + 32: read-only, hidden, system, directory and archive. It asks for
  // everything except the volume label bit, 8.
  auto all = Search(dir.Dos() + "*.*", 0x37);
  std::map<std::string, uint8_t> attrs;
  for (const auto& [name, f] : all) attrs[name] = f.attr;
  // Attributes add up by bit: 33 is archive 32 plus read-only 1, and 34 is archive plus hidden 2.
  // Of the case twins, Game.scn keeps the plain name because an upper-case G sorts before a
  // lower-case one, leaving GAME~1.SCN to game.scn. In the CAF_PL~1.SCN entry the two-byte
  // accented letter becomes a single underscore and the space is dropped. The leading dot is what
  // makes .hidden.scn hidden, and losing it costs the name an alias number although HIDDEN would
  // fit.
  const std::map<std::string, uint8_t> expected = {
      {".", 16},
      {"..", 16},
      {"GAME.SCN", 32},
      {"GAME~1.SCN", 32},
      {"MYCAMP~1.EML", 32},
      {"HIDDEN~1.SCN", 34},
      {"LOCKED.SCN", 33},
      {"SUB", 16},
      {"LINK.SCN", 32},
      {"CAF_PL~1.SCN", 32},
  };
  EXPECT_EQ(attrs, expected);  // no FIFO, no broken link
  EXPECT_EQ(all["MYCAMP~1.EML"].size, 8);
  EXPECT_EQ(all["SUB"].size, 0);
}

TEST_F(DosDisk, SizesBeyondTheDosRangeAreSaturated) {
  dir.Make_File("huge.bin");
  // Three times 2^30 is 3221225472 bytes, above the INT32_MAX of 2147483647. A plain narrowing to
  // 32 bits would turn it negative. The int64_t operand keeps the shift itself from overflowing an
  // int.
  ASSERT_EQ(truncate(dir.Host("huge.bin").c_str(), int64_t{3} << 30), 0);  // sparse
  // Attribute mask 0 is enough to find an ordinary file. The lookup with at() throws if the name
  // is missing, so an absent entry cannot pass for a size of zero.
  EXPECT_EQ(Search(dir.Dos() + "HUGE.BIN", 0).at("HUGE.BIN").size, INT32_MAX);
}

TEST_F(DosDisk, AttributeMaskHoldsBackHiddenAndDirectories) {
  auto plain = Search(dir.Dos() + "*.*", 0);
  EXPECT_EQ(plain.count("HIDDEN~1.SCN"), 0u);
  EXPECT_EQ(plain.count("SUB"), 0u);
  EXPECT_EQ(plain.count(".."), 0u);
  EXPECT_EQ(plain.count("LOCKED.SCN"), 1u);  // read-only and archive files always come

  // Asking for directories adds them to the ordinary files but does not bring in hidden ones; each
  // bit of the mask opens up only its own kind.
  auto dirs = Search(dir.Dos() + "*.*", Attr_Directory);
  EXPECT_EQ(dirs.count("SUB"), 1u);
  EXPECT_EQ(dirs.count("."), 1u);
  EXPECT_EQ(dirs.count("HIDDEN~1.SCN"), 0u);

  auto masked = Search(dir.Dos() + "g*.scn", 0x37);  // the mask applies to "." and ".." too
  // The two matches are GAME.SCN and GAME~1.SCN, which also shows that a lower-case mask matches
  // upper-case DOS names. Dot entries slipping through would raise the count to four.
  EXPECT_EQ(masked.size(), 2u);
}

TEST_F(DosDisk, RootHasNoDotEntriesAndEmptySearchesSayNoMoreFiles) {
  auto root = Search("C:\\*.*", Attr_Directory);
  EXPECT_EQ(root.count("."), 0u);
  EXPECT_EQ(root.count(".."), 0u);
  // This relies on the host having a /tmp directory, whose name already fits the DOS form.
  EXPECT_EQ(root.count("TMP"), 1u);
  int e = 0;
  // A directory that exists but holds no match ends with "no more files" from the very first call,
  // while a missing directory or a drive other than C: is a path error. Callers can therefore tell
  // the two apart.
  EXPECT_TRUE(Search(dir.Dos() + "*.XYZ", 0x37, &e).empty());
  EXPECT_EQ(e, Dos_No_More_Files);
  Search(dir.Dos() + "NOPE\\*.*", 0x37, &e);
  EXPECT_EQ(e, Dos_Path_Not_Found);
  Search("A:\\*.*", 0x37, &e);
  EXPECT_EQ(e, Dos_Path_Not_Found);
}

TEST_F(DosDisk, EveryListedNameOpensTheFileItNames) {
  const std::map<std::string, std::string> content = {
      {"GAME.SCN", "Game"},       {"GAME~1.SCN", "GAME"},   {"MYCAMP~1.EML", "campaign"},
      {"HIDDEN~1.SCN", "hidden"}, {"LOCKED.SCN", "locked"}, {"LINK.SCN", "GAME"},
      {"CAF_PL~1.SCN", "cafe"},
  };
  // Counting the files read guards against a listing that is too short: the loop alone would pass
  // if the search returned nothing.
  size_t files = 0;
  for (const auto& [name, f] : Search(dir.Dos() + "*.*", 0x37)) {
    if (f.attr & Attr_Directory) continue;
    ++files;
    std::string host;
    uint8_t attr = 0;
    ASSERT_EQ(Resolve_Dos_Path(dir.Dos() + name, host, attr), Dos_Ok) << name;
    // The resolver and the search must agree on the attribute byte, since a caller may get it from
    // either one.
    EXPECT_EQ(attr, f.attr) << name;
    // Content identifies the host file behind each alias. The twins differ only in letter case,
    // "Game" against "GAME", so swapped aliases would show up here. LINK.SCN yields the content of
    // its target.
    EXPECT_EQ(fake::Temp_Dir::Read_Host(host), content.at(name)) << name;
  }
  EXPECT_EQ(files, content.size());
}

TEST_F(DosDisk, ResolvesTypedPaths) {
  // The relative cases below resolve against the process's working directory, so this object has
  // to stay alive until the last of them has run.
  fake::Scoped_Cwd cwd(dir.Path());
  struct Case {
    std::string typed;
    int result;
    std::string host;  // relative to the temporary directory
  };
  // The error depends on where the walk stops: a missing last component is a missing file, while a
  // missing or non-directory component before it is a missing path. Slashes of both kinds work and
  // letter case is ignored, but a doubled backslash, an empty string and a step above the root are
  // refused. "C:SUB" has no backslash after the colon, so it starts from the current directory.
  const Case cases[] = {
      {"GAME.SCN", Dos_Ok, "Game.scn"},
      {"game.scn", Dos_Ok, "Game.scn"},
      {"sub/../Game~1.scn", Dos_Ok, "game.scn"},
      {".\\SUB\\INNER.SCN", Dos_Ok, "sub/inner.scn"},
      {"C:SUB\\INNER.SCN", Dos_Ok, "sub/inner.scn"},
      {dir.Dos() + "SUB\\.\\INNER.SCN", Dos_Ok, "sub/inner.scn"},
      {"SUB\\", Dos_Ok, "sub/"},
      {"NOPE.SCN", Dos_File_Not_Found, ""},
      {"NOPE\\X.SCN", Dos_Path_Not_Found, ""},
      {"GAME.SCN\\X.SCN", Dos_Path_Not_Found, ""},
      {"SUB\\\\INNER.SCN", Dos_Path_Not_Found, ""},
      {"A:\\GAME.SCN", Dos_Path_Not_Found, ""},
      {"C:\\..\\GAME.SCN", Dos_Path_Not_Found, ""},
      {"PIPE.SCN", Dos_Access_Denied, ""},  // named, never opened
      {"DEAD.SCN", Dos_File_Not_Found, ""},
      {"", Dos_Path_Not_Found, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    uint8_t attr = 0;
    EXPECT_EQ(Resolve_Dos_Path(c.typed, host, attr), c.result) << c.typed;
    // The host string is compared only after success; on an error these tests expect nothing of
    // its content.
    if (c.result == Dos_Ok) {
      EXPECT_EQ(host, dir.Host(c.host)) << c.typed;
    }
  }
  std::string host;
  uint8_t attr = 0;
  EXPECT_EQ(Resolve_Dos_Path("C:\\", host, attr), Dos_Ok);
  EXPECT_EQ(host, "/");
  EXPECT_EQ(attr, Attr_Directory);
}

// A chain of directories whose DOS form passes the limits.
class DosDeepPath : public ::testing::Test {
 protected:
  // The length arithmetic of the tests below starts from these 16 characters, so a different
  // temporary path stops the fixture here instead of failing later with confusing numbers.
  void SetUp() override {
    base = dir.Dos();  // "C:\TMP\KVxxxxxx\" : 16 characters
    ASSERT_EQ(base.size(), 16u);
    std::string rel;
    for (char c = 'A'; c <= 'F'; ++c) {  // each level adds 9 characters
      rel += std::string(8, c) + "/";
      // Each pass creates one more level inside the previous one, so a parent exists before its
      // child.
      dir.Make_Dir(rel);
    }
    // "C:\TMP\KVxxxxxx\AAAAAAAA\...\EEEEEEEE" is 60 characters, with FFFFFFFF it is 69.
    deepest_fitting = base + "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE";
    // Six levels deep: 16 + 6 * 9 - 1 = 69 characters in DOS form without the closing backslash.
    // The host has no trouble with it.
    too_deep = dir.Host(rel);
  }
  fake::Temp_Dir dir;
  std::string base, deepest_fitting, too_deep;
};

TEST_F(DosDeepPath, CurrentDirectoryFallsBackToTheDeepestAncestorThatFits) {
  fake::Scoped_Cwd cwd(too_deep);
  std::string current;
  ASSERT_EQ(Get_Current_Dir(0, current), Dos_Ok);
  EXPECT_EQ(current, deepest_fitting);
  // Drive 0 stands for the current drive and 3 for C:, so both give the same answer. Drives 1 and
  // 4 would be A: and D:, which do not exist here.
  ASSERT_EQ(Get_Current_Dir(3, current), Dos_Ok);
  EXPECT_EQ(current, deepest_fitting);
  EXPECT_EQ(Get_Current_Dir(1, current), Dos_Invalid_Drive);
  EXPECT_EQ(Get_Current_Dir(4, current), Dos_Invalid_Drive);

  // Relative names start from that ancestor.
  dir.Make_File("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/HERE.SCN");
  // HERE.SCN lies in the fifth level while the process really stands in the sixth, so finding it
  // proves that the lookup starts from the reported directory and not from the host's own.
  std::string host;
  uint8_t attr;
  EXPECT_EQ(Resolve_Dos_Path("HERE.SCN", host, attr), Dos_Ok);
}

// Checks both sides of the two limits: a directory of 69 characters is refused, one of exactly 66
// is accepted, and so is a file path of exactly 79. The last case types 91 characters that reduce
// to the same 79 once the step up and back is resolved.
TEST_F(DosDeepPath, LongPathsAreRefusedNeverCut) {
  // The sixth level is there on the host, but its DOS form (69 characters) is too long.
  std::string host;
  uint8_t attr;
  EXPECT_EQ(Resolve_Dos_Path(deepest_fitting + "\\FFFFFFFF\\", host, attr), Dos_Path_Not_Found);
  Search_Rec rec;
  EXPECT_EQ(Find_First(deepest_fitting + "\\FFFFFFFF\\*.*", 0x37, rec), Dos_Path_Not_Found);

  // 66 characters for a directory and 79 for a file are what DOS takes.
  std::string rel = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/GGGGG/";
  dir.Make_Dir(rel);
  dir.Make_File(rel + "ABCDEFGH.SCN");
  std::string at_limit = deepest_fitting + "\\GGGGG\\ABCDEFGH.SCN";
  // The sum is 60 for the five levels, 6 for "\GGGGG" and 13 for "\ABCDEFGH.SCN". The check makes
  // sure the test really sits on the limit.
  ASSERT_EQ(at_limit.size(), 79u);
  EXPECT_EQ(Resolve_Dos_Path(at_limit, host, attr), Dos_Ok);
  EXPECT_EQ(Find_First(deepest_fitting + "\\GGGGG\\*.*", 0x37, rec), Dos_Ok);
  // The length that counts is that of the path named, not of the text typed.
  EXPECT_EQ(Resolve_Dos_Path(deepest_fitting + "\\..\\EEEEEEEE\\GGGGG\\ABCDEFGH.SCN", host, attr),
            Dos_Ok);
}

TEST_F(DosDisk, DosPathOfAHostPath) {
  std::string dos;
  ASSERT_EQ(Dos_Path_Of(dir.Host("sub/inner.scn"), dos), Dos_Ok);
  EXPECT_EQ(dos, dir.Dos() + "SUB\\INNER.SCN");
  ASSERT_EQ(Dos_Path_Of("/", dos), Dos_Ok);
  EXPECT_EQ(dos, "C:\\");
  // The reverse mapping needs the file to exist: a name that is not on disk gets an error instead
  // of an invented alias.
  EXPECT_EQ(Dos_Path_Of(dir.Host("nope"), dos), Dos_File_Not_Found);
}

// ---- file services ----

TEST_F(DosDisk, FileServicesReadWriteInPlace) {
  dir.Make_File("data.bin", "0123456789");
  File_Service& f = Host_Files();
  int h = -1, done = 0;
  ASSERT_EQ(f.Open(dir.Dos() + "DATA.BIN", h), Dos_Ok);
  char buf[8] = {};
  EXPECT_EQ(f.Read(h, buf, 4, done), Dos_Ok);
  EXPECT_EQ(done, 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Reading and writing share one position: the read of four bytes left it at 4, so "ab" replaces
  // the characters 4 and 5.
  EXPECT_EQ(f.Write(h, "ab", 2, done), Dos_Ok);
  EXPECT_EQ(done, 2);
  // Seek takes an offset from the start of the file. From 8, only two of the ten bytes remain for
  // the read that follows.
  EXPECT_EQ(f.Seek(h, 8), Dos_Ok);
  EXPECT_EQ(f.Read(h, buf, 8, done), Dos_Ok);
  EXPECT_EQ(done, 2);  // a short count at the end, no error
  // Moving beyond the end is allowed and does not make the file longer; a read there simply
  // returns zero bytes.
  EXPECT_EQ(f.Seek(h, 100), Dos_Ok);
  EXPECT_EQ(f.Read(h, buf, 8, done), Dos_Ok);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(f.Flush(h), Dos_Ok);
  EXPECT_EQ(f.Close(h), Dos_Ok);
  EXPECT_EQ(dir.Read_File("data.bin"), "0123ab6789");  // same length, two bytes changed
  EXPECT_NE(f.Close(h), Dos_Ok);                       // a failed close is an error
}

TEST_F(DosDisk, OpenRefusesWhatIsNotAWritableRegularFile) {
  File_Service& f = Host_Files();
  int h = -1;
  EXPECT_EQ(f.Open(dir.Dos() + "NEW.SCN", h), Dos_File_Not_Found);
  EXPECT_NE(access(dir.Host("NEW.SCN").c_str(), F_OK), 0) << "never creates";
  EXPECT_EQ(f.Open(dir.Dos() + "NEW\\X.SCN", h), Dos_Path_Not_Found);
  EXPECT_EQ(f.Open(dir.Dos() + "LOCKED.SCN", h), Dos_Access_Denied);  // even for root
  EXPECT_EQ(f.Open(dir.Dos() + "SUB", h), Dos_Access_Denied);
  EXPECT_EQ(f.Open(dir.Dos() + "..", h), Dos_Access_Denied);
  EXPECT_EQ(f.Open(dir.Dos() + "PIPE.SCN", h), Dos_Access_Denied);  // at once, no wait
  EXPECT_EQ(f.Open(dir.Dos() + "DEAD.SCN", h), Dos_File_Not_Found);

  // Binding a Unix socket to a path creates a socket file there, one more kind of entry that is
  // neither a regular file nor a directory.
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock = dir.Host("sock.scn");
  // copy() writes no terminator. The zeroed structure supplies it, and the limit of one byte less
  // than the array keeps that last zero in place.
  sock.copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(f.Open(dir.Dos() + "SOCK.SCN", h), Dos_Access_Denied);
  EXPECT_EQ(Search(dir.Dos() + "SOCK.SCN", 0x37).size(), 0u);
  close(s);

  EXPECT_EQ(f.Open("C:\\DEV\\NULL", h), Dos_Access_Denied);
  EXPECT_EQ(Search("C:\\DEV\\NULL", 0x37).size(), 0u);   // devices are never listed
  ASSERT_EQ(f.Open(dir.Dos() + "LINK.SCN", h), Dos_Ok);  // links are followed
  EXPECT_EQ(f.Close(h), Dos_Ok);
}

TEST_F(DosDisk, OpenByHostPathKeepsTheRulesAndTheMode) {
  File_Service& f = Host_Files();
  // The three results belong to the modes in the order they are tried. Read_Where_Writable differs
  // from Read on locked.scn: it refuses a file that could not be written, although its own handle
  // cannot write either.
  struct Case {
    std::string name;
    int read_write, read, read_where_writable;
  };
  const Case cases[] = {
      {"My Campaign.eml", Dos_Ok, Dos_Ok, Dos_Ok},  // any Linux name
      {"locked.scn", Dos_Access_Denied, Dos_Ok, Dos_Access_Denied},
      {"sub", Dos_Access_Denied, Dos_Access_Denied, Dos_Access_Denied},
      {"pipe.scn", Dos_Access_Denied, Dos_Access_Denied, Dos_Access_Denied},  // no wait
      {"dead.scn", Dos_File_Not_Found, Dos_File_Not_Found, Dos_File_Not_Found},
      {"missing.scn", Dos_File_Not_Found, Dos_File_Not_Found, Dos_File_Not_Found},
      {"none/x.scn", Dos_Path_Not_Found, Dos_Path_Not_Found, Dos_Path_Not_Found},
      {"game.scn/x.scn", Dos_Path_Not_Found, Dos_Path_Not_Found, Dos_Path_Not_Found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::pair<Open_Mode, int> modes[] = {
        {Open_Mode::Read_Write, c.read_write},
        {Open_Mode::Read, c.read},
        {Open_Mode::Read_Where_Writable, c.read_where_writable}};
    for (auto [mode, expected] : modes) {
      int h = -1;
      // A wrong result ends the test here, since the lines after it need to know whether there is
      // a handle to use and close.
      ASSERT_EQ(f.Open_Host_Path(dir.Host(c.name), mode, h), expected);
      if (expected != Dos_Ok) continue;
      // Only the read-write mode can write.
      int done = 0;
      // The write must succeed in exactly one mode. It changes the first byte of My Campaign.eml,
      // so that file no longer holds its original text after this loop.
      EXPECT_EQ(f.Write(h, "x", 1, done) == Dos_Ok && done == 1, mode == Open_Mode::Read_Write);
      EXPECT_EQ(f.Close(h), Dos_Ok);
    }
  }
  EXPECT_EQ(dir.Read_File("locked.scn"), "locked");
  EXPECT_NE(access(dir.Host("missing.scn").c_str(), F_OK), 0) << "never creates";
}

TEST(DosFiles, OpenAgainReachesTheSameFileOrNone) {
  fake::Temp_Dir dir;
  dir.Make_File("Game One.scn", "one");
  File_Service& f = Host_Files();
  int h;
  ASSERT_EQ(f.Open(dir.Dos() + "GAMEON~1.SCN", h), Dos_Ok);
  File_Identity id;
  ASSERT_EQ(f.Identity(h, id), Dos_Ok);
  EXPECT_EQ(f.Close(h), Dos_Ok);
  // A name that sorts before it takes its alias; opening again still reaches it.
  dir.Make_File("Game On.scn", "newcomer");
  ASSERT_EQ(f.Open_Again(id, h), Dos_Ok);
  char buf[8] = {};
  int done = 0;
  EXPECT_EQ(f.Read(h, buf, 8, done), Dos_Ok);
  EXPECT_EQ(std::string(buf, done), "one");
  EXPECT_EQ(f.Close(h), Dos_Ok);
  // Read-only since: refused like Open; replaced by another file: not found.
  chmod((dir.Path() + "/Game One.scn").c_str(), 0444);
  EXPECT_EQ(f.Open_Again(id, h), Dos_Access_Denied);
  chmod((dir.Path() + "/Game One.scn").c_str(), 0644);
  dir.Make_File("new", "another file, same name");  // renamed over it, as programs save
  rename((dir.Path() + "/new").c_str(), (dir.Path() + "/Game One.scn").c_str());
  EXPECT_EQ(f.Open_Again(id, h), Dos_File_Not_Found);
  unlink((dir.Path() + "/Game One.scn").c_str());
  EXPECT_EQ(f.Open_Again(id, h), Dos_File_Not_Found);
}

TEST(DosFiles, TheServiceInUseCanBeReplaced) {
  EXPECT_EQ(&The_Files(), &Host_Files());
  struct Null_Files : File_Service {
    int Open(std::string_view, int&) override { return 4; }
    int Open_Host_Path(std::string_view, Open_Mode, int&) override { return 4; }
    int Read(int, void*, int, int&) override { return 0; }
    int Write(int, const void*, int, int&) override { return 0; }
    int Seek(int, int64_t) override { return 0; }
    int Identity(int, File_Identity&) override { return 0; }
    int Open_Again(const File_Identity&, int&) override { return 2; }
    int Flush(int) override { return 0; }
    int Close(int) override { return 0; }
  } null_files;
  Use_Files(&null_files);
  int h;
  EXPECT_EQ(The_Files().Open("X", h), 4);
  Use_Files(nullptr);
  EXPECT_EQ(&The_Files(), &Host_Files());
}

}  // namespace
