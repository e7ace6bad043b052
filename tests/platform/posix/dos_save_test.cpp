// The file services' all-or-nothing save and its lock, on a real temporary directory: what a
// save keeps of the file, when it writes nothing, every failing host call, and two saves that
// meet.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_detail.h"
#include "support/posix/call_faults.h"
#include "support/posix/child_process.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;

std::string Random_Bytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d != nullptr ? readdir(d) : nullptr)
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
  if (d != nullptr) closedir(d);
  return names;
}

// A file as the records load it, and the two stretches a save of it changes.
struct Loaded {
  File_Identity id;
  std::string old_bytes, new_bytes;
  std::string a_loaded, a_saved, b_loaded, b_saved;
  std::vector<Save_Span> spans;

  Loaded(const std::string& host_path, const std::string& bytes) : old_bytes(bytes) {
    int h = -1;
    EXPECT_EQ(Host_Files().Open_Host_Path(host_path, Open_Mode::Read_Write, h), Dos_Ok);
    EXPECT_EQ(Host_Files().Identity(h, id), Dos_Ok);
    EXPECT_EQ(Host_Files().Close(h), Dos_Ok);
    a_loaded = bytes.substr(264, 28), b_loaded = bytes.substr(11642, 42);
    a_saved = Random_Bytes(28, 90), b_saved = Random_Bytes(42, 91);
    new_bytes = bytes;
    new_bytes.replace(264, 28, a_saved);
    new_bytes.replace(11642, 42, b_saved);
    spans = {{264, a_loaded.data(), a_saved.data(), 28},
             {11642, b_loaded.data(), b_saved.data(), 42}};
  }

  // Open_Again, Save and Close; the first failure's code, and where a Save stopped.
  int Save(Save_Step* stopped = nullptr) {
    File_Service& f = Host_Files();
    int h = -1;
    if (int e = f.Open_Again(id, h)) return e;
    Save_Step step = Save_Step::Checking;
    const int e = f.Save(h, spans, step);
    if (stopped != nullptr) *stopped = step;
    const int closed = f.Close(h);
    return e != Dos_Ok ? e : closed;
  }
};

TEST(DosSave, ReplacesTheFileWholeWithItsModeAndKeepsTheLinkToIt) {
  fake::Temp_Dir dir;
  dir.Make_Dir("real");
  const std::string bytes = Random_Bytes(20000, 1);
  dir.Make_File("real/g.eml", bytes);
  chmod(dir.Host("real/g.eml").c_str(), 0640);
  ASSERT_EQ(symlink("real/g.eml", dir.Host("link.eml").c_str()), 0);
  struct stat before;
  stat(dir.Host("real/g.eml").c_str(), &before);

  Loaded file(dir.Host("link.eml"), bytes);
  EXPECT_EQ(file.Save(), Dos_Ok);

  EXPECT_EQ(dir.Read_File("real/g.eml"), file.new_bytes);
  struct stat after, link;
  ASSERT_EQ(stat(dir.Host("real/g.eml").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
  ASSERT_EQ(lstat(dir.Host("link.eml").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link is still a link";
  EXPECT_EQ(Entries(dir.Host("real")), std::set<std::string>{"g.eml"}) << "no copy left";
}

TEST(DosSave, TheCopyAKilledSaveLeftIsRemovedByTheNext) {
  fake::Temp_Dir dir;
  const std::string bytes = Random_Bytes(12000, 9);
  dir.Make_File("g.eml", bytes);
  dir.Make_File("other", "not ours");
  // Left by a killed save, or put there as a link by someone else: removed, never written
  // through.
  ASSERT_EQ(symlink("other", dir.Host(".g.eml.korvelin-save").c_str()), 0);
  Loaded file(dir.Host("g.eml"), bytes);
  EXPECT_EQ(file.Save(), Dos_Ok);
  EXPECT_EQ(dir.Read_File("g.eml"), file.new_bytes);
  EXPECT_EQ(dir.Read_File("other"), "not ours");
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"g.eml", "other"}));
}

// A name as long as a directory entry may be leaves no room to add to it: the copy's name is
// then cut, and still tells the file from another whose name begins the same.
TEST(DosSave, AFileWithTheLongestNameIsSavedToo) {
  fake::Temp_Dir dir;
  const std::string bytes = Random_Bytes(12000, 10);
  const std::string first = std::string(NAME_MAX - 4, 'a') + ".eml",
                    second = std::string(NAME_MAX - 4, 'a') + ".EML";
  for (const std::string& name : {first, second}) {
    SCOPED_TRACE(name.substr(NAME_MAX - 4));
    dir.Make_File(name, bytes);
    Loaded file(dir.Host(name), bytes);
    EXPECT_EQ(file.Save(), Dos_Ok);
    EXPECT_TRUE(dir.Read_File(name) == file.new_bytes);
  }
  EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{first, second})) << "no copy left";
}

