#include "support/temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/dos.h"

namespace fake {

Temp_Dir::Temp_Dir() {
  char pattern[] = "/tmp/kvXXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(pattern) + "/";
}

Temp_Dir::~Temp_Dir() {
  std::error_code ignored;
  // Make everything writable again first, so read-only entries go too.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string Temp_Dir::Dos() const {
  std::string dos;
  if (platform::Dos_Path_Of(path_, dos) != platform::Dos_Ok)
    throw std::runtime_error("no DOS name for " + path_);
  return dos + "\\";
}

void Temp_Dir::Make_File(std::string_view relative, std::string_view bytes) {
  std::ofstream out(Host(relative), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + Host(relative));
}

void Temp_Dir::Make_Dir(std::string_view relative) {
  std::filesystem::create_directories(Host(relative));
}

std::string Temp_Dir::Read_Host(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Scoped_Cwd::Scoped_Cwd(const std::string& host_dir) {
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(host_dir);
}

Scoped_Cwd::~Scoped_Cwd() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace fake
