// Network shares as drives. A folder on a share (\\server\share\...) has no drive letter, and the
// DOS view has nothing else to name a place by. DOS met shares as network drives, a letter each,
// and so does the view: each share met (the current folder's, or one a host path names) gets the
// highest letter that no drive of the system has, keeps it for the rest of the run, and is then a
// drive like any other, within DOS's path limits from its root. Not for use outside platform/.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

// No share has a letter yet.
void Init_Share_Drives();

// "\\server\share" of a path on a share ("\\server\share\...", "\\?\UNC\server\share\...", "/"
// for "\" too), and where the rest of the path starts; false for any other path.
bool Split_Share(std::string_view path, std::string& share, size_t& rest);

// The share's letter: the one it was given, else the highest letter free of drives and shares;
// 0 when every letter is taken.
char Share_Letter(const std::string& share);

// The share ("\\server\share") given this letter, or nullptr.
const std::string* Share_Of_Letter(char letter);

// Two names alike but for the case of letters, as Windows compares file names.
bool Same_Text(std::string_view a, std::string_view b);

}  // namespace platform::win