TEST(DosSave, WritesNothingIntoAFileThatChangedOrHasOtherNames) {
  const std::string bytes = Random_Bytes(12100, 2);
  const struct {
    const char* what;
    void (*change)(const fake::Temp_Dir& dir);
    int code;
  } cases[] = {
      {"a changed byte in a span",
       [](const fake::Temp_Dir& d) {
         FILE* f = std::fopen(d.Host("g.eml").c_str(), "r+b");
         std::fseek(f, 11680, SEEK_SET);
         std::fputc(std::fgetc(f) ^ 1, f);
         std::fclose(f);
       },
       Dos_Sharing_Violation},
      {"cut before the last span",
       [](const fake::Temp_Dir& d) { ASSERT_EQ(truncate(d.Host("g.eml").c_str(), 11683), 0); },
       Dos_Short_Read},
      {"a hard link",
       [](const fake::Temp_Dir& d) {
         ASSERT_EQ(link(d.Host("g.eml").c_str(), d.Host("other.eml").c_str()), 0);
       },
       Dos_Access_Denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Temp_Dir dir;
    dir.Make_File("g.eml", bytes);
    Loaded file(dir.Host("g.eml"), bytes);
    c.change(dir);
    const std::string changed = dir.Read_File("g.eml");
    const std::set<std::string> entries = Entries(dir.Path());
    Save_Step step = Save_Step::Writing;
    EXPECT_EQ(file.Save(&step), c.code);
    EXPECT_EQ(step, c.code == Dos_Access_Denied ? Save_Step::Other_Names : Save_Step::Checking);
    EXPECT_EQ(dir.Read_File("g.eml"), changed);
    EXPECT_EQ(Entries(dir.Path()), entries);
  }
}

TEST(DosSave, AsAnotherUserWritesNothingWhereTheCopyCannotBeMadeOrKeptAsTheFileIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  fake::Temp_Dir dir;
  chmod(dir.Path().c_str(), 0755);
  const std::string bytes = Random_Bytes(12000, 3);
  // A directory only its owner may write, and one anyone may: the file is root's in both, and
  // anyone may write it.
  dir.Make_Dir("closed");
  dir.Make_Dir("open");
  chmod(dir.Host("open").c_str(), 0777);
  for (const char* f : {"closed/g.eml", "open/g.eml"}) {
    dir.Make_File(f, bytes);
    chmod(dir.Host(f).c_str(), 0666);
  }
  const struct {
    const char* file;
    Save_Step step;
  } cases[] = {{"closed/g.eml", Save_Step::Creating}, {"open/g.eml", Save_Step::Keeping_Owner}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fake::Child_Result r = fake::In_Child([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0) return std::string("no setuid");
      Loaded file(dir.Host(c.file), bytes);
      Save_Step step = Save_Step::Writing;
      const int e = file.Save(&step);
      return std::to_string(e) + " " + std::to_string(static_cast<int>(step));
    });
    EXPECT_EQ(r.out, "5 " + std::to_string(static_cast<int>(c.step)));
    EXPECT_EQ(dir.Read_File(c.file), bytes);
    EXPECT_EQ(Entries(dir.Host(std::string(c.file).substr(0, std::string(c.file).find('/')))),
              std::set<std::string>{"g.eml"});
  }
}

