// edit FILE: the value as pretty text in the user's editor, read back and
// saved through the module when it changed, as crontab -e does it: text
// that does not read, or a value the module refuses, goes back to the
// editor with the error on "--" lines at the top.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cli/careful_write/piped_file.h"
#include "cli/careful_write/safe_write.h"
#include "cli/careful_write/temporary_folder.h"
#include "cli/careful_write/walked_names.h"
#include "cli/commands/file_examination.h"
#include "cli/commands/help_text.h"
#include "cli/commands/parameters.h"
#include "cli/commands/subcommand_list.h"
#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "cli/edge/value_arguments.h"
#include "cli/edge/value_text_error.h"
#include "cli/platform/editor.h"
#include "client/forms/pretty_print.h"
#include "client/session/module_calls.h"
#include "client/session/utf8_path.h"
#include "valuetext/parse_error.h"

using client::ModuleCalls;
using client::ModuleFile;
using client::ModuleFileFor;
using client::PrettyValueText;
using hostsim::HeldValue;
using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;

namespace cli {
namespace {

struct EditCommand {
  std::string file;
  bool prefsFolder = false;
  std::string output;  // -o OUT: the edited value goes there, FILE stays
};

// Lingo's comment mark: the lines that carry the error, and that reading
// the text skips.
constexpr std::string_view kCommentMark = "--";

// The text without the comment lines at its top, whose number goes to
// *skipped.
std::string WithoutCommentLines(std::string text, size_t* skipped) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // a byte order mark some editors add
  size_t start = 0;
  *skipped = 0;
  while (std::string_view(text).substr(start).starts_with(kCommentMark)) {
    const size_t end = text.find('\n', start);
    start = end == std::string::npos ? text.size() : end + 1;
    ++*skipped;
  }
  return text.substr(start);
}

size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

constexpr const char* kMendLine =
    "Mend the text and save it to try again, or leave it as it is to give up.\n";

std::string AsCommentLines(const std::string& text) {
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines += std::string(kCommentMark) + " " + line + "\n";
  }
  return lines;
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
    if (textFile_.empty() || !keepText_) return;  // the folder goes with text_
    // The user's edit is not lost with the temporary folder.
    text_.Keep();
    io_.err << "stashbox: the edited text is kept in " << textFile_ << '\n';
  }

  int Run() {
    if (command_.file == "-") {
      return UsageError(io_.err, "edit needs a file to write back; standard input is none");
    }
    file_ = ModuleFileFor(command_.file, command_.prefsFolder);
    isNew_ = !NameExists(file_.prefsFolder ? file_.shown : file_.name);
    // A file this user may not write is refused before the editor opens.
    if (command_.output != "-") {
      SafeWrite probe;
      const ModuleFile written =
          command_.output.empty() ? file_ : ModuleFileFor(command_.output, false);
      if (const CallResult begun = probe.Begin(written, command_.output.empty() && !isNew_);
          !begun.ok()) {
        return Report(begun, io_.err);
      }
    }
    if (isNew_) {
      // A new file starts from the empty property list.
      calls_.host().lists()->NewPropertyList(value_.slot());
    } else if (const CallResult loaded = LoadExplained(calls_, file_, value_); !loaded.ok()) {
      return Report(loaded, io_.err);
    }
    if (const CallResult made = text_.Open(TextFileName(file_.shown)); !made.ok()) {
      return Report(made, io_.err);
    }
    textFile_ = text_.file();
    const std::string original = PrettyValueText(calls_.host(), value_.get()) + "\n";
    std::string offered = original, error;
    for (;;) {
      std::string edited;
      const std::string header = error.empty() ? std::string() : AsCommentLines(error + kMendLine);
      if (const int status = Edit(header + offered, &edited); status != kExitOk) {
        return status;
      }
      if (edited == offered) {
        if (error.empty()) {
          // Nothing changed, nothing written, as crontab -e says it; said, since
          // an editor that returns at once (one that detaches) looks the same.
          io_.err << "stashbox: no changes made to " << ShownName(file_.shown);
          if (command_.output.empty()) {
            io_.err << '\n';
            return kExitOk;
          }
          // -o OUT is written all the same, as set writes an unchanged value
          // there: a script that reads OUT next finds it.
          io_.err << "; its value goes to "
                  << (command_.output == "-" ? kStandardOutput : ShownName(command_.output))
                  << " as it was\n";
          bool refused = false;
          return Report(SaveToOutput(value_, &refused), io_.err);
        }
        io_.err << "stashbox: " << file_.shown << ": the text came back unchanged after the "
                << "error; the file is as it was\n";
        return kExitResultCode;
      }
      offered = edited;
      HeldValue changed(calls_.host());
      std::string said;
      if (!Read(edited, &changed, &said, &error)) {
        if (AgainAfter(said)) continue;
        return kExitResultCode;
      }
      bool valueRefused = false;
      const CallResult saved = Save(changed, &valueRefused);
      if (saved.ok()) return Report(saved, io_.err);  // with any warning
      if (!valueRefused) {
        keepText_ = true;
        return Report(saved, io_.err);
      }
      error = "stashbox: " + saved.Text() + "\n";  // the user may mend the value
      if (!AgainAfter(error)) return kExitResultCode;
    }
  }

 private:
  // Saved as set saves, under the folder's lock; the lock is not held while
  // the user edits, so the file is loaded again under it first: a change
  // that another writer made meanwhile is never overwritten.
  // *valueRefused tells the module's refusal of the new value, which the
  // user may mend, from a failure of the file or of the module.
  CallResult Save(HeldValue& changed, bool* valueRefused) {
    if (!command_.output.empty()) return SaveToOutput(changed, valueRefused);
    SafeWrite write;
    if (CallResult begun = write.Begin(file_, !isNew_); !begun.ok()) return begun;
    if (isNew_ && NameExists(file_.prefsFolder ? file_.shown : file_.name)) {
      return CallResult::Refused(
          "the file was made while it was being edited; it is as the other writer left it",
          file_.shown);
    }
    HeldValue now(calls_.host());
    if (isNew_) {
      calls_.host().lists()->NewPropertyList(now.slot());
    } else if (CallResult loaded = LoadExplained(calls_, write.fileToLoad(), now); !loaded.ok()) {
      return loaded;
    }
    if (!calls_.host().equal(now.get(), value_.get())) {
      return CallResult::Refused(
          "the file changed while it was being edited; it is as the other writer left it",
          file_.shown);
    }
    return write.Write([&](const ModuleFile& file) {
      CallResult saved = calls_.Save(file, changed.take(), file_.shown);
      // 5000s refuse the value; 6000s are the file's (a full disk).
      *valueRefused = saved.code.has_value() && *saved.code / 1000 == 5;
      return saved;
    });
  }

  // -o OUT: the edited value goes to OUT (standard output for -), FILE
  // stays as it was.
  CallResult SaveToOutput(HeldValue& changed, bool* valueRefused) {
    const auto save = [&](const ModuleFile& file, const std::string& shown) {
      CallResult saved = calls_.Save(file, changed.take(), shown);
      *valueRefused = saved.code.has_value();
      return saved;
    };
    if (command_.output == "-") {
      PipedFile piped;
      CallResult saved = piped.SaveToOutput(calls_, changed, io_);
      *valueRefused = saved.code.has_value();
      return saved;
    }
    SafeWrite write;
    const ModuleFile out = ModuleFileFor(command_.output, false);
    if (CallResult begun = write.Begin(out, false); !begun.ok()) return begun;
    return write.Write([&](const ModuleFile& file) { return save(file, out.shown); });
  }

  int Edit(const std::string& text, std::string* edited) {
    if (!WriteText(text_.anchored(), text)) {
      io_.err << "stashbox: cannot write the text to edit into " << textFile_ << '\n';
      return kExitModuleFault;
    }
    const std::string editor = EditorCommand();
    int status = 0;
    std::string problem;
    // A hangup or SIGTERM while the editor runs keeps what the user typed.
    text_.KeepOnSignal("\nstashbox: the edited text is kept in " + textFile_ + "\n");
    const bool ran = RunEditor(editor, textFile_, text_.markDescriptor(), &status, &problem);
    text_.KeepOnSignal("");
    if (!ran) {
      io_.err << "stashbox: " << problem << "; " << file_.shown << " is as it was\n";
      return kExitResultCode;
    }
    if (status != 0) {
      io_.err << "stashbox: the editor (" << editor << ") exited with status " << status << "; "
              << file_.shown << " is as it was\n";
      return kExitResultCode;
    }
    std::string bytes;
    if (!ReadWholeFile(text_.anchored(), &bytes)) {
      io_.err << "stashbox: cannot read back the edited text " << textFile_ << "; " << file_.shown
              << " is as it was\n";
      return kExitResultCode;
    }
    *edited = WithoutCommentLines(std::move(bytes), &skipped_);
    return kExitOk;
  }

  // A line number names the line the user sees: on standard error the line
  // in the text as the user just saved it (and as it is kept when edit
  // ends), in *error, for the comment lines of the text offered again, the
  // line below them.
  bool Read(const std::string& text, HeldValue* value, std::string* said, std::string* error) {
    try {
      // The module would store a string cut short at a zero byte.
      *value->slot() = calls_.host().parse(text, valuetext::ZeroBytes::kRefused);
    } catch (const valuetext::ParseError& e) {
      const TextPlace place = PlaceInText(text, e.column());
      const std::string reason = WithoutColumn(e.what());
      const auto at = [&](size_t above) {
        return "stashbox: the text does not read: line " + std::to_string(place.line + above) +
               ", column " + std::to_string(place.column) + ": " + reason + "\n";
      };
      *said = at(skipped_);
      // The comment lines above it in the text offered again: the error's
      // own and the mending line.
      *error = at(LineCount(at(0) + kMendLine));
      return false;
    }
    return true;
  }

  // After an error: on a terminal, asks whether to open the editor again;
  // without one, or when the answer is no, edit ends with the text kept.
  bool AgainAfter(const std::string& error) {
    io_.err << error;
    if (io_.inIsTerminal) {
      io_.err << "stashbox: edit again? (y/n) " << std::flush;
      std::string answer;
      if (std::getline(io_.in, answer) && (answer.starts_with('y') || answer.starts_with('Y'))) {
        return true;
      }
    }
    keepText_ = true;
    io_.err << "stashbox: " << ShownName(file_.shown) << " is as it was\n";
    return false;
  }

  const EditCommand& command_;
  Streams& io_;
  ModuleCalls& calls_;
  HeldValue value_;
  ModuleFile file_;
  TemporaryFolder text_;
  std::string textFile_;
  bool keepText_ = false;  // edit ended without saving the text: it is kept for the user
  bool isNew_ = false;     // FILE does not exist yet: edit starts from [:]
  size_t skipped_ = 0;     // comment lines at the top of the text the user saved
};

