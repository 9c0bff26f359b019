#include "cli/commands/manual_page.h"

#include <regex>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/commands/help_text.h"
#include "cli/commands/subcommand.h"

namespace cli {
namespace {

// Text for a roff text line: backslashes and minus signs escaped, and a
// line that would begin with a control character made plain.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Bold(const std::string& text) { return "\\fB" + Escape(text) + "\\fR"; }
std::string Italic(const std::string& text) { return "\\fI" + Escape(text) + "\\fR"; }

bool IsHeading(const std::string& line) {
  static const std::regex heading(R"([A-Z][A-Z ]+( \(.*\))?)");
  return std::regex_match(line, heading);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Help text as man text. A heading (a line in capitals) becomes a section
// (`heading` is .SH or .SS) and the indented lines under it its paragraph;
// "0  success" lines under it become tagged paragraphs. Indented lines
// without a heading (a small table) keep their lines.
std::string Render(const std::string& text, const char* heading) {
  // The term, and its text after the spaces that line it up.
  static const std::regex term(R"(  (\S+) {2,}(.*))");
  std::string out = ".PP\n";
  bool underHeading = false, verbatim = false, inTerms = false;
  for (const std::string& line : LinesOf(text)) {
    const bool indented = line.starts_with("  ");
    if (verbatim && !(indented && !underHeading)) {
      out += ".fi\n.PP\n";
      verbatim = false;
    }
    std::smatch match;
    if (line.empty()) {
      out += ".PP\n";
      underHeading = inTerms = false;
    } else if (IsHeading(line)) {
      out += std::string(heading) + " \"" + Escape(line) + "\"\n";
      if (std::string_view(heading).starts_with(".PP")) out += ".br\n";
      underHeading = true;
      inTerms = false;
    } else if (underHeading && std::regex_match(line, match, term)) {
      out += ".TP\n" + Bold(match[1]) + "\n" + Escape(match[2]) + "\n";
      inTerms = true;
    } else if (inTerms && line.find_first_not_of(' ') == 2) {
      out += ".PP\n" + Escape(line.substr(2)) + "\n";  // after the list, not in its last entry
      inTerms = false;
    } else if (indented && !underHeading) {
      if (!verbatim) out += ".PP\n.nf\n";
      verbatim = true;
      out += Escape(line) + "\n";
    } else {
      size_t start = line.find_first_not_of(' ');
      out += Escape(line.substr(start)) + "\n";
    }
  }
  if (verbatim) out += ".fi\n";
  return out;
}

std::string Examples(const std::vector<Example>& examples) {
  std::string out;
  for (const Example& e : examples) {
    // Each example a line of its own, never filled into the next.
    out += ".PP\n.nf\n" + Bold(e.command) + "\n.fi\n.RS 4\n" + Escape(e.what) + "\n.RE\n";
  }
  return out;
}

// The first line of a help section: its heading.
std::string HeadingOf(const char* section) {
  const std::string text(section);
  return text.substr(0, text.find('\n'));
}

// The sections that several subcommands' help repeats, each once in the
// page; a subcommand's part names them instead.
const std::vector<const char*>& SharedSections() {
  static const std::vector<const char*> shared = {help::kPaths, help::kPrefsFolder,
                                                  help::kReplacing};
  return shared;
}

std::string WithoutSharedSections(std::string details) {
  std::string named;
  for (const char* section : SharedSections()) {
    const size_t at = details.find(section);
    if (at == std::string::npos) continue;
    details.erase(at, std::string_view(section).size());
    named += (named.empty() ? "" : ", ") + HeadingOf(section);
  }
  while (details.find("\n\n\n") != std::string::npos)
    details.replace(details.find("\n\n\n"), 3, "\n\n");
  if (!named.empty()) {
    if (!details.empty() && !details.ends_with('\n')) details += '\n';
    details += (details.empty() ? "" : "\n") + std::string("See ") + named + " below.\n";
  }
  return details;
}

std::string ParameterTag(const Parameter& p) {
  if (!p.IsOption())
    return Italic(p.kind == Parameter::Kind::kArguments ? p.names + "..." : p.names);
  std::string tag;
  std::istringstream names(p.names);
  for (std::string name; std::getline(names, name, ',');) {
    tag += (tag.empty() ? "" : ", ") + Bold(name);
  }
  if (p.kind == Parameter::Kind::kOption) tag += " " + Italic(p.valueName);
  return tag;
}

std::string Parameters(const std::vector<Parameter>& parameters) {
  std::string out;
  for (const Parameter& p : parameters)
    out += ".TP\n" + ParameterTag(p) + "\n" + Escape(p.help) + "\n";
  return out;
}

bool StartsParagraph(const std::string& line) {
  return line == ".PP" || line.starts_with(".SH") || line.starts_with(".SS") ||
         line.starts_with(".TP");
}

// Without the .PP lines that start no paragraph: one that a heading or
// another .PP already started, and one that the next paragraph follows at
// once.
std::string WithoutEmptyParagraphs(const std::string& page) {
  const std::vector<std::string> lines = LinesOf(page);
  std::string out;
  std::string last;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == ".PP" &&
        (StartsParagraph(last) || i + 1 == lines.size() || StartsParagraph(lines[i + 1]))) {
      continue;
    }
    out += line + "\n";
    last = line;
  }
  return out;
}

}  // namespace

std::string ManualPage(const std::string& version, const std::string& date) {
  std::string page =
      ".TH STASHBOX 1 \"" + date + "\" \"stashbox " + Escape(version) + "\" \"User Commands\"\n";
  // Options and paths read wrong when hyphenated or spread out.
  page += ".nh\n.ad l\n";
  page +=
      ".SH NAME\nstashbox \\- save, load, explain, check, compare and edit saved Lingo value "
      "files\n";
  page +=
      ".SH SYNOPSIS\n.nf\n\\fBstashbox\\fR [\\fIOPTIONS\\fR] \\fISUBCOMMAND\\fR "
      "[\\fIARGUMENTS\\fR]\n";
  for (const Subcommand& row : Subcommands()) page += Bold("stashbox " + row.Usage()) + "\n";
  page += ".fi\n.SH DESCRIPTION\n" + Render(help::kCommand, ".SS") + Render(help::kPipes, ".SS");
  page += ".SH OPTIONS\nGiven before or after the subcommand.\n" + Parameters(CommandOptions());
  page += ".SH SUBCOMMANDS\n";
  for (const Subcommand& row : Subcommands()) {
    page += ".SS \"" + Escape("stashbox " + row.Usage()) + "\"\n" + Escape(row.summary) + ".\n";
    page += Parameters(row.parameters);
    if (!row.details.empty()) page += Render(WithoutSharedSections(row.details), ".PP\n.B");
    if (!row.examples.empty()) page += ".PP\nExamples:\n" + Examples(row.examples);
  }
  page += ".SH EXAMPLES\n" + Examples(CommandExamples());
  for (const char* section :
       {help::kValueText, help::kJson, help::kPaths, help::kPrefsFolder, help::kReplacing,
        help::kModule, help::kExitStatus, help::kEnvironment, help::kFiles}) {
    page += Render(section, ".SH");
  }
  page += ".SH \"SEE ALSO\"\n" + Bold("crontab") + "(1), " + Bold("diff") + "(1), " +
          Bold("git-diff") + "(1), " + Bold("jq") + "(1), " + Bold("plutil") + "(1)\n";
  return WithoutEmptyParagraphs(page);
}

}  // namespace cli