TEST(DosSave, OnAFullDiskWritesNothing) {
  // A sparse game whose blocks lie in holes, on a file system with no room left: writing the
  // blocks in place would fail part-way; the copy fails before the file is touched.
  fake::Temp_Dir dir;
  dir.Make_Dir("mnt");
  const std::string mnt = dir.Host("mnt");
  const fake::Child_Result r = fake::In_Child([&] {
    if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("skip: no mount namespace");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
      return std::string("skip: cannot mount");
    const std::string game = mnt + "/g.eml";
    const int fd = open(game.c_str(), O_CREAT | O_WRONLY, 0644);
    std::string head = Random_Bytes(4096, 8);
    if (write(fd, head.data(), head.size()) != 4096 || ftruncate(fd, 40000) != 0)
      return std::string("no file");
    close(fd);
    const std::string bytes = fake::Temp_Dir::Read_Host(game);
    const int filler = open((mnt + "/filler").c_str(), O_CREAT | O_WRONLY, 0644);
    const std::string block(4096, 'x');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
    Loaded file(game, bytes);
    Save_Step step = Save_Step::Checking;
    const int e = file.Save(&step);
    const bool same = fake::Temp_Dir::Read_Host(game) == bytes;
    return std::to_string(e) + " " + std::to_string(static_cast<int>(step)) + " " +
           (same ? "unchanged" : "changed") + " " + std::to_string(Entries(mnt + "/").size());
  });
  if (r.out.starts_with("skip")) GTEST_SKIP() << r.out;
  EXPECT_EQ(r.out, "101 " + std::to_string(static_cast<int>(Save_Step::Writing)) + " unchanged 2");
}

TEST(DosSave, EveryFailingHostCallLeavesTheOldFileOrTheWholeNewOne) {
  int runs = 0, old_kept = 0, new_left = 0;
  for (int err : {EIO, ENOSPC, EACCES, ENOMEM, EINTR}) {
    for (int k = 0;; ++k) {
      SCOPED_TRACE("errno " + std::to_string(err) + " at call " + std::to_string(k));
      fake::Temp_Dir dir;
      const std::string bytes = Random_Bytes(70000, 4);  // more than one chunk of the copy
      dir.Make_File("g.eml", bytes);
      Loaded file(dir.Host("g.eml"), bytes);
      dos_detail::Save_Lock_Wait() = 100;
      int e = 0;
      Save_Step step = Save_Step::Checking;
      std::string failed;
      {
        fake::Scoped_Faulty_Calls faulty;
        fake::faults.nth = k;
        fake::faults.err = err;
        e = file.Save(&step);
        failed = fake::faults.failed;
      }
      dos_detail::Save_Lock_Wait() = Save_Lock_Wait_Ms;
      ++runs;
      const std::string now = dir.Read_File("g.eml");
      if (e == Dos_Ok) {
        EXPECT_EQ(now, file.new_bytes);
        if (failed.empty()) break;  // the save made fewer calls than k: every one was tried
      } else if (step == Save_Step::Flushing_Directory) {
        EXPECT_EQ(now, file.new_bytes) << "renamed, not known to be on the disk";
        ++new_left;
      } else {
        EXPECT_EQ(now, bytes) << "failed at " << failed;
        ++old_kept;
      }
      // The copy never outlives a save that failed, and an interrupted call never fails one.
      EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"g.eml"}) << failed;
      if (err == EINTR) {
        EXPECT_EQ(e, Dos_Ok) << failed;
      }
      ASSERT_LT(k, 200) << "a save makes fewer calls";
    }
  }
  std::printf(
      "[ faults   ] %d runs: old file kept %d, new file left by a failed directory flush %d\n",
      runs, old_kept, new_left);
  EXPECT_GT(old_kept, 0);
}

TEST(DosSave, ASecondSaveWaitsForTheFirstThenReports) {
  fake::Temp_Dir dir;
  const std::string bytes = Random_Bytes(12000, 5);
  dir.Make_File("g.eml", bytes);
  Loaded file(dir.Host("g.eml"), bytes);
  dos_detail::Save_Lock_Wait() = 200;
  File_Service& f = Host_Files();
  int first = -1, second = -1;
  ASSERT_EQ(f.Open_Again(file.id, first), Dos_Ok);
  // Two handles of one program exclude each other as two programs do.
  EXPECT_EQ(f.Open_Again(file.id, second), Dos_Lock_Violation);
  EXPECT_EQ(f.Close(first), Dos_Ok);
  EXPECT_EQ(f.Open_Again(file.id, second), Dos_Ok);
  EXPECT_EQ(f.Close(second), Dos_Ok);
  dos_detail::Save_Lock_Wait() = Save_Lock_Wait_Ms;
  EXPECT_EQ(dir.Read_File("g.eml"), bytes);
}

