// The texts of --help and of stashbox help TOPIC that are not one
// subcommand's own: what the command does, the value text, the JSON form,
// paths, where the module comes from, the exit statuses, and the sections
// that several subcommands' help shares. Each subcommand's own text stands
// in its file (cli/commands/*_command.cpp).
#pragma once

namespace cli::help {

// ManualPage renders this under DESCRIPTION. The lines have no heading and no indent, so Render
// fills them into one paragraph; a line indented by two spaces would be set verbatim instead.
inline constexpr const char* kCommand =
    "stashbox saves Lingo values to files and loads them back through the stashBox\n"
    "module, calling its Lingo methods as the authoring host does; it explains,\n"
    "checks and edits such files and converts their values to and from JSON.";

// Follows kCommand in the man page's DESCRIPTION. The text names the subcommands that take - one
// by one, so the list has to change together with the rows that declare FILE with kReadsInput, as
// get and load do.
inline constexpr const char* kPipes =
    R"(FILE is - for standard input (load, explain, check, diff, get, set, insert,
remove) or standard output (save). Run 'stashbox help values' for the value
text, the JSON form and paths, and 'stashbox SUBCOMMAND --help' for each
subcommand.
)";

// Only a pointer to the other texts: ManualPage does not render it itself, because the page
// carries the value text, the JSON form, paths, the module and the exit statuses as sections of
// their own.
inline constexpr const char* kSeeTopics =
    "Run 'stashbox help values' for the value text, the JSON form and paths, and\n"
    "'stashbox --help' for the module and the exit statuses.\n";

// A raw string, so the escapes stand here as the user types them; it ends at the first closing
// parenthesis followed by a double quote, which the text must therefore not contain. In the NaN
// example the digits 7ff set every exponent bit and the final 1 makes the fraction nonzero, which
// tells it from infinity; all 16 digits are needed to keep the sign and payload.
inline constexpr const char* kValueText = R"(VALUE TEXT
  VOID; integers (32-bit); floats (1.5, 1e10, inf, -inf, nan: the quiet NaN,
  nan(0x7ff0000000000001): any other NaN, its 64 bits in 16 hexadecimal digits,
  sign and payload kept); "strings" with the
  escapes \" \\ \n \r \t \xHH but no zero byte; #symbols of ASCII letters, digits
  and _, and symbol("...") for any other name; [lists]; [#prop: lists] and [:],
  the empty property list; point(x, y); rect(l, t, r, b). The host's other kinds:
  media5(x"0a0b") and media20(x"0a0b") (bytes), pair11(a, b) (two unsigned 32-bit
  words), short12(n), short16(n), short17(n) (16-bit), quad18(x"01020304") (four
  bytes), double19(1.5), and opaque(CODE), a kind that loads back as #unknown.
  Text is UTF-8; Lingo strings hold Windows-1252, so other characters cannot be
  stored. load prints the same notation, --pretty over several lines. Spaces
  and line ends between the parts do not count. Put -- before a VALUE that
  begins with - and a letter, as in: stashbox save f -- -inf
  set, insert, remove, edit and load | save - give back every value the module
  loaded as it was, NaNs' bits and symbols' spelling too. What the module itself
  does not give back stays as it leaves it: a kind it loads as another
  (opaque(CODE) comes back #unknown), bytes after a string's zero byte in the
  file, and the order of the file's symbol table, which a save writes anew.
)";

// The first line passes IsHeading because capitals may be followed by a space and a parenthesis.
// The section has no blank line: one would end the heading's hold in Render, and the indented
// lines after it would be set verbatim. The two forms read the same text differently: {"symbol":
// "a"} is the symbol #a to --json, but the property list [#symbol: "a"] to --plain-json, which is
// why load and get declare the two flags as conflicting.
inline constexpr const char* kJson = R"(JSON (--json)
  VOID is null; an integer a JSON integer; a float a number with a point or an
  exponent, and {"float": "inf"}, {"float": "-inf"}, {"float": "nan", "bits":
  "7ff8000000000000"}; a string a JSON string; a symbol {"symbol": "name"};
  {"point": [x, y]}; {"rect": [l, t, r, b]}; a list an array; a property list
  {"proplist": [[property, value], ...]}; the host's other kinds {"type": CODE,
  "bytes": "HEX"}, the payload as the file stores it, or {"type": CODE} for a
  kind that cannot be stored. Nothing is lost: load --json and save --json
  give back the same file. A filter that rewrites numbers on the way (jq
  prints 2.0 as 2) turns such floats into integers: keep floats as they are
  between load --json and save --json.
  load --plain-json (and get --plain-json) is a view for jq, not lossless:
  a property list whose keys are all symbols or strings, none read back as
  another, is an object keyed by name, symbols are their names, points and
  rects arrays; it drops whether a name was a symbol or a string, inf and
  NaN and the host's other kinds (null), and a float's point when it is
  whole to tools that rewrite numbers. Other property lists are arrays of
  [key, value].
  save, set and insert --plain-json read ordinary JSON: null is VOID, true
  and false 1 and 0, a number with a point or an exponent a float, other
  numbers 32-bit integers where they fit and floats where not, an array a
  list, an object a property list whose names are symbols where value text
  writes them #name (a letter or _, then letters, digits and _, at most 62
  characters) and strings otherwise. Plain JSON saved and loaded again is
  the same text. Only --plain-json reads it so: {"symbol": "a"} is #a to
  --json.
)";

