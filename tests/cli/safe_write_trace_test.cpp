// Every file-system call of each writing subcommand's own process, traced
// with strace: none reaches a name it writes, or a name below $TMPDIR, by
// more than its last part (a walk holds the folder and names only what is
// in it), and none opens a name for writing without refusing a link.
// Names anchored at /proc/self/fd/N are a held folder's or file's own;
// what the process reads elsewhere (the module, the C library's files) is
// not the walk's business. POSIX, where strace runs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_command.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using cli_test::readBytes;
using cli_test::runStashbox;

// One call as strace -y shows it: the call's name, its arguments split at
// the top level, and the whole line.
struct Call {
  std::string name;
  // Each argument keeps strace's own marks, the quotes round a string and the <path> after a
  // descriptor, because IsQuoted and FolderOf tell the two apart by them.
  std::vector<std::string> args;
  std::string line;
};

// Cuts at commas outside strings and brackets, so AT_FDCWD</tmp/a,b>, "c,d", O_RDONLY gives three
// arguments and not five.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      current += c;
      // A backslash takes the next character with it; otherwise the \" inside a string would end
      // it early, and a comma after that would split the argument.
      if (c == '\\' && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') quoted = true;
    // A structure such as {st_mode=S_IFREG, st_size=5} stays one argument, since its commas come
    // at depth 1.
    if (c == '{' || c == '[' || c == '(' || c == '<') ++depth;
    if (c == '}' || c == ']' || c == ')' || c == '>') --depth;
    if (c == ',' && depth == 0) {
      args.push_back(current);
      current.clear();
      // The space after the comma is dropped so that the next argument starts with its own first
      // character, which IsQuoted looks at.
      if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      continue;
    }
    current += c;
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

std::vector<Call> ReadTrace(const fs::path& trace) {
  std::vector<Call> calls;
  std::ifstream in(trace);
  // strace may pad the result with spaces, hence the " +" before the equals sign. The greedy group
  // runs to the last such place in the line, so a ") = " inside a string does not cut the
  // arguments short. Signal and exit lines do not match and are passed over; failed calls do match
  // and are judged too.
  static const std::regex kCall(R"(^([a-z0-9_]+)\((.*)\) += .*$)");
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, kCall)) continue;
    calls.push_back({match[1], SplitArguments(match[2]), line});
  }
  return calls;
}

// "3</tmp/x>" or "AT_FDCWD</tmp/x>": the folder a descriptor stands for.
std::string FolderOf(const std::string& arg) {
  // For "3</tmp/x>" the bracket is at 1 and the size is 9, so 6 characters from position 2 are
  // taken: /tmp/x. An argument without the mark gives "", which Fault reads as no folder.
  const size_t open = arg.find('<');
  if (open == std::string::npos || arg.back() != '>') return "";
  return arg.substr(open + 1, arg.size() - open - 2);
}

// The size check keeps a single quote character from counting as both ends. A string that strace
// cut short ends in dots after its quote and is not taken for a name.
bool IsQuoted(const std::string& arg) {
  return arg.size() >= 2 && arg.front() == '"' && arg.back() == '"';
}

// Works on the text alone, so it also serves names that do not exist and does not resolve links.
std::string Normal(const std::string& path) {
  return fs::path(path).lexically_normal().generic_string();
}

// The folder itself is not below itself, and the slash check keeps /t/tmpx from counting as below
// /t/tmp.
bool Below(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// Both members hold paths that went through Normal, since Fault compares them as plain text.
struct Written {
  std::vector<std::string> names;  // the files the run writes
  std::string temporary;           // $TMPDIR
};

// What is wrong with one call, or "".
std::string Fault(const Call& call, const Written& written) {
  // Each string is judged with the argument before it, where the *at calls carry their folder.
  // With /t/f.sbx written, openat(3</t>, "f.sbx") passes as one part of a held folder, while
  // openat(AT_FDCWD</w>, "/t/f.sbx") is a fault.
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (!IsQuoted(call.args[i])) continue;
    const std::string path = call.args[i].substr(1, call.args[i].size() - 2);
    // The empty check has to come before path.front() below. An execve names the program to run,
    // not a file being written.
    if (path.empty() || path.rfind("/proc/self/fd/", 0) == 0 || call.name == "execve") continue;
    const std::string folder = i > 0 ? FolderOf(call.args[i - 1]) : "";
    const bool relative = path.front() != '/';
    if (relative && folder.empty()) continue;  // not a name of the file system (a link's text)
    const std::string full = Normal(relative ? folder + "/" + path : path);
    const bool onePart = relative && path.find('/') == std::string::npos;
    if (!onePart) {
      for (const std::string& name : written.names) {
        if (full == name) return "reaches the written name " + name + " by its path";
      }
      if (Below(full, written.temporary)) return "reaches a name below $TMPDIR by its path";
    }
    if (call.name == "open" || call.name == "openat" || call.name == "creat") {
      // The conditional yields a temporary string, which this reference keeps alive to the end of
      // the block.
      const std::string& flags = i + 1 < call.args.size() ? call.args[i + 1] : "";
      const bool writes = flags.find("O_WRONLY") != std::string::npos ||
                          flags.find("O_RDWR") != std::string::npos ||
                          flags.find("O_CREAT") != std::string::npos ||
                          flags.find("O_TRUNC") != std::string::npos;
      // O_TMPFILE is let through because its path is a folder in which a nameless file is made, so
      // no entry of that name is opened for writing.
      if (writes && flags.find("O_NOFOLLOW") == std::string::npos &&
          flags.find("O_TMPFILE") == std::string::npos) {
        return "opens a name for writing and would follow a link";
      }
    }
  }
  return "";
}

