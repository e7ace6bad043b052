// The DOS view of a real temporary directory: the search, names that open what they name, path
// resolution, the current directory and the file services.
#include "platform/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "platform/posix/dos_calls.h"
#include "support/posix/call_faults.h"
#include "support/posix/child_process.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;

struct Found {
  uint8_t attr;
  int32_t size;
};

std::map<std::string, Found> Search(const std::string& path, uint8_t attr, int* first = nullptr) {
  std::map<std::string, Found> out;
  Search_Rec rec;
  int e = Find_First(path, attr, rec);
  if (first != nullptr) *first = e;
  for (; e == Dos_Ok; e = Find_Next(rec)) out[rec.Name] = {rec.Attr, rec.Size};
  return out;
}

class DosDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Make_File("game.scn", "GAME");
    dir.Make_File("Game.scn", "Game");  // a case twin
    dir.Make_File("My Campaign.eml", "campaign");
    dir.Make_File(".hidden.scn", "hidden");
    dir.Make_File("Caf\xC3\xA9 Plan.scn", "cafe");  // UTF-8 and a space
    dir.Make_File("locked.scn", "locked");
    chmod(dir.Host("locked.scn").c_str(), 0444);
    dir.Make_Dir("sub");
    dir.Make_File("sub/inner.scn", "inner");
    mkfifo(dir.Host("pipe.scn").c_str(), 0644);
    symlink("nowhere", dir.Host("dead.scn").c_str());
    symlink("game.scn", dir.Host("link.scn").c_str());
  }
  fake::Temp_Dir dir;
};

TEST_F(DosDisk, ListsFilesAndDirectoriesWithTheirAttributes) {
  auto all = Search(dir.Dos() + "*.*", 0x37);
  std::map<std::string, uint8_t> attrs;
  for (const auto& [name, f] : all) attrs[name] = f.attr;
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
  ASSERT_EQ(truncate(dir.Host("huge.bin").c_str(), int64_t{3} << 30), 0);  // sparse
  EXPECT_EQ(Search(dir.Dos() + "HUGE.BIN", 0).at("HUGE.BIN").size, INT32_MAX);
}

TEST_F(DosDisk, AttributeMaskHoldsBackHiddenAndDirectories) {
  auto plain = Search(dir.Dos() + "*.*", 0);
  EXPECT_EQ(plain.count("HIDDEN~1.SCN"), 0u);
  EXPECT_EQ(plain.count("SUB"), 0u);
  EXPECT_EQ(plain.count(".."), 0u);
  EXPECT_EQ(plain.count("LOCKED.SCN"), 1u);  // read-only and archive files always come

  auto dirs = Search(dir.Dos() + "*.*", Attr_Directory);
  EXPECT_EQ(dirs.count("SUB"), 1u);
  EXPECT_EQ(dirs.count("."), 1u);
  EXPECT_EQ(dirs.count("HIDDEN~1.SCN"), 0u);

  auto masked = Search(dir.Dos() + "g*.scn", 0x37);  // the mask applies to "." and ".." too
  EXPECT_EQ(masked.size(), 2u);
}

TEST_F(DosDisk, RootHasNoDotEntriesAndEmptySearchesSayNoMoreFiles) {
  auto root = Search("C:\\*.*", Attr_Directory);
  EXPECT_EQ(root.count("."), 0u);
  EXPECT_EQ(root.count(".."), 0u);
  EXPECT_EQ(root.count("TMP"), 1u);
  int e = 0;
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
  size_t files = 0;
  for (const auto& [name, f] : Search(dir.Dos() + "*.*", 0x37)) {
    if (f.attr & Attr_Directory) continue;
    ++files;
    std::string host;
    uint8_t attr = 0;
    ASSERT_EQ(Resolve_Dos_Path(dir.Dos() + name, host, attr), Dos_Ok) << name;
    EXPECT_EQ(attr, f.attr) << name;
    EXPECT_EQ(fake::Temp_Dir::Read_Host(host), content.at(name)) << name;
  }
  EXPECT_EQ(files, content.size());
}

