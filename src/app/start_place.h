// Where the full-screen program starts when it is given files or folders instead of a command:
// Explorer runs "korvelin.exe C:\...\ALEX.SCN" for a file dropped on the program or opened with
// it, and a Linux player may type "korvelin ~/pg2/SCENARIO".
#pragma once

#include <string>
#include <vector>

// Nothing is done, and false returned, unless standard input and output are a player's console
// or terminal and every argument names an existing file or folder. Then the first one's folder
// (the first one itself, when it is a folder) becomes the process's current directory, so every
// pick starts there as it starts in any current directory, and a file there is given back in
// `start_file` (its host path) for the picks it fits to start with the bar on it.
bool Enter_Start_Place(const std::vector<std::string>& args, std::string& start_file);