struct Case {
  const char* name;
  std::vector<std::string> args;  // FILE, LINKED, LIST, NEW, OUT, FIFO, NAMEDFIFO stand in
  const char* input;              // standard input: "FILEBYTES", "VALUE" or null
  // Runs meant to fail have their traces judged as well.
  int status;
};

// FIFO and NAMEDFIFO are separate words because the test starts a reader only for FIFO; the
// NAMEDFIFO rows expect status 1 and run without one.
const Case kCases[] = {
    {"save over a file", {"save", "FILE", "[#a: 5]"}, nullptr, 0},
    {"save a new file", {"save", "NEW", "[#a: 5]"}, nullptr, 0},
    {"save to a FIFO", {"-o", "FIFO", "save", "-", "[#a: 5]"}, nullptr, 0},
    {"save piped out", {"save", "-", "[#a: 5]"}, nullptr, 0},
    {"save piped in", {"save", "FILE", "-"}, "VALUE", 0},
    {"set", {"set", "FILE", "a", "5"}, nullptr, 0},
    {"set hard-linked", {"set", "LINKED", "a", "5"}, nullptr, 0},
    {"set -o a file", {"set", "FILE", "a", "5", "-o", "OUT"}, nullptr, 0},
    {"set -o a FIFO", {"set", "FILE", "a", "5", "-o", "FIFO"}, nullptr, 0},
    {"set piped in and out", {"set", "-", "a", "5"}, "FILEBYTES", 0},
    {"set a name holding a FIFO", {"set", "NAMEDFIFO", "a", "5"}, nullptr, 1},
    {"insert", {"insert", "LIST", "a.1", "7"}, nullptr, 0},
    {"insert -o a file", {"insert", "LIST", "a.1", "7", "-o", "OUT"}, nullptr, 0},
    {"insert -o a FIFO", {"insert", "LIST", "a.1", "7", "-o", "FIFO"}, nullptr, 0},
    {"remove", {"remove", "FILE", "b"}, nullptr, 0},
    {"remove -o a file", {"remove", "FILE", "b", "-o", "OUT"}, nullptr, 0},
    {"remove -o a FIFO", {"remove", "FILE", "b", "-o", "FIFO"}, nullptr, 0},
    {"remove piped", {"remove", "-", "b"}, "FILEBYTES", 0},
    {"edit", {"edit", "FILE"}, nullptr, 0},
    {"edit -o a file", {"edit", "FILE", "-o", "OUT"}, nullptr, 0},
    {"edit -o a FIFO", {"edit", "FILE", "-o", "FIFO"}, nullptr, 0},
    {"edit a name holding a FIFO", {"edit", "NAMEDFIFO"}, nullptr, 1},
};

class TraceTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // A skip here, like a failed ASSERT below, keeps the test body from running.
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
    fs::create_directory(temporary_);
    ASSERT_EQ(runStashbox({"save", file_.string(), "[#a: 1, #b: 2]"}).status, 0);
    ASSERT_EQ(runStashbox({"save", linked_.string(), "[#a: 1, #b: 2]"}).status, 0);
    // The second name gives the file a link count of 2, which is what the LINKED row is about.
    fs::create_hard_link(linked_, folder_.path() / "second.sbx");
    ASSERT_EQ(runStashbox({"save", list_.string(), "[#a: [1, 2]]"}).status, 0);
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(namedFifo_.c_str(), 0600), 0);
    cli_test::writeBytes(value_, "[#a: 6]");
    // Copied after the save above, so that piped input holds the same stored bytes as FILE.
    cli_test::writeBytes(fileBytes_, readBytes(file_));
    cli_test::writeBytes(edited_, "[#a: 9, #b: 2]\n");
  }

  std::string Stand(const std::string& arg) const {
    if (arg == "FILE") return file_.string();
    if (arg == "LINKED") return linked_.string();
    if (arg == "LIST") return list_.string();
    if (arg == "NEW") return (folder_.path() / "new.sbx").string();
    if (arg == "OUT") return out_.string();
    if (arg == "FIFO") return fifo_.string();
    if (arg == "NAMEDFIFO") return namedFifo_.string();
    return arg;
  }

  // The names the run writes: FILE when it is changed in place, OUT, NEW.
  Written WrittenNames(const Case& c) const {
    Written written{{}, Normal(temporary_.string())};
    // With -o, or for save, the named input is not changed in place. So set FILE a 5 lists FILE,
    // set FILE a 5 -o OUT lists only OUT, and save FILE is brought back by the last condition
    // below.
    const bool toOutput =
        std::find(c.args.begin(), c.args.end(), "-o") != c.args.end() || c.args[0] == "save";
    for (const std::string& arg : c.args) {
      const std::string stood = Stand(arg);
      if (arg == "OUT" || arg == "FIFO" || arg == "NEW" || arg == "NAMEDFIFO" ||
          ((arg == "FILE" || arg == "LINKED" || arg == "LIST") && !toOutput) ||
          (arg == "FILE" && c.args[0] == "save")) {
        written.names.push_back(Normal(stood));
      }
    }
    return written;
  }

  // Stays first: members are initialized in the order of declaration, and the paths below are
  // built from it.
  TempDir folder_;
  const fs::path temporary_ = folder_.path() / "tmp";
  const fs::path file_ = folder_.path() / "f.sbx";
  const fs::path linked_ = folder_.path() / "linked.sbx";
  const fs::path list_ = folder_.path() / "list.sbx";
  const fs::path out_ = folder_.path() / "out.sbx";
  const fs::path fifo_ = folder_.path() / "fifo";
  const fs::path namedFifo_ = folder_.path() / "named-fifo";
  const fs::path value_ = folder_.path() / "value.txt";
  const fs::path fileBytes_ = folder_.path() / "bytes";
  const fs::path edited_ = folder_.path() / "edited.txt";
  const fs::path trace_ = folder_.path() / "trace";
};

TEST_P(TraceTest, EveryNameWrittenIsReachedThroughItsFolder) {
  const Case& c = GetParam();
  // Option -y prints the path behind each descriptor, which FolderOf needs. Without -f the child
  // processes, such as the editor, stay out of the trace. strace exits with the traced program's
  // status, so the status compared below is the command's.
  std::vector<std::string> line{
      "strace", "-y", "-qq", "-e", "trace=%file,%desc", "-o", trace_.string(), STASHBOX_PROGRAM};
  for (const std::string& arg : c.args) line.push_back(Stand(arg));
  ChildOptions options;
  options.environment = {"TMPDIR=" + temporary_.string(), "PATH=/usr/bin:/bin",
                         "EDITOR=cp '" + edited_.string() + "'",
                         // The leak checker cannot run under a tracer.
                         "ASAN_OPTIONS=detect_leaks=0"};
  options.error = (folder_.path() / "err").string();
  if (c.input != nullptr) {
    options.input = std::string(c.input) == "VALUE" ? value_.string() : fileBytes_.string();
  }
  // A reader for the FIFO, which a run's -o writes.
  const bool readsFifo = std::find(c.args.begin(), c.args.end(), "FIFO") != c.args.end();
  // The reader starts before the command, since opening a FIFO to write normally waits for a
  // reader. It ends once the writer closes, so it is waited for second, and before the ASSERT,
  // which would leave the test early.
  pid_t reader = -1;
  if (readsFifo)
    reader = startChild({"/bin/sh", "-c", "cat < '" + fifo_.string() + "' > /dev/null"});
  const int status = waitForChild(startChild(line, options));
  if (reader > 0) waitForChild(reader);
  ASSERT_EQ(status, c.status) << readBytes(options.error);

  const Written written = WrittenNames(c);
  const std::vector<Call> calls = ReadTrace(trace_);
  // An absent or unparsed trace would hold no faults and pass unnoticed.
  ASSERT_GT(calls.size(), 10u) << "nothing traced";
  std::string faults;
  for (const Call& call : calls) {
    if (const std::string fault = Fault(call, written); !fault.empty()) {
      // Faults are gathered rather than stopping at the first, so one failed run shows each
      // offending line.
      faults += fault + ": " + call.line + "\n";
    }
  }
  EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(Writers, TraceTest, testing::ValuesIn(kCases), [](const auto& info) {
  // Test names may hold only letters, digits and underscores, so "set -o a file" becomes
  // set__o_a_file. Case names must still differ after this change.
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace

#endif  // _WIN32
