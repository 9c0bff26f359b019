// The parameters that several subcommands declare alike, and the helpers
// that make a row's parameters and details short to write.
#pragma once

#include <initializer_list>
#include <string>

#include "cli/commands/subcommand.h"

namespace cli::parameters {

inline constexpr const char* kReadsInput = "reads the file from standard input";
inline constexpr const char* kValueHelp = "the value text; - reads it from standard input";
inline constexpr const char* kPathHelp =
    "steps joined by dots: window.size, recent.2, recent.-1, [7]";

// FILE, with what - does for this subcommand.
inline Parameter File(const std::string& pipe) {
  return {Parameter::Kind::kArgument,
          "FILE",
          "the file name, at most 255 Windows-1252 bytes; - " + pipe,
          "",
          true,
          true};
}

inline Parameter Argument(const std::string& name, const std::string& help, bool files = false) {
  return {Parameter::Kind::kArgument, name, help, "", true, files};
}

inline Parameter Flag(const std::string& names, const std::string& help) {
  return {Parameter::Kind::kFlag, names, help, "", false, false};
}

inline Parameter Option(const std::string& names, const std::string& valueName,
                        const std::string& help, bool files = false) {
  return {Parameter::Kind::kOption, names, help, valueName, false, files};
}

inline Parameter PrefsFolder() {
  return Flag("--prefs-folder",
              "options [#prefsFolder: 1], the file lies in the preferences folder");
}

// Help sections joined, one after another.
// For save, set and insert.
inline Parameter PlainJsonValue() {
  return Flag("--plain-json",
              "VALUE is ordinary JSON, such as jq prints (see 'stashbox help values')");
}

inline std::string Lines(std::initializer_list<const char*> parts) {
  std::string text;
  for (const char* part : parts) text += (text.empty() ? "" : "\n") + std::string(part);
  return text;
}

}  // namespace cli::parameters
