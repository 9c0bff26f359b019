// An editor for the tests of stashbox edit, the same on every platform:
//   fake_editor [log LOG] [fail STATUS] [first FROM TO] [again FROM TO] FILE
// appends the text it was given to LOG, then replaces FROM by TO in the
// file: the `first` pair when the text carries no error lines (lines that
// begin with "--" at the top), the `again` pair when it does. `fail` exits
// with STATUS and leaves the file alone.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string log, first[2], again[2];
  int fail = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string word = argv[i];
    if (word == "log" && i + 2 < argc) {
      log = argv[++i];
    } else if (word == "fail" && i + 2 < argc) {
      fail = std::atoi(argv[++i]);
    } else if ((word == "first" || word == "again") && i + 3 < argc) {
      std::string* pair = word == "first" ? first : again;
      pair[0] = argv[++i];
      pair[1] = argv[++i];
    } else {
      return 101;
    }
  }
  const char* file = argv[argc - 1];
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 102;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!log.empty()) {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << "=== edit\n" << text;
  }
  if (fail != 0) return fail;
  const std::string* pair = text.starts_with("--") ? again : first;
  if (pair[0].empty()) return 0;
  const size_t at = text.find(pair[0]);
  if (at == std::string::npos) return 0;
  text.replace(at, pair[0].size(), pair[1]);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return out.flush() ? 0 : 103;
}
