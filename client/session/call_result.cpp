/*
 * Builds the results that commands return, puts them into words and reports them. A factory sets
 * the status and the known parts; Text() joins the file's name with Verdict(), and Report() prints
 * that and hands the status back as the exit status.
 */
#include "client/session/call_result.h"

namespace client {

std::string CallResult::Verdict() const {
  std::string text = code ? "error " + std::to_string(*code) : std::string();
  // Code -5 with the message "bad name" gives "error -5: bad name"; a message without a code
  // stands alone, with no colon.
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
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable, while 0x1B becomes \x1b.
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

CallResult CallResult::Usage(std::string message, std::string file) {
  return {kExitUsage, std::nullopt, std::move(file), std::move(message), {}};
}

CallResult CallResult::Code(int32_t code, std::string file) {
  return {kExitResultCode, code, std::move(file), {}, {}};
}

CallResult CallResult::Refused(std::string message, std::string file) {
  return {kExitResultCode, std::nullopt, std::move(file), std::move(message), {}};
}

CallResult CallResult::Warning(std::string message, std::string file) {
  // A success that carries a message; Report() tells it from a plain Ok() by that message.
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

}  // namespace client
