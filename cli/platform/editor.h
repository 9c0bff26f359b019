// The user's editor, as crontab -e finds and starts it: $VISUAL, else
// $EDITOR, else the system's own (vi, or notepad on Windows). The setting
// is a command line of the user's own, so it runs through the shell (it
// may hold arguments, as in "code --wait"); the file is handed to it as an
// argument of its own and never becomes part of that command line's text.
#pragma once

#include <string>

namespace cli {

std::string EditorCommand();

// Runs the editor on the file (UTF-8) and waits for it: true with the
// exit status, false with `problem` when it could not be started.
bool RunEditor(const std::string& command, const std::string& file, int* status,
               std::string* problem);

}  // namespace cli
