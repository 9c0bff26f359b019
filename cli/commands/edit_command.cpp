// edit FILE: the value as pretty text in the user's editor, read back and
// saved through the module when it changed, as crontab -e does it: text
// that does not read, or a value the module refuses, goes back to the
// editor with the error on "--" lines at the top.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cli/commands/commands.h"
#include "cli/platform/editor.h"
#include "client/session/exit_status.h"
#include "client/session/lingo_call.h"
#include "client/session/module_calls.h"
#include "cli/careful_write/piped_file.h"
#include "cli/platform/platform.h"
#include "client/forms/pretty_print.h"
#include "cli/careful_write/safe_write.h"
#include "client/session/utf8_path.h"
#include "valuetext/parse_error.h"

namespace cli {
namespace {

// Lingo's comment mark: the lines that carry the error, and that reading
// the text skips.
constexpr std::string_view kCommentMark = "--";

std::string WithoutCommentLines(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // a byte order mark some editors add
  size_t start = 0;
  while (std::string_view(text).substr(start).starts_with(kCommentMark)) {
    const size_t end = text.find('\n', start);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return text.substr(start);
}

std::string AsCommentLines(const std::string& text) {
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines += std::string(kCommentMark) + " " + line + "\n";
  }
  return lines;
}

// "line L, column C" of the character at `column` (from 1) in the text.
std::string PlaceOf(std::string_view text, size_t column) {
  size_t line = 1, inLine = 0, characters = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // inside a character
    if (++characters == column) break;
    if (c == '\n') {
      ++line;
      inLine = 0;
    } else {
      ++inLine;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(inLine + 1);
}

// A file name of safe letters, so that the editor shows which file it is.
std::string TextFileName(const std::string& file) {
  std::string name = Utf8FromPath(PathFromUtf8(file).filename());
  for (char& c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    if (!safe) c = '_';
  }
  return (name.empty() ? "value" : name) + ".txt";
}

bool WriteText(const std::string& file, const std::string& text) {
  std::ofstream out(PathFromUtf8(file), std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

class EditRun {
 public:
  EditRun(ModuleCalls& calls, const EditCommand& command, Streams& io)
      : command_(command), io_(io), calls_(calls), value_(calls.host()) {}

  ~EditRun() {
    if (folder_.empty()) return;
    if (keepText_) {
      // The user's edit is not lost with the temporary folder.
      io_.err << "stashbox: the edited text is kept in " << textFile_ << '\n';
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(PathFromUtf8(folder_), ignored);
  }

  int Run() {
    if (command_.file == "-") {
      return UsageError(io_.err, "edit needs a file to write back; standard input is none");
    }
    file_ = ModuleFileFor(command_.file, command_.prefsFolder);
    if (const CallResult loaded = calls_.Load(file_, value_); !loaded.ok()) {
      return Report(loaded, io_.err);
    }
    folder_ = MakePrivateFolder();
    if (folder_.empty()) {
      io_.err << "stashbox: cannot make a temporary folder for the text to edit\n";
      return kExitModuleFault;
    }
    textFile_ = Utf8FromPath(PathFromUtf8(folder_) / TextFileName(file_.shown));
    const std::string original = PrettyValueText(calls_.host(), value_.get()) + "\n";
    std::string offered = original, error;
    for (;;) {
      std::string edited;
      const std::string header =
          error.empty() ? std::string()
                        : AsCommentLines(error + "Mend the text and save it to try again, or leave "
                                                 "it as it is to give up.\n");
      if (const int status = Edit(header + offered, &edited); status != kExitOk) {
        return status;
      }
      if (edited == offered) {
        if (error.empty()) return kExitOk;  // nothing changed, nothing written
        io_.err << "stashbox: " << file_.shown << ": the text came back unchanged after the "
                << "error; the file is as it was\n";
        return kExitResultCode;
      }
      offered = edited;
      HeldValue changed(calls_.host());
      if (!Read(edited, &changed, &error)) continue;
      bool valueRefused = false;
      const CallResult saved = Save(changed, &valueRefused);
      if (saved.ok()) return kExitOk;
      if (!valueRefused) {
        keepText_ = true;
        return Report(saved, io_.err);
      }
      error = "stashbox: " + saved.Text() + "\n";  // the user may mend the value
    }
  }

 private:
  // Saved as set saves, under the folder's lock; the lock is not held while
  // the user edits, so the file is loaded again under it first: a change
  // that another writer made meanwhile is never overwritten.
  // *valueRefused tells the module's refusal of the new value, which the
  // user may mend, from a failure of the file or of the module.
  CallResult Save(HeldValue& changed, bool* valueRefused) {
    SafeWrite write;
    if (CallResult begun = write.Begin(file_, true); !begun.ok()) return begun;
    HeldValue now(calls_.host());
    if (CallResult loaded = calls_.Load(file_, now); !loaded.ok()) return loaded;
    if (!calls_.host().equal(now.get(), value_.get())) {
      return CallResult::Refused(
          "the file changed while it was being edited; it is as the other writer left it",
          file_.shown);
    }
    return write.Write([&](const ModuleFile& file) {
      CallResult saved = calls_.Save(file, changed.take(), file_.shown);
      *valueRefused = saved.code.has_value();
      return saved;
    });
  }

  int Edit(const std::string& text, std::string* edited) {
    if (!WriteText(textFile_, text)) {
      io_.err << "stashbox: cannot write the text to edit into " << textFile_ << '\n';
      return kExitModuleFault;
    }
    const std::string editor = EditorCommand();
    int status = 0;
    std::string problem;
    if (!RunEditor(editor, textFile_, &status, &problem)) {
      io_.err << "stashbox: " << problem << "; " << file_.shown << " is as it was\n";
      return kExitResultCode;
    }
    if (status != 0) {
      io_.err << "stashbox: the editor (" << editor << ") exited with status " << status << "; "
              << file_.shown << " is as it was\n";
      return kExitResultCode;
    }
    std::string bytes;
    if (!ReadWholeFile(textFile_, &bytes)) {
      io_.err << "stashbox: cannot read back the edited text " << textFile_ << "; "
              << file_.shown << " is as it was\n";
      return kExitResultCode;
    }
    *edited = WithoutCommentLines(std::move(bytes));
    return kExitOk;
  }

  bool Read(const std::string& text, HeldValue* value, std::string* error) {
    try {
      // The module would store a string cut short at a zero byte.
      *value->slot() = calls_.host().parse(text, valuetext::ZeroBytes::kRefused);
    } catch (const valuetext::ParseError& e) {
      std::string reason = e.what();
      if (const size_t colon = reason.find(": "); reason.starts_with("column ")) {
        reason.erase(0, colon + 2);
      }
      *error = "stashbox: the text does not read: " + PlaceOf(text, e.column()) + ": " + reason +
               "\n";
      return false;
    }
    return true;
  }

  const EditCommand& command_;
  Streams& io_;
  ModuleCalls& calls_;
  HeldValue value_;
  ModuleFile file_;
  std::string folder_;
  std::string textFile_;
  bool keepText_ = false;  // the edit could not be saved for another reason than its text
};

}  // namespace

int RunEdit(ModuleCalls& calls, const EditCommand& command, Streams& io) {
  EditRun run(calls, command, io);
  return run.Run();
}

}  // namespace cli
