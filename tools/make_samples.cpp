// korvelin-samples DIR: writes the demo's game files into DIR, an existing directory, and lists
// them. A file already there is left alone and is an error: the tool never overwrites.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/samples.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvelin-samples DIR\n");
    return 64;
  }
  const std::string dir = argv[1];
  for (const samples::Sample_File& f : samples::Demo_Files()) {
    const std::string path = dir + "/" + f.name;
    std::FILE* out = std::fopen(path.c_str(), "wbx");  // x: fails if the file exists
    bool ok =
        out != nullptr && std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
    if (out != nullptr && std::fclose(out) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "korvelin-samples: %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    std::printf("  %-10s %s\n", f.name.c_str(), f.what.c_str());
  }
  return 0;
}
