// Windows: text for a console goes to it as whole strings of UTF-16.
//
// A console that is handed UTF-8 byte by byte, as the C runtime hands it an
// unbuffered stream, decodes each byte alone and shows a replacement
// character for every byte of an accented letter. This stream buffer keeps
// the text until a flush, converts it whole and writes it with one
// WriteConsoleW; a character cut by the end of the buffer waits for the next
// write. Pipes and files get the bytes unchanged, as before.
#pragma once

#include <windows.h>

#include <streambuf>

namespace cli {

class ConsoleOutput : public std::streambuf {
 public:
  explicit ConsoleOutput(HANDLE console);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Flush();

  HANDLE console_;
  char buffer_[4096];
};

// Puts a ConsoleOutput under std::cout and std::cerr where each is a
// console.
void WriteConsolesInWholeStrings();

}  // namespace cli
