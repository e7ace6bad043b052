#include "game/scenario_title.h"

#include <cstring>

#include "game/records.h"
#include "platform/dos.h"
#include "platform/host_files.h"
#include "platform/utf8.h"

namespace {

// Where Windows-1252 differs from Latin-1: the code points of 0x80-0x9F (0: not assigned).
constexpr char16_t Cp1252_High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string Utf8_Of_Cp1252(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    char32_t code = b;
    // Byte 0x80 takes table entry 0, U+20AC; 0x81 finds 0 there and becomes the replacement
    // character U+FFFD. Bytes outside 0x80-0x9F already equal their code points.
    if (b >= 0x80 && b < 0xA0) code = Cp1252_High[b - 0x80] ? Cp1252_High[b - 0x80] : U'\uFFFD';
    out += platform::Utf8_Of(code);
  }
  return out;
}

// The game's text files are a few kilobytes; more than this is not one of them.
constexpr int Max_Text_Size = 1 << 20;

// The whole file, or nothing when it cannot be read or is too large.
std::optional<std::string> Read_Host_File(const std::string& path) {
  platform::File_Service& files = platform::The_Files();
  int handle = -1;
  if (files.Open_Host_Path(path, platform::Open_Mode::Read, handle) != platform::Dos_Ok)
    return std::nullopt;
  std::optional<std::string> text;
  int64_t length = 0;
  // The length is checked before the buffer is allocated, which also keeps the cast to int in
  // range.
  if (files.Length(handle, length) == platform::Dos_Ok && length <= Max_Text_Size) {
    std::string bytes(static_cast<size_t>(length), '\0');
    int done = 0;
    if (files.Read(handle, bytes.data(), static_cast<int>(length), done) == platform::Dos_Ok) {
      // A read may deliver fewer bytes than asked; without this cut the text would end in zero
      // bytes.
      bytes.resize(static_cast<size_t>(done));
      text = std::move(bytes);
    }
  }
  files.Close(handle);
  return text;
}

}  // namespace

uint16_t TitleLineOfScenario(const GameFileBlocks& blocks) {
  uint16_t line = 0;
  std::memcpy(&line, blocks.ScenarioHeader + 4, sizeof line);
  return line;
}

std::optional<std::string> TextLine(std::string_view text, uint16_t line) {
  // Cutting here, before lines are counted, keeps a line behind the mark from being found. With no
  // mark, find gives npos and the whole text stays.
  text = text.substr(0, text.find('\x1A'));
  for (uint16_t n = 0; n < line; ++n) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    text.remove_prefix(end + 1);
  }
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  return Utf8_Of_Cp1252(text);
}

std::string TextFileName(std::string_view scenario_name) {
  const std::string_view stem = scenario_name.substr(0, scenario_name.rfind('.'));
  return stem.empty() ? std::string() : std::string(stem) + ".txt";
}

std::optional<std::string> TitleInTextFile(std::string_view text_path, uint16_t line) {
  const std::optional<std::string> text = Read_Host_File(std::string(text_path));
  return text ? TextLine(*text, line) : std::nullopt;
}

std::optional<std::string> ScenarioTitle(std::string_view scenario_path, uint16_t line) {
  const std::string_view dir = scenario_path.substr(0, platform::Host_Dir_Length(scenario_path));
  const std::string wanted = TextFileName(scenario_path.substr(dir.size()));
  if (wanted.empty()) return std::nullopt;
  const std::string name = platform::Host_Name_Ignoring_Case(dir, wanted);
  if (name.empty()) return std::nullopt;
  return TitleInTextFile(std::string(dir) + name, line);
}
