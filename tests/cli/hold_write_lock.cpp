// hold_write_lock FILE NEW: plays a writer of FILE caught in the middle of
// a write in place, for as long as a test wants, so that the test can show
// that the command's readers wait for it instead of reading.
//
// Takes the writers' lock of FILE (held_file.h), writes the first half of
// NEW's bytes over it and cuts it there, a file that no reader may load,
// and says "held" on standard output. At the next line on standard input
// it writes all of NEW's bytes, lets go of the lock and says "let go".
// Exit status 1, with the reason on standard error, when FILE cannot be
// locked (another writer holds it) or written.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/cli/held_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hold_write_lock FILE NEW\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in || bytes.empty()) {
    std::cerr << "hold_write_lock: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::string problem;
  {
    HeldFile file;
    if (!file.Lock(argv[1], &problem) || !file.Write(bytes.substr(0, bytes.size() / 2), &problem)) {
      std::cerr << "hold_write_lock: " << problem << "\n";
      return 1;
    }
    std::cout << "held" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    if (!file.Write(bytes, &problem)) {
      std::cerr << "hold_write_lock: " << problem << "\n";
      return 1;
    }
  }
  std::cout << "let go" << std::endl;
  return 0;
}