TEST_F(DosDisk, ResolvesTypedPaths) {
  fake::Scoped_Cwd cwd(dir.Path());
  struct Case {
    std::string typed;
    int result;
    std::string host;  // relative to the temporary directory
  };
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
  void SetUp() override {
    base = dir.Dos();  // "C:\TMP\KVxxxxxx\" : 16 characters
    ASSERT_EQ(base.size(), 16u);
    std::string rel;
    for (char c = 'A'; c <= 'F'; ++c) {  // each level adds 9 characters
      rel += std::string(8, c) + "/";
      dir.Make_Dir(rel);
    }
    // "C:\TMP\KVxxxxxx\AAAAAAAA\...\EEEEEEEE" is 60 characters, with FFFFFFFF it is 69.
    deepest_fitting = base + "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE";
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
  ASSERT_EQ(Get_Current_Dir(3, current), Dos_Ok);
  EXPECT_EQ(current, deepest_fitting);
  EXPECT_EQ(Get_Current_Dir(1, current), Dos_Invalid_Drive);
  EXPECT_EQ(Get_Current_Dir(4, current), Dos_Invalid_Drive);

  // Relative names start from that ancestor.
  dir.Make_File("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/HERE.SCN");
  std::string host;
  uint8_t attr;
  EXPECT_EQ(Resolve_Dos_Path("HERE.SCN", host, attr), Dos_Ok);
}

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
  EXPECT_EQ(Dos_Path_Of(dir.Host("nope"), dos), Dos_File_Not_Found);
}

// What a search says of a name's attributes, read at once and read later.
std::string Attributes_Both_Ways(const std::string& dos_dir, const std::string& name) {
  Search_Rec now, later;
  if (Find_First(dos_dir + name, 0x37, now) != Dos_Ok) return "not found";
  if (Find_First(dos_dir + name, 0x37, later, Search_Details::When_Asked) != Dos_Ok)
    return "not found later";
  uint8_t attr = 0;
  uint32_t time = 0;
  int32_t size = 0;
  Read_Details(later.table, later.Entry, attr, time, size);
  return std::to_string(now.Attr) + "/" + std::to_string(attr);
}

