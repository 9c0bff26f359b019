// The little that differs between the platforms the command runs on: how it
// reads its arguments and how it sets up its standard streams.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The command line as UTF-8 text, the program name first.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Makes standard input, output and error pass bytes unchanged, so that
// UTF-8 text and line ends go out exactly as written.
void useBinaryStandardStreams();

}  // namespace cli
