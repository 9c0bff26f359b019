// What a subcommand came to, in the command's terms: the exit status it
// gives, and on failure the module's result code with its message, the
// file as the module used it, and where the command knows it, the detail:
// the byte where the damage lies, the limit of the file that a value
// breaks, or the system's cause. A client::Outcome becomes one here, once.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/edge/exit_status.h"
#include "client/session/file_kind.h"
#include "client/session/outcome.h"

namespace cli {

struct CallResult {
  int status = kExitOk;
  std::optional<int32_t> code;  // the result code a Lingo method answered
  std::string file;             // as the module used it; empty when no file is concerned
  std::string message;          // the module's message for the code, or what went wrong
  std::string detail;           // "at byte 8: ...", "a list of 65536 entries, at most 65,535"

  CallResult() = default;
  CallResult(int status, std::optional<int32_t> code, std::string file, std::string message,
             std::string detail)
      : status(status),
        code(code),
        file(std::move(file)),
        message(std::move(message)),
        detail(std::move(detail)) {}
  // The command's form of a call's outcome: its exit status and words.
  CallResult(const client::Outcome& outcome);  // NOLINT: the one conversion, wanted implicit

  bool ok() const { return status == kExitOk; }

  // "FILE: error CODE: MESSAGE (DETAIL)", or "FILE: MESSAGE" without a code.
  std::string Text() const;
  // The same without the file: "error CODE: MESSAGE (DETAIL)".
  std::string Verdict() const;

  static CallResult Ok() { return {}; }
  // The module could not be used (exit status 3).
  static CallResult Fault(std::string message, std::string file = {});
  // The command line asked for something that cannot be (exit status 2).
  static CallResult Usage(std::string message, std::string file = {});
  // A method answered a result code (exit status 1).
  static CallResult Code(int32_t code, std::string file);
  // The command would not go on with the file, for a cause of its own that
  // no result code names (exit status 1): a write it may not make, a lock
  // it cannot get.
  static CallResult Refused(std::string message, std::string file);
  // A step of the command's own that the system refused (exit status 1):
  // a write's open, lock, copy or rename, worded as SystemFailureWords says.
  static CallResult SystemRefused(const client::Outcome::System& system, std::string file);
  // The call did what it was asked, with something the user should know
  // (exit status 0): "FILE: warning: MESSAGE".
  static CallResult Warning(std::string message, std::string file);
};

// A file name as messages show it: control characters written as value
// text writes them in a string (\t, \n, \r, \xNN), so that a name cannot
// move the cursor, clear a line or hide part of a message.
std::string ShownName(std::string_view name);

// "a named pipe", "a device", "a folder", "a socket", "not a regular file".
std::string FileKindWords(client::FileKind kind);

// The system's cause in the command's words: "permission denied", or the
// system's own message for the error number, begun in lower case; a file
// too large says this process's limit where it has one (ulimit -f).
std::string SystemCauseWords(int error);

// This process's limit on the size of the files it writes, "this process
// may write files of at most N bytes: ulimit -f"; "" where it has none.
std::string FileSizeLimitWords();

// The system's refusal in the command's words: "cannot OPERATION NAME:
// CAUSE", without NAME where it is empty (only CAUSE without OPERATION),
// and what the failure left of the file: "; the file is as it was", "; it
// may be part old, part new".
std::string SystemFailureWords(const client::Outcome::System& system);

// "stashbox: TEXT" on err, with the pointer to --help after a usage error,
// and a warning's text; returns the result's exit status.
int Report(const CallResult& result, std::ostream& err);

}  // namespace cli
