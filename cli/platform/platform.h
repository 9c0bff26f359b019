// The little that differs between the platforms the command runs on: how it
// reads its arguments, sets up its standard streams and makes a private
// temporary folder.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The command line as UTF-8 text, the program name first.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes standard input, output and error pass bytes unchanged, so that
// UTF-8 text and line ends go out exactly as written, and a console shows
// that UTF-8 as the characters it stands for.
void UseBinaryStandardStreams();

// How the command meets signals. POSIX: a write past the size limit
// (ulimit -f) fails with its cause instead of killing the command with
// SIGXFSZ, so that the command can say so and leave the file as it was.
// Windows: Ctrl+C and Ctrl+Break end the command with the console's
// status for them, never 0, under Wine too.
void SetUpSignals();

// Windows: the user's temporary folder (UTF-8, %TEMP%), or empty.
std::string TemporaryFolderPath();

}  // namespace cli