// Another program's save, in a child: it takes the lock, tells us, waits, saves and ends.
pid_t Save_In_Child(Loaded& file, int& told) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int h = -1;
    if (Host_Files().Open_Again(file.id, h) != Dos_Ok) _exit(1);
    if (write(fds[1], "L", 1) != 1) _exit(2);
    usleep(200 * 1000);
    Save_Step step;
    _exit(Host_Files().Save(h, file.spans, step) == Dos_Ok && Host_Files().Close(h) == Dos_Ok ? 0
                                                                                              : 3);
  }
  close(fds[1]);
  char c = 0;
  told = read(fds[0], &c, 1) == 1 && c == 'L';
  close(fds[0]);
  return pid;
}

TEST(DosSave, AWaiterFindsThePlaceOfTheFileGivenToTheNewOne) {
  fake::Temp_Dir dir;
  const std::string bytes = Random_Bytes(12000, 6);
  dir.Make_File("g.eml", bytes);
  Loaded file(dir.Host("g.eml"), bytes);

  // A save of the loaded file waits, then finds another file in its place: nothing written.
  int told = 0;
  pid_t child = Save_In_Child(file, told);
  ASSERT_TRUE(told);
  int h = -1;
  EXPECT_EQ(Host_Files().Open_Again(file.id, h), Dos_Sharing_Violation);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read_File("g.eml"), file.new_bytes);

  // A held open waits, then holds the new file and reads what the other save left.
  Loaded again(dir.Host("g.eml"), file.new_bytes);
  child = Save_In_Child(again, told);
  ASSERT_TRUE(told);
  ASSERT_EQ(Host_Files().Open_Host_Path(dir.Host("g.eml"), Open_Mode::Read_Write_Held, h), Dos_Ok);
  std::string read_back(again.new_bytes.size(), '\0');
  int done = 0;
  EXPECT_EQ(Host_Files().Read(h, read_back.data(), static_cast<int>(read_back.size()), done),
            Dos_Ok);
  EXPECT_EQ(read_back, again.new_bytes);
  EXPECT_EQ(Host_Files().Close(h), Dos_Ok);
  Host_Files().Release_Held();
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
}

// Whether another open file of the same file could take the lock now.
bool Lockable(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  const bool free = fcntl(fd, F_OFD_SETLK, &whole) == 0;
  close(fd);
  return free;
}

TEST(DosSave, AHeldFileStaysLockedFromItsLoadToItsSave) {
  fake::Temp_Dir dir;
  const std::string bytes = Random_Bytes(12000, 7);
  dir.Make_File("g.eml", bytes);
  const std::string path = dir.Host("g.eml");
  File_Service& f = Host_Files();
  int h = -1;
  ASSERT_EQ(f.Open_Host_Path(path, Open_Mode::Read_Write_Held, h), Dos_Ok);
  File_Identity id;
  ASSERT_EQ(f.Identity(h, id), Dos_Ok);
  ASSERT_EQ(f.Close(h), Dos_Ok);  // the load is over; the hold is not
  EXPECT_FALSE(Lockable(path));

  // The save of the held file goes through the hold: no wait on ourselves.
  Loaded file(path, bytes);
  EXPECT_EQ(file.Save(), Dos_Ok);
  EXPECT_EQ(dir.Read_File("g.eml"), file.new_bytes);
  EXPECT_TRUE(Lockable(path)) << "the save let go of the old file and its new one";

  // Let go without a save.
  ASSERT_EQ(f.Open_Host_Path(path, Open_Mode::Read_Write_Held, h), Dos_Ok);
  ASSERT_EQ(f.Close(h), Dos_Ok);
  EXPECT_FALSE(Lockable(path));
  f.Release_Held();
  EXPECT_TRUE(Lockable(path));
}

}  // namespace