TEST(DosAttributes, ReadOnlyFollowsWhoMayWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another owner";
  fake::Temp_Dir dir;
  chmod(dir.Path().c_str(), 0755);
  dir.Make_File("mine.scn");    // root's, 0644
  dir.Make_File("shared.scn");  // root's, writable by all
  dir.Make_File("theirs.scn");  // nobody's, 0644
  dir.Make_File("locked.scn");  // nobody's, no write bit at all
  chmod(dir.Host("shared.scn").c_str(), 0666);
  ASSERT_EQ(chown(dir.Host("theirs.scn").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(dir.Host("locked.scn").c_str(), 65534, 65534), 0);
  chmod(dir.Host("locked.scn").c_str(), 0444);
  const std::string d = dir.Dos();
  // Root may write what has any write bit, and honours chmod a-w.
  EXPECT_EQ(Attributes_Both_Ways(d, "MINE.SCN"), "32/32");
  EXPECT_EQ(Attributes_Both_Ways(d, "THEIRS.SCN"), "32/32");
  EXPECT_EQ(Attributes_Both_Ways(d, "LOCKED.SCN"), "33/33");
  // Another user may not write a file whose owner's write bit is not theirs.
  std::string as_nobody = fake::In_Child([&] {
                            if (setgid(65534) != 0 || setuid(65534) != 0)
                              return std::string("skip: no setuid");
                            return Attributes_Both_Ways(d, "MINE.SCN") + " " +
                                   Attributes_Both_Ways(d, "SHARED.SCN") + " " +
                                   Attributes_Both_Ways(d, "THEIRS.SCN") + " " +
                                   Attributes_Both_Ways(d, "LOCKED.SCN");
                          }).out;
  EXPECT_EQ(as_nobody, "33/33 32/32 32/32 33/33");
}

TEST(DosAttributes, AReadOnlyMountMakesEveryFileReadOnly) {
  fake::Temp_Dir dir;
  dir.Make_Dir("mnt");
  const std::string mnt = dir.Host("mnt"), d = dir.Dos() + "MNT\\";
  std::string result =
      fake::In_Child([&] {
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
          return std::string("skip: no mount namespace");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", mnt.c_str(), "tmpfs", 0, nullptr) != 0)
          return std::string("skip: cannot mount");
        int fd = open((mnt + "/game.scn").c_str(), O_CREAT | O_WRONLY, 0666);
        close(fd);
        std::string before = Attributes_Both_Ways(d, "GAME.SCN");
        if (mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
          return std::string("skip: cannot remount");
        int h = -1;
        return before + " " + Attributes_Both_Ways(d, "GAME.SCN") + " " +
               std::to_string(Host_Files().Open(d + "GAME.SCN", h));
      }).out;
  if (result.starts_with("skip")) GTEST_SKIP() << result;
  EXPECT_EQ(result, "32/32 33/33 5");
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
  EXPECT_EQ(f.Write(h, "ab", 2, done), Dos_Ok);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(f.Seek(h, 8), Dos_Ok);
  EXPECT_EQ(f.Read(h, buf, 8, done), Dos_Ok);
  EXPECT_EQ(done, 2);  // a short count at the end, no error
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

  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock = dir.Host("sock.scn");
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
      ASSERT_EQ(f.Open_Host_Path(dir.Host(c.name), mode, h), expected);
      if (expected != Dos_Ok) continue;
      // Only the read-write mode can write.
      int done = 0;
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
  // Read-only since: refused like Open; replaced by another file: changed by another program;
  // gone: not found.
  chmod((dir.Path() + "/Game One.scn").c_str(), 0444);
  EXPECT_EQ(f.Open_Again(id, h), Dos_Access_Denied);
  chmod((dir.Path() + "/Game One.scn").c_str(), 0644);
  dir.Make_File("new", "another file, same name");  // renamed over it, as programs save
  rename((dir.Path() + "/new").c_str(), (dir.Path() + "/Game One.scn").c_str());
  EXPECT_EQ(f.Open_Again(id, h), Dos_Sharing_Violation);
  unlink((dir.Path() + "/Game One.scn").c_str());
  EXPECT_EQ(f.Open_Again(id, h), Dos_File_Not_Found);
}

// ---- system calls that fail ----

using fake::Call_Faults;
using fake::faults;
using fake::Faulty_Calls;
const dos_detail::Host_Calls& Real() {
  return dos_detail::Real_Calls();
}

class DosCallFaults : public ::testing::Test {
 protected:
  DosCallFaults() {
    dir.Make_File("data.bin", "0123456789");
    dos = dir.Dos() + "DATA.BIN";
    dos_detail::Calls() = Faulty_Calls();
  }
  ~DosCallFaults() override { dos_detail::Calls() = Real(); }

  // Runs one step of the file services with `call` failing `times` times with `err`; the
  // step's result. The file is open (in `handle`) before the step, unless the step opens it.
  int Run(const std::string& step, const std::string& call, int err, int times) {
    File_Service& f = Host_Files();
    handle = -1;
    const bool opens = step == "open" || step == "open again" || step == "open host";
    if (!opens) {
      EXPECT_EQ(f.Open(dos, handle), Dos_Ok);
    }
    faults = Call_Faults{};
    faults.call = call, faults.err = err, faults.times = times;
    char buf[4] = {};
    int done = 0, e = -1;
    int64_t length = 0;
    File_Identity now;
    if (step == "open") e = f.Open(dos, handle);
    if (step == "open again") e = f.Open_Again(id, handle);
    if (step == "open host") e = f.Open_Host_Path(dir.Host("data.bin"), Open_Mode::Read, handle);
    if (step == "read") e = f.Read(handle, buf, 4, done);
    if (step == "write") e = f.Write(handle, "ab", 2, done);
    if (step == "seek") e = f.Seek(handle, 8);
    if (step == "identity") e = f.Identity(handle, now);
    if (step == "length") e = f.Length(handle, length);
    if (step == "flush") e = f.Flush(handle);
    if (step == "close") e = f.Close(handle);
    made = faults.made;
    faults = Call_Faults{};
    if (e == Dos_Ok && step == "read") {
      EXPECT_EQ(std::string(buf, 4), "0123");
    }
    if (e == Dos_Ok && step == "write") {
      EXPECT_EQ(done, 2);
    }
    if (e == Dos_Ok && step == "length") {
      EXPECT_EQ(length, 10);
    }
    if (e == Dos_Ok && step == "identity") {
      EXPECT_TRUE(now == id);
    }
    // The handle the step found open, or opened, is closed again.
    if (step != "close" && (!opens || e == Dos_Ok)) {
      EXPECT_EQ(f.Close(handle), Dos_Ok);
    }
    return e;
  }

  void SetUp() override {
    int h = -1;
    ASSERT_EQ(Host_Files().Open(dos, h), Dos_Ok);
    ASSERT_EQ(Host_Files().Identity(h, id), Dos_Ok);
    ASSERT_EQ(Host_Files().Close(h), Dos_Ok);
  }

  fake::Temp_Dir dir;
  std::string dos;
  File_Identity id;
  int handle = -1;
  std::map<std::string, int> made;  // calls of the last step
};

TEST_F(DosCallFaults, AnInterruptedCallIsMadeAgain) {
  const struct {
    const char* step;
    const char* call;
  } cases[] = {
      {"open", "stat"},        {"open", "open"},       {"open", "fstat"},
      {"open", "fcntl"},       {"open again", "stat"}, {"open again", "open"},
      {"open again", "fstat"}, {"open host", "stat"},  {"open host", "open"},
      {"read", "read"},        {"write", "write"},     {"seek", "lseek"},
      {"identity", "fstat"},   {"length", "fstat"},    {"flush", "fsync"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + ": " + c.call);
    Run(c.step, c.call, 0, 0);
    const int calls = made[c.call];
    EXPECT_EQ(Run(c.step, c.call, EINTR, 3), Dos_Ok);
    EXPECT_EQ(made[c.call], calls + 3);
  }
  // An interrupted close has closed the file: done, and never made again (the handle may
  // already belong to another file).
  EXPECT_EQ(Run("close", "close", EINTR, 1), Dos_Ok);
  EXPECT_EQ(made["close"], 1);
  EXPECT_EQ(dir.Read_File("data.bin"), "ab23456789");  // the interrupted write went in once
}

TEST_F(DosCallFaults, EveryFailedCallReportsItsErrno) {
  const struct {
    const char* step;
    const char* call;
    int err;
    int dos;
  } cases[] = {
      {"open", "stat", EIO, Dos_Read_Fault},
      {"open", "stat", EACCES, Dos_Access_Denied},
      {"open", "stat", ENOENT, Dos_File_Not_Found},
      {"open", "open", EIO, Dos_Read_Fault},
      {"open", "open", EMFILE, Dos_Too_Many_Open_Files},
      {"open", "open", ETXTBSY, Dos_Access_Denied},
      {"open", "fstat", EIO, Dos_Read_Fault},
      {"open", "fstat", EOVERFLOW, Dos_Access_Denied},
      {"open", "fcntl", EIO, Dos_Read_Fault},
      {"open again", "stat", ENOENT, Dos_File_Not_Found},
      {"open again", "stat", ENOTDIR, Dos_Path_Not_Found},
      {"open again", "stat", EACCES, Dos_Access_Denied},
      {"open again", "stat", EIO, Dos_Read_Fault},
      {"open again", "fstat", EIO, Dos_Read_Fault},
      {"open host", "stat", ENOENT, Dos_File_Not_Found},
      {"open host", "stat", EIO, Dos_Read_Fault},
      {"open host", "open", EACCES, Dos_Access_Denied},
      {"read", "read", EIO, Dos_Read_Fault},
      {"write", "write", EIO, Dos_Write_Fault},
      {"write", "write", ENOSPC, Dos_Short_Write},
      {"seek", "lseek", EIO, Dos_Read_Fault},
      {"identity", "fstat", EIO, Dos_Read_Fault},
      {"length", "fstat", EIO, Dos_Read_Fault},
      {"flush", "fsync", EIO, Dos_Write_Fault},
      {"flush", "fsync", ENOSPC, Dos_Short_Write},
      {"close", "close", EIO, Dos_Write_Fault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + ": " + c.call + " errno " + std::to_string(c.err));
    EXPECT_EQ(Run(c.step, c.call, c.err, 1), c.dos);
  }
  // No failed open leaves a handle behind.
  for (const char* call : {"open", "fstat", "fcntl"}) {
    SCOPED_TRACE(call);
    Run("open", call, EIO, 1);
    EXPECT_EQ(made["close"], std::string(call) == "open" ? 0 : 1);
  }
  // A loaded file gone with its directory: the path is not found.
  dir.Make_Dir("sub");
  dir.Make_File("sub/g.bin", "g");
  File_Service& f = Host_Files();
  int h = -1;
  File_Identity gone;
  ASSERT_EQ(f.Open(dir.Dos() + "SUB\\G.BIN", h), Dos_Ok);
  ASSERT_EQ(f.Identity(h, gone), Dos_Ok);
  ASSERT_EQ(f.Close(h), Dos_Ok);
  ASSERT_EQ(std::rename(dir.Host("sub").c_str(), dir.Host("moved").c_str()), 0);
  EXPECT_EQ(f.Open_Again(gone, h), Dos_Path_Not_Found);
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
    int Length(int, int64_t&) override { return 0; }
    int Open_Again(const File_Identity&, int&) override { return 2; }
    int Save(int, const std::vector<Save_Span>&, Save_Step&) override { return 0; }
    void Release_Held() override {}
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
