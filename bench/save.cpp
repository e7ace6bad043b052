// One save of an e-mail game, now and before. Now: the records' save, all or nothing under the
// file's lock (a copy of the file with the blocks in place, flushed, renamed over it, the
// directory flushed). Before: the blocks written in place, five writes and a flush, as saves were
// made until they became all or nothing; written out here with the same system calls.
//
// Each iteration loads the game first (a save goes back to the file the last load read, and
// each save gives it a new one), as the command line does; BM_Load alone shows that share. The
// files are 12 100 bytes (a game as the game writes it) and 1 MB (to show what the copy costs
// as a file grows), in a temporary directory on the disk of /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "game/records.h"
#include "support/temp_dir.h"

namespace {

std::string Game_Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + 7);
  return bytes;
}

struct Game_File {
  fake::Temp_Dir dir;
  std::string path;
  explicit Game_File(size_t size) : path(dir.Host("game.eml")) {
    dir.Make_File("game.eml", Game_Bytes(size));
  }
};

void Load(const std::string& path, benchmark::State& state) {
  if (!LoadGameFile(GameFileKind::Email_Game,
                    HostGameFile(path, platform::Open_Mode::Read_Write_Held))
           .Ok())
    state.SkipWithError("load failed");
}

void BM_Load(benchmark::State& state) {
  Game_File file(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    Load(file.path, state);
    platform::The_Files().Release_Held();
  }
}

void BM_Save_Now(benchmark::State& state) {
  Game_File file(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    Load(file.path, state);
    ++GameFileRecords.TurnPrestige.turn;
    if (!SaveGameFile(GameFileKind::Email_Game,
                      HostGameFile(file.path, platform::Open_Mode::Read_Write))
             .Ok())
      state.SkipWithError("save failed");
    platform::The_Files().Release_Held();
  }
}

// The save as it was: the blocks in place, where a kill or a full disk between two writes left
// a mix of old and new.
void BM_Save_Before(benchmark::State& state) {
  Game_File file(static_cast<size_t>(state.range(0)));
  const auto& r = GameFileRecords;
  for (auto _ : state) {
    Load(file.path, state);
    platform::The_Files().Release_Held();
    const int fd = open(file.path.c_str(), O_RDWR | O_CLOEXEC);
    const struct {
      off_t at;
      const void* block;
      size_t size;
    } writes[] = {{0, r.EmlHead, sizeof r.EmlHead},
                  {264, &r.TurnState, sizeof r.TurnState},
                  {292, r.ScenarioHeader, sizeof r.ScenarioHeader},
                  {314, r.PlayerTable, sizeof r.PlayerTable},
                  {Eml_Prestige_Offset, &r.TurnPrestige, sizeof r.TurnPrestige}};
    for (const auto& w : writes)
      if (pwrite(fd, w.block, w.size, w.at) != static_cast<ssize_t>(w.size)) std::abort();
    if (fsync(fd) != 0 || close(fd) != 0) std::abort();
  }
}

BENCHMARK(BM_Load)->Arg(12100)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_Before)->Arg(12100)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_Now)->Arg(12100)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
