// A fresh directory under /tmp (the user's temporary folder on Windows) for tests that go
// through the real file system; removed with everything in it when the object goes.
#pragma once

#include <string>
#include <string_view>

namespace fake {

class Temp_Dir {
 public:
  Temp_Dir();
  ~Temp_Dir();
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;

  // Host path, ending in "/".
  const std::string& Path() const { return path_; }
  // The directory's DOS path with a final "\" ("C:\TMP\KVAB12CD\").
  std::string Dos() const;
  // Host path of a name inside (relative, "/" between levels).
  std::string Host(std::string_view relative) const { return path_ + std::string(relative); }

  void Make_File(std::string_view relative, std::string_view bytes = "");
  void Make_Dir(std::string_view relative);
  std::string Read_File(std::string_view relative) const { return Read_Host(Host(relative)); }
  static std::string Read_Host(const std::string& host_path);

 private:
  std::string path_;
};

// Working directory changed for the lifetime of the object.
class Scoped_Cwd {
 public:
  explicit Scoped_Cwd(const std::string& host_dir);
  ~Scoped_Cwd();

 private:
  std::string previous_;
};

}  // namespace fake
