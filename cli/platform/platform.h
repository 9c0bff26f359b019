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

// A new, empty folder in the temporary folder that only this user can
// reach (UTF-8), or empty when none can be made.
std::string MakePrivateFolder();

}  // namespace cli
