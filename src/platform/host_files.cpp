#include "platform/host_files.h"

#include "platform/host_files_detail.h"

namespace platform {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Equal_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

bool Name_Choice::Consider(std::string_view entry) {
  if (!Equal_Ignoring_Case(entry, name_)) return true;
  if (entry == name_) {
    chosen_ = entry;
    return false;
  }
  if (chosen_.empty() || entry < chosen_) chosen_ = entry;
  return true;
}

std::string Host_Name_Ignoring_Case(std::string_view dir, std::string_view name) {
  Name_Choice choice(name);
  host_files_detail::For_Each_Entry(dir,
                                    [&](std::string_view entry) { return choice.Consider(entry); });
  return choice.Chosen();
}

}  // namespace platform
