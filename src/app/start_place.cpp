#include "app/start_place.h"

#include "platform/host.h"
#include "platform/host_files.h"

bool Enter_Start_Place(const std::vector<std::string>& args, std::string& start_file) {
  if (args.empty() || !platform::Standard_Streams_Interactive()) return false;
  std::string first;
  platform::Host_Entry_Kind first_kind = platform::Host_Entry_Kind::None;
  for (const std::string& arg : args) {
    std::string absolute;
    const platform::Host_Entry_Kind kind = platform::Host_Entry_At(arg, absolute);
    if (kind == platform::Host_Entry_Kind::None) return false;
    if (first.empty()) {
      first = absolute;
      first_kind = kind;
    }
  }
  const bool file = first_kind == platform::Host_Entry_Kind::File;
  const std::string folder = file ? first.substr(0, platform::Host_Dir_Length(first)) : first;
  if (!platform::Set_Current_Host_Dir(folder)) return false;
  start_file = file ? first : std::string();
  return true;
}
