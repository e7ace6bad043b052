/*
 * Gives a test a directory of its own on the real disk, and a way to switch the working directory
 * and back. Paths are held as UTF-8 strings and turned into filesystem paths only at each library
 * call. The stored path ends in a separator, so names are simply appended to it.
 */
#include "support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "platform/dos.h"

namespace fake {
namespace {

// A path of the program's UTF-8, whatever the host's code page.
std::filesystem::path Fs(std::string_view utf8) {
  // The char8_t string tells the library that the bytes are UTF-8; a plain char string would be
  // read in the native encoding.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace

Temp_Dir::Temp_Dir() {
#ifdef _WIN32
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  const char separator = '\\';
#else
  const std::filesystem::path base = "/tmp";  // short, so deep trees stay within DOS's limits
  const char separator = '/';
#endif
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[16];
    // Two letters and six hex digits make eight characters, the longest base name DOS allows; 0xAB
    // gives "kv0000ab".
    std::snprintf(name, sizeof name, "kv%06x", static_cast<unsigned>(random() & 0xFFFFFF));
    std::error_code error;
    // Returns false for a name that already exists, so the loop draws another and the destructor
    // deletes only a directory made here.
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = Utf8(base / name) + separator;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

Temp_Dir::~Temp_Dir() {
  std::error_code ignored;
  // Make everything writable again first, so read-only entries go too.
  // Never throws: a destructor runs while a failed test unwinds.
  std::filesystem::recursive_directory_iterator it(Fs(path_), ignored), end;
  for (; it != end; it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // Ends only the permission pass; the removal below is still tried.
    if (ignored) break;
  }
  std::filesystem::remove_all(Fs(path_), ignored);
}

std::string Temp_Dir::Dos() const {
  std::string dos;
  if (platform::Dos_Path_Of(path_, dos) != platform::Dos_Ok)
    throw std::runtime_error("no DOS name for " + path_);
  return dos + "\\";
}

void Temp_Dir::Make_File(std::string_view relative, std::string_view bytes) {
  // Binary mode keeps line endings as given. The parent directory must exist, and an existing file
  // is replaced.
  std::ofstream out(Fs(Host(relative)), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Host(relative));
}

void Temp_Dir::Make_Dir(std::string_view relative) {
  std::filesystem::create_directories(Fs(Host(relative)));
}

std::string Temp_Dir::Read_Host(const std::string& host_path) {
  std::ifstream in(Fs(host_path), std::ios::binary);
  // A file that cannot be opened reads as an empty string, just like an empty one.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Scoped_Cwd::Scoped_Cwd(const std::string& host_dir) {
  // Must be saved before the change, since the destructor returns to it.
  previous_ = Utf8(std::filesystem::current_path());
  std::filesystem::current_path(Fs(host_dir));
}

Scoped_Cwd::~Scoped_Cwd() {
  std::error_code ignored;
  std::filesystem::current_path(Fs(previous_), ignored);
}

}  // namespace fake
