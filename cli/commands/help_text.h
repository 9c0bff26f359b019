// The texts of --help and of stashbox help TOPIC: what the command and each
// subcommand do, the value text, the JSON form, paths, where the module
// comes from and the exit statuses. The long sections stand once, in the
// command's help or a topic; the subcommands point to them.
#pragma once

namespace cli::help {

inline constexpr const char* kCommand =
    "stashbox saves Lingo values to files and loads them back through the stashBox\n"
    "module, calling its Lingo methods as the authoring host does; it explains,\n"
    "checks and edits such files and converts their values to and from JSON.";

inline constexpr const char* kPipes =
    R"(FILE is - for standard input (load, explain, check, diff, get, set, insert,
remove) or standard output (save). Run 'stashbox help values' for the value
text, the JSON form and paths, and 'stashbox SUBCOMMAND --help' for each
subcommand.
)";

inline constexpr const char* kSeeTopics =
    "Run 'stashbox help values' for the value text, the JSON form and paths, and\n"
    "'stashbox --help' for the module and the exit statuses.\n";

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

inline constexpr const char* kModule = R"(MODULE
  The module is the file stashbox.so (stashbox.X32 on Windows) beside this
  program, or else in ../lib/stashbox/ from this program's folder, where
  cmake --install puts it, unless --module PATH, before or after the
  subcommand, names another.
)";

inline constexpr const char* kPrefsFolder = R"(PREFERENCES FOLDER
  With --prefs-folder the module puts the file name after the system folder:
  the Windows system directory, or on other systems $XDG_CONFIG_HOME when it is
  an absolute path, else $HOME/.config. The name and folder together take at
  most 255 bytes.
)";

inline constexpr const char* kEnvironment = R"(ENVIRONMENT
  VISUAL    edit's editor, a command line run through the shell
  EDITOR    edit's editor when VISUAL is unset or empty (else vi)
  XDG_CONFIG_HOME    the preferences folder when it is an absolute path
  HOME      the preferences folder is $HOME/.config otherwise
  TMPDIR    the folder for standard input's and output's file and edit's text
  NO_COLOR  when set and not empty, diff writes no colour on a terminal
)";

inline constexpr const char* kFiles = R"(FILES
  stashbox.so    the module, beside the command or in ../lib/stashbox/
  .stashbox-XXXXXX    a private folder beside a file being replaced, removed
                 when the write ends and by the next write after a kill
  .stashbox.lock    on Windows, the file whose lock a folder's writers share
)";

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

inline constexpr const char* kError = "print the message of a result code: stashBoxGetError(CODE)";

inline constexpr const char* kSave = "save VALUE to FILE: savePropsToDisk(FILE, VALUE[, options])";

inline constexpr const char* kSaveFooter =
    R"(The options argument is a property list of the entries whose flags are given:
#prefsFolder: 1, #type: "TYPE", #creator: "CREATOR". Without a flag the call has
two arguments. Prints nothing on success; with FILE - the file's bytes go to
standard output. A refused value: 5002 says which limit of the file it breaks.
Where a host deletes and recreates FILE, the command replaces it in one step.
)";

inline constexpr const char* kLoad =
    "load the value in FILE and print it: loadPropsFromDisk(FILE[, options])";

inline constexpr const char* kLoadFooter =
    R"(Prints the value as value text on one line. A failed load and a file that holds
an integer both answer an integer in Lingo; the command, being the host, sees
which it was (the module makes a failure's code after it has given the file
back) and prints a stored integer as the value, even one such as 9002.
)";

inline constexpr const char* kExplain = "show every field of FILE: offset, bytes and meaning";

inline constexpr const char* kExplainFooter =
    R"(One field per line, every byte of the file in file order: the header's fields,
each value record by kind with its payload (nested records indented), each
symbol table entry, and bytes the load never reads (after a text's zero byte,
after the table, after the damage). A payload longer than 32 bytes shows its
first and last 16 (--full: all of them); lines are cut to a terminal's width.
A damaged file ends with the byte where the damage lies, and on stderr the
code that loading it gives (the module loads the file too), exit status 1.
)";

inline constexpr const char* kCheck = "check that each FILE loads: one line per file";

inline constexpr const char* kCheckFooter =
    R"-(Prints "FILE: ok, SUMMARY" or "FILE: error CODE: MESSAGE (at byte N: WHAT)" for
each file, loaded through the module; a folder stands for the files in it.
Exit status 0 when all load, 1 when one does not, 2 when a file's name cannot
be a Lingo string (that file gets a line of its own and the others are checked).
)-";

inline constexpr const char* kDiff = "compare the values of files A and B: one line per difference";

inline constexpr const char* kDiffFooter =
    R"(Each difference on a line of its own, with the PATH that names it:
  window.width: 640 -> 800      a value changed
  + recent.3: "c.txt"           only B has it
  - colour                      only A has it
Each file is loaded on a host of its own, so a symbol's spelling counts.
Property lists are compared by property (the key exactly), lists by their
longest common subsequence, as git aligns lines; two long lists too unlike
to align are compared by position, said on a line "# PATH: ...". A string of
more than 80 characters shows an excerpt of each side from just before the
first difference, with that position. On a terminal, what goes is red and
what comes green, unless NO_COLOR is set. With --json, an array of
{"path", "change": "changed" | "added" | "removed", "before", "after"} with the
values in the JSON form ("at" and "lengths" with a long string's excerpts;
"change": "compared by position" with "entries"). Exit status 0 when the
values are equal, 1 when they differ, 2 when a file does not load (its code
on stderr) or on a usage error.
)";

inline constexpr const char* kEdit = "edit the value of FILE in $VISUAL or $EDITOR and save it again";

inline constexpr const char* kEditFooter =
    R"(The value goes to the editor as --pretty text: $VISUAL, else $EDITOR, else vi
(notepad on Windows), run through the shell with the text file as its
argument. When the editor exits, the text is read and saved through the
module as set saves. A file this user may not write is refused before the
editor opens; a FILE that does not exist starts from [:] and is made on save.
When the text does not read, or the module refuses the value, edit asks
edit again? (y/n) if standard input is a terminal, and y opens the editor
again with the error on lines that begin with -- at the top (edit skips such
lines; the error's line is the one you see below them). Without a terminal,
or on any other answer, edit ends with exit status 1, the file as it was and
the text kept in a file that the message names. Unchanged text writes nothing
("no changes made", exit status 0); an editor that exits with another status
than 0, or text returned unchanged after an error, ends edit with exit status
1 and the file as it was. With -o OUT the edited value goes to OUT.
)";

inline constexpr const char* kGet = "print the value at PATH in the value of FILE";
inline constexpr const char* kSet = "set the value at PATH in FILE to VALUE and save it again";
inline constexpr const char* kInsert =
    "insert VALUE into a list in FILE before the position PATH ends in, and save it again";
inline constexpr const char* kRemove = "remove the value at PATH from FILE and save it again";

inline constexpr const char* kChangeFooter =
    R"(The file is saved again through the module, into a new file that then takes
the old one's place: when the module refuses the new value the old file stays
as it was. With FILE - the file comes from standard input and the new file
goes to standard output.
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

inline constexpr const char* kHelp = "print the help of a TOPIC (values) or of a subcommand";

}  // namespace cli::help