// One of the SharedSections. WithoutSharedSections searches a subcommand's details for this whole
// text, cuts it out and names its heading instead, giving "See PATHS (get, set, insert, remove)
// below." A row must therefore include the constant unchanged; a copy with one word altered would
// not be found and would be printed in full. The heading has to be the first line, as HeadingOf
// takes everything before the first line end.
inline constexpr const char* kPaths = R"(PATHS (get, set, insert, remove)
  Steps joined by dots: a property name, matched in any case as Lingo matches
  symbol properties (window); a quoted string for a string property
  ("file name"); a position in a list or property list, from 1 at the start
  or from -1 at the end (recent.2, recent.-1); or a property of any kind by
  its value text in brackets ([7], [2.5], [#sym], ["name"]). set replaces the
  value at PATH, or adds it when only the last step is missing (a new
  property, or the position after the last entry); insert puts VALUE into a
  list before the position that PATH ends in (recent.1 before the first,
  recent.-1 before the last, the position after the last appends).
)";

// Rendered once, as a section of the man page. Render strips the two leading spaces of each line
// under the heading, since roff breaks the line at leading blanks and the paragraph would not
// fill.
inline constexpr const char* kModule = R"(MODULE
  The module is the file stashbox.so (stashbox.X32 on Windows) beside this
  program, or else in ../lib/stashbox/ from this program's folder, where
  cmake --install puts it, unless --module PATH, before or after the
  subcommand, names another.
)";

// Shared like kPaths: load puts it after its own details, and the man page replaces it there with
// a reference. The rule for choosing the folder is told again in kEnvironment under
// XDG_CONFIG_HOME and HOME, so the two texts must change together.
inline constexpr const char* kPrefsFolder = R"(PREFERENCES FOLDER
  With --prefs-folder the module puts the file name after the system folder:
  the Windows system directory, or on other systems $XDG_CONFIG_HOME when it is
  an absolute path, else $HOME/.config. The name and folder together take at
  most 255 bytes.
)";

// Each entry is two spaces, one word, at least two spaces and the text, the shape that Render's
// term pattern turns into a tagged paragraph with the name in bold. With a single space after
// NO_COLOR, that line would leave the list and become a paragraph of its own.
inline constexpr const char* kEnvironment = R"(ENVIRONMENT
  VISUAL    edit's editor, a command line run through the shell
  EDITOR    edit's editor when VISUAL is unset or empty (else vi)
  XDG_CONFIG_HOME    the preferences folder when it is an absolute path
  HOME      the preferences folder is $HOME/.config otherwise
  TMPDIR    the folder for standard input's and output's file and edit's text
  NO_COLOR  when set and not empty, diff writes no colour on a terminal
  TERM      dumb: diff writes no colour on a terminal (--color=always still does)
)";

// The deeply indented line continues the entry above it: it does not match the term pattern, and
// as it starts beyond the third column Render does not take it for the end of the list. A
// continuation indented by only two spaces would be split off as a new paragraph.
inline constexpr const char* kFiles = R"(FILES
  stashbox.so    the module, beside the command or in ../lib/stashbox/
  .stashbox-XXXXXX    a private folder beside a file being replaced, removed
                 when the write ends and by the next write after a kill
  .stashbox.lock    on Windows, the file whose lock a folder's writers share
)";

// The numbers are terms, with two spaces after each. The closing lines about diff start at the
// same indent but have one space after their first word, so Render ends the list there and sets
// them as a paragraph. This matters for the line beginning "2 when": a second space after its 2
// would make it another entry for status 2. A file that does not load gives 1 elsewhere but 2 from
// diff, where 1 already means that the values differ.
inline constexpr const char* kExitStatus = R"(EXIT STATUS
  0  success
  1  the Lingo method answered a result code: "stashbox: FILE: error CODE:
     MESSAGE" on stderr, the message from stashBoxGetError; check found a file
     that does not load; PATH names no value; or a write was refused (FILE:
     permission denied, another writer for 10 seconds, no replacing the file)
  2  usage error, or value text or JSON that cannot be read
  3  the module could not be loaded or set up, broke the host's rules (it did
     not give back host resources, or Call failed), or the output could not be
     written
  diff answers as diff does: 0 when the values are equal, 1 when they differ,
  2 when a file does not load (its code on stderr) or on a usage error.
)";

// How set, insert, remove, save and edit replace a file
// (cli/careful_write/safe_write.h).
inline constexpr const char* kReplacing =
    R"(REPLACING FILE
  One writer at a time: the file itself and its folder are locked, and a
  second writer waits up to 10 seconds, then fails (exit status 1). A file
  this user may not write is refused ("permission denied", exit status 1). The
  new file is made in a private folder beside FILE, gets FILE's permissions
  and, where allowed, its owner, ACL and extended attributes, is synced and
  renamed over FILE in one step; a symbolic link is followed and its target
  replaced, except one that another user made in a shared sticky folder such
  as /tmp, which is refused. A file with several hard links is written in
  place once the new bytes are complete, so every name sees them, and so is
  a file in a folder where this user may make no file: those cases are
  not atomic. Their space is reserved before the first old byte is written,
  so a full disk leaves the file as it was; a kill during the copy can still
  leave it part old, part new (check finds it), and on a copy-on-write file
  system (btrfs, ZFS) the reservation cannot promise the space. On Windows the
  file is moved over the old one; permissions, owners and links are kept on
  POSIX systems only.
)";

}  // namespace cli::help
