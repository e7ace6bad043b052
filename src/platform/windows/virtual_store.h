// Windows' virtual store, as the game meets it. A 32-bit program without a manifest that asks for
// an execution level (the game), run without elevation, that writes a file under Program Files
// or Program Files (x86) has the write sent to the user's %LOCALAPPDATA%\VirtualStore\, the
// file's path from its drive's root below that, and from then on reads that copy before the one
// under Program Files. The game's new e-mail saves may exist only there. This program (64-bit,
// with a manifest) is never redirected, so it looks there itself: a folder under Program Files is
// listed with its store's entries (the store's where both have a name), and a file is opened
// where the game reads it. Not for use outside platform/.
#pragma once

#include <string>
#include <string_view>

namespace platform::win {

// Where the Program Files folders and the user's local application data are: the environment
// (ProgramFiles, ProgramFiles(x86), ProgramW6432, LOCALAPPDATA), else the known folders. The
// first use reads them when no call has.
void Init_Virtual_Store();

// The virtual store's place for an absolute host path under a Program Files folder (or the
// folder itself), with a final separator when the path had one; empty for any other path.
std::string Store_Place(std::string_view host_path);

// The entry the game sees at a host path: the store's, where the store has one of that name (a
// file or a folder), else the path as it is.
std::string Game_Copy(std::string_view host_path);

}  // namespace platform::win
