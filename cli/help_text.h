// The texts of --help: what the command and each subcommand do, the value
// text, where the module comes from and the exit statuses.
#pragma once

namespace cli::help {

// These are ordinary literals that the compiler joins, with a line break only where \n is written.
// The last line has none, unlike the raw texts below, which keep the break before their closing
// parenthesis.
inline constexpr const char* kCommand =
    "stashbox saves Lingo values to files and loads them back through the stashBox\n"
    "module, calling its Lingo methods as the authoring host does.";

// In a raw literal, backslash escapes such as \n and \xHH reach the user as typed. The literal
// ends at the first closing parenthesis directly followed by a double quote, so that pair must not
// occur in the text; symbol("...") has the two the other way round.
inline constexpr const char* kValueText = R"(VALUE TEXT
  VOID; integers (32-bit); floats (1.5, 1e10, inf, -inf, nan); "strings" with the
  escapes \" \\ \n \r \t \xHH but no zero byte; #symbols of ASCII letters, digits
  and _, and symbol("...") for any other name; [lists]; [#prop: lists] and [:],
  the empty property list; point(x, y); rect(l, t, r, b). The host's other kinds:
  media5(x"0a0b") and media20(x"0a0b") (bytes), pair11(a, b) (two unsigned 32-bit
  words), short12(n), short16(n), short17(n) (16-bit), quad18(x"01020304") (four
  bytes), double19(1.5), and opaque(CODE), a kind that loads back as #unknown.
  Text is UTF-8; Lingo strings hold Windows-1252, so other characters cannot be
  stored. load prints the same notation. Put -- before a VALUE that begins with
  - and a letter, as in: stashbox save f -- -inf
)";

inline constexpr const char* kModule = R"(MODULE
  The module is the file stashbox.so (stashbox.X32 on Windows) beside this
  program, unless --module PATH, before or after the subcommand, names another.
)";

inline constexpr const char* kPrefsFolder = R"(PREFERENCES FOLDER
  With --prefs-folder the module puts the file name after the system folder:
  the Windows system directory, or on other systems $XDG_CONFIG_HOME when it is
  an absolute path, else $HOME/.config. The name and folder together take at
  most 255 bytes.
)";

// The numbers are written out by hand, so a change to the kExit constants needs the same change
// here. Status 3 is also what main returns for an exception that reaches it.
inline constexpr const char* kExitStatus = R"(EXIT STATUS
  0  success
  1  the Lingo method answered a result code: "stashbox: error CODE: MESSAGE"
     on stderr, the message from stashBoxGetError
  2  usage error, or value text that cannot be read
  3  the module could not be loaded or set up, broke the host's rules (it did
     not give back host resources, or Call failed), or the output could not be
     written
)";

inline constexpr const char* kError = "print the message of a result code: stashBoxGetError(CODE)";

inline constexpr const char* kSave = "save VALUE to FILE: savePropsToDisk(FILE, VALUE[, options])";

// The options are one argument however many flags are given: all three flags make a call of three
// arguments, not five.
inline constexpr const char* kSaveFooter =
    R"(The options argument is a property list of the entries whose flags are given:
#prefsFolder: 1, #type: "TYPE", #creator: "CREATOR". Without a flag the call has
two arguments. Prints nothing on success.
)";

inline constexpr const char* kLoad =
    "load the value in FILE and print it: loadPropsFromDisk(FILE[, options])";

// runLoad asks result.failed() and not the value, so a stored 9002 is printed as a value while a
// failure with code 9002 is reported as an error.
inline constexpr const char* kLoadFooter =
    R"(Prints the value as value text on one line. A failed load and a file that holds
an integer both answer an integer in Lingo; the command, being the host, sees
which it was (the module makes a failure's code after it has given the file
back) and prints a stored integer as the value, even one such as 9002.
)";

}  // namespace cli::help