// The value of FILE in the user's editor, saved again when it changed.
int RunEdit(ModuleCalls& calls, const EditCommand& command, Streams& io) {
  EditRun run(calls, command, io);
  return run.Run();
}

constexpr const char* kDetails =
    R"(The value goes to the editor as --pretty text: $VISUAL, else $EDITOR, else vi
(notepad on Windows), run through the shell with the text file as its
argument. When the editor exits, the text is read and saved through the
module as set saves. A file this user may not write is refused before the
editor opens; a FILE that does not exist starts from [:] and is made on save.
When the text does not read, or the module refuses the value, edit asks
edit again? (y/n) if standard input is a terminal, and y opens the editor
again with the error on lines that begin with -- at the top (edit skips such
lines; there the error's line is the one you see below them, on stderr the
line in the text as you saved it). Without a terminal, or on any other
answer, edit ends with exit status 1, the file as it was and the text kept in
a file that the message names. Unchanged text writes nothing ("no changes
made", exit status 0); an editor that exits with another status than 0, or
text returned unchanged after an error, ends edit with exit status 1 and the
file as it was. With -o OUT the edited value goes to OUT, and unchanged text
writes OUT as it was. FILE cannot be -: the editor needs the terminal.
)";

}  // namespace

Subcommand EditSubcommand() {
  using namespace parameters;
  Subcommand row{"edit",
                 "edit the value of FILE in $VISUAL or $EDITOR and save it again",
                 {File("is refused: the edited value goes back into the file"), PrefsFolder()},
                 {{"stashbox edit settings.sbx", "the value in $VISUAL or $EDITOR"},
                  {"EDITOR=nano stashbox edit settings.sbx", "in nano"}},
                 Lines({kDetails, help::kReplacing, help::kPrefsFolder}),
                 [](const Invocation& in, RunContext& c) {
                   EditCommand command{in.Text("FILE"), in.Flag("--prefs-folder"), c.output};
                   return RunEdit(c.calls, command, c.io);
                 }};
  row.changesFile = true;
  return row;
}

}  // namespace cli
