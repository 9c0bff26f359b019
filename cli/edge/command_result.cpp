/*
 * Turns what a call came to into one exit status and one line of text. The constructor sorts a
 * client::Outcome into status, code, message and detail, while the static makers build results
 * from words or a code the command already has. Verdict joins the parts, Text puts the file before
 * them, and Report prints the line and hands back the status. The file's name and the name in a
 * system failure pass through ShownName before they are shown.
 */
#include "cli/edge/command_result.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cctype>
#include <cerrno>
#include <system_error>

#include "cli/edge/exit_status.h"
#include "client/forms/limit_text.h"
#include "client/session/lingo_values.h"
#ifdef _WIN32
#include "cli/platform/wide_text_windows.h"
#endif

namespace cli {

// Code 5, message "m" and detail "d" give "error 5: m (d)", and without the code "m (d)". Code 5
// alone gives "error 5 (the module gave no message)".
std::string CallResult::Verdict() const {
  std::string text = code ? "error " + std::to_string(*code) : std::string();
  if (!message.empty()) text += (text.empty() ? "" : ": ") + message;
  if (code && message.empty()) text += " (the module gave no message)";
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

std::string ShownName(std::string_view name) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    // Compared as unsigned, bytes from 0x80 up pass unchanged, so UTF-8 names stay whole; as
    // signed chars they would be negative and get escaped. Byte 0x1B becomes \x1b.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    }
  }
  return shown;
}

std::string CallResult::Text() const {
  return file.empty() ? Verdict() : ShownName(file) + ": " + Verdict();
}

CallResult CallResult::Fault(std::string message, std::string file) {
  return {kExitModuleFault, std::nullopt, std::move(file), std::move(message), {}};
}

std::string FileKindWords(client::FileKind kind) {
  switch (kind) {
    case client::FileKind::kFolder:
      return "a folder";
    case client::FileKind::kNamedPipe:
      return "a named pipe";
    case client::FileKind::kDevice:
      return "a device";
    case client::FileKind::kSocket:
      return "a socket";
    case client::FileKind::kOther:
      break;
  }
  // Reached by kOther. The switch has no default case, so a compiler can warn when a new FileKind
  // has no words here.
  return "not a regular file";
}

std::string SystemCauseWords(int error) {
  if (error == EACCES || error == EPERM) return "permission denied";
#ifdef _WIN32
  // What the Windows build's sharing violations are taken for: another
  // program holds the file open.
  if (error == EBUSY) return "the file is in use by another program; close it there and try again";
#endif
  std::string words = std::generic_category().message(error);
  // "No space left on device" reads on after a colon as "no space ...".
  if (words.size() > 1 && std::isupper(static_cast<unsigned char>(words[0])) &&
      std::islower(static_cast<unsigned char>(words[1]))) {
    // The test of the second letter leaves a text such as "I/O error" its capital, where "No
    // space" becomes "no space".
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  }
  if (error == EFBIG) {
    if (const std::string limit = FileSizeLimitWords(); !limit.empty()) words += " (" + limit + ")";
  }
  return words;
}

std::string FileSizeLimitWords() {
#ifndef _WIN32
  struct rlimit limit;
  // The soft limit, rlim_cur, is the one the system enforces. A failed query counts as no limit,
  // so the caller's message just goes without the extra words.
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    return "this process may write files of at most " + std::to_string(limit.rlim_cur) +
           " bytes: ulimit -f";
  }
#endif
  return "";
}

std::string SystemFailureWords(const client::Outcome::System& system) {
  using Left = client::Outcome::System::Left;
  std::string words;
  if (!system.operation.empty()) {
    words = "cannot " + system.operation;
    if (!system.name.empty()) words += " " + ShownName(system.name);
    words += ": ";
  }
  // The native number is used only when there is no errno value; error 0 passed to
  // SystemCauseWords would give the system's text for success.
  if (system.error == 0 && system.native != 0) {
#ifdef _WIN32
    words += WindowsErrorText(system.native);
#else
    words += "system error " + std::to_string(system.native);
#endif
  } else {
    words += SystemCauseWords(system.error);
  }
  if (system.left == Left::kAsItWas) words += "; the file is as it was";
  if (system.left == Left::kPartNew) words += "; it may be part old, part new";
  return words;
}

// An ok outcome keeps its file but leaves the status at its default, kExitOk, and the message
// empty, so Report prints nothing for it.
CallResult::CallResult(const client::Outcome& outcome) {
  using Kind = client::Outcome::Kind;
  file = outcome.file;
  switch (outcome.kind) {
    case Kind::kOk:
      return;
    case Kind::kRefused:
    case Kind::kDamaged:
    case Kind::kLimitBroken:
      status = kExitResultCode;
      code = outcome.code;
      message = outcome.message;
      // The kind decides first where the detail comes from. Only a plain refusal looks for a
      // system cause, and only without one does it tell what kind of file was found.
      if (outcome.kind == Kind::kLimitBroken) {
        detail = client::LimitText(outcome.limit);
      } else if (outcome.kind == Kind::kDamaged) {
        detail =
            "at byte " + std::to_string(outcome.damageOffset.value_or(0)) + ": " + outcome.damage;
      } else if (outcome.system.error != 0) {
        detail = SystemCauseWords(outcome.system.error);
      } else if (outcome.holds) {
        detail = FileKindWords(*outcome.holds) + ", not a regular file";
      }
      return;
    case Kind::kBadInput:
      status = kExitUsage;
      message = outcome.input.tooLongBy > 0
                    ? outcome.input.name + " is longer than " +
                          std::to_string(client::kMaxFileNameBytes) +
                          " bytes in Windows-1252, the most the module takes"
                    : outcome.input.name + " cannot be a Lingo string: " + outcome.input.problem;
      return;
    case Kind::kSystemFailure:
      status = kExitModuleFault;
      message = SystemFailureWords(outcome.system);
      return;
    case Kind::kModuleFault:
      status = kExitModuleFault;
      message = outcome.fault;
      return;
  }
}

CallResult CallResult::Usage(std::string message, std::string file) {
  return {kExitUsage, std::nullopt, std::move(file), std::move(message), {}};
}

CallResult CallResult::Code(int32_t code, std::string file) {
  return {kExitResultCode, code, std::move(file), {}, {}};
}

// Shares exit status 1 with Code but leaves the code empty, so the text doesn't say that a method
// answered an error number.
CallResult CallResult::Refused(std::string message, std::string file) {
  return {kExitResultCode, std::nullopt, std::move(file), std::move(message), {}};
}

CallResult CallResult::SystemRefused(const client::Outcome::System& system, std::string file) {
  return Refused(SystemFailureWords(system), std::move(file));
}

// The status stays kExitOk; it is the message, never empty because of its prefix, that makes
// Report print the line all the same.
CallResult CallResult::Warning(std::string message, std::string file) {
  return {kExitOk, std::nullopt, std::move(file), "warning: " + std::move(message), {}};
}

int Report(const CallResult& result, std::ostream& err) {
  if (result.ok()) {
    if (!result.message.empty()) err << "stashbox: " << result.Text() << '\n';
    return kExitOk;
  }
  err << "stashbox: " << result.Text() << '\n';
  if (result.status == kExitUsage) err << "Run 'stashbox --help' for more information.\n";
  return result.status;
}

}  // namespace cli
