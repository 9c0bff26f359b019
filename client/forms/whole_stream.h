// The whole of an input stream as one text, read in large blocks: a
// character at a time, reading standard input costs more than all the
// work done with its text.
#pragma once

#include <istream>
#include <string>

namespace client {

// Appends what is left of `in` to `text`; false when reading failed (the
// stream is then bad).
bool ReadWholeStream(std::istream& in, std::string* text);

}  // namespace client
