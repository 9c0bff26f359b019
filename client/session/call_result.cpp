#include "client/session/call_result.h"

namespace client {

std::string CallResult::Verdict() const {
  std::string text = code ? "error " + std::to_string(*code) : std::string();
  if (!message.empty()) text += (text.empty() ? "" : ": ") + message;
  if (code && message.empty()) text += " (the module gave no message)";
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

std::string CallResult::Text() const { return file.empty() ? Verdict() : file + ": " + Verdict(); }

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

int Report(const CallResult& result, std::ostream& err) {
  if (result.ok()) return kExitOk;
  err << "stashbox: " << result.Text() << '\n';
  if (result.status == kExitUsage) err << "Run 'stashbox --help' for more information.\n";
  return result.status;
}

}  // namespace client
