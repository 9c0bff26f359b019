# Runs the built stashbox program as a user does, through its real command
# line and standard streams, and checks each run's exit status, standard
# output and standard error.
#   cmake -DSTASHBOX=<program> [-DEMULATOR=<runner>] -DWORK=<folder> -P command_runs.cmake

if(NOT STASHBOX OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DSTASHBOX=... -DWORK=... -P command_runs.cmake")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/prefs)
set(ENV{XDG_CONFIG_HOME} ${WORK}/prefs)
set(ENV{LC_ALL} C.UTF-8)  # so that Wine passes UTF-8 arguments on as they are

# expect(NAME <name> STATUS <n> STDOUT <regex> STDERR <regex> [INPUT <text>] ARGS <arg>...)
function(expect)
  cmake_parse_arguments(E "" "NAME;STATUS;STDOUT;STDERR;INPUT" "ARGS" ${ARGN})
  set(input)
  if(DEFINED E_INPUT)
    file(WRITE ${WORK}/input.txt "${E_INPUT}")
    set(input INPUT_FILE ${WORK}/input.txt)
  endif()
  # Through files, not pipes: a helper process that the emulator leaves
  # running would hold a pipe open and make every run wait for it.
  execute_process(COMMAND ${EMULATOR} ${STASHBOX} ${E_ARGS} WORKING_DIRECTORY ${WORK} ${input}
                  RESULT_VARIABLE status OUTPUT_FILE ${WORK}/stdout.txt ERROR_FILE ${WORK}/stderr.txt)
  file(READ ${WORK}/stdout.txt out)
  file(READ ${WORK}/stderr.txt err)
  if(NOT status STREQUAL E_STATUS OR NOT out MATCHES "${E_STDOUT}" OR NOT err MATCHES "${E_STDERR}")
    message(SEND_ERROR "${E_NAME}: stashbox ${E_ARGS}\n"
                       "  exit status ${status}, expected ${E_STATUS}\n"
                       "  stdout [${out}], expected to match [${E_STDOUT}]\n"
                       "  stderr [${err}], expected to match [${E_STDERR}]")
  endif()
endfunction()

expect(NAME help STATUS 0 STDOUT "EXIT STATUS" STDERR "^$" ARGS --help)
expect(NAME message STATUS 0 STDOUT "^list access error\n$" STDERR "^$" ARGS error 5000)
expect(NAME negative_code STATUS 0 STDOUT "^unknown error\n$" STDERR "^$" ARGS error -11)

# Saved from the command line, loaded back: text outside ASCII in the file
# name and in the value travels as UTF-8 both ways.
expect(NAME save STATUS 0 STDOUT "^$" STDERR "^$"
       ARGS save "café.bin" "[#a: 1, #b: \"xé€\"]")
expect(NAME load STATUS 0 STDOUT "^\\[#a: 1, #b: \"xé€\"\\]\n$" STDERR "^$"
       ARGS load "café.bin")
if(NOT EXISTS "${WORK}/café.bin")
  message(SEND_ERROR "save: no file named café.bin")
endif()

# The worked example's 56 bytes, with the value read from standard input.
expect(NAME save_stdin STATUS 0 STDOUT "^$" STDERR "^$" INPUT "[#a: 1, #b: \"x\"]\n"
       ARGS save f.bin -)
file(READ ${WORK}/f.bin bytes HEX)
set(expected
    0001 0004                 # version 1, header size 4
    00000030                  # symbol table at offset 48
    00000002                  # two symbols
    0000000a 0002             # code 10, property list of two pairs
    00000002 0000             # property: symbol 0 (#a)
    00000001 00000001         # value: integer 1
    00000002 0001             # property: symbol 1 (#b)
    00000003 00000002 7800    # value: string of 2 bytes, "x" and zero
    0002 6100                 # symbol 0: length 2, "a" and zero
    0002 6200)                # symbol 1: length 2, "b" and zero
string(REPLACE ";" "" expected "${expected}")
if(NOT bytes STREQUAL expected)
  message(SEND_ERROR "save_stdin: f.bin holds ${bytes}, expected ${expected}")
endif()

# On Linux the preferences folder is $XDG_CONFIG_HOME; on Windows it is the
# system directory, which the in-process tests cover.
if(NOT EMULATOR)
  expect(NAME prefs_save STATUS 0 STDOUT "^$" STDERR "^$" ARGS save p.bin 7 --prefs-folder)
  expect(NAME prefs_load STATUS 0 STDOUT "^7\n$" STDERR "^$" ARGS load p.bin --prefs-folder)
  if(NOT EXISTS ${WORK}/prefs/p.bin)
    message(SEND_ERROR "prefs_save: no file p.bin in the preferences folder")
  endif()
endif()

expect(NAME result_code STATUS 1 STDOUT "^$" STDERR "^stashbox: missing.bin: error 9002: file not found\n$"
       ARGS load missing.bin)
expect(NAME bad_value STATUS 2 STDOUT "^$" STDERR "^stashbox: cannot read VALUE: .*\n  1 2\n    \\^\n$"
       ARGS save g.bin "1 2")
expect(NAME usage STATUS 2 STDOUT "^$" STDERR "^stashbox: no subcommand given")
expect(NAME missing_module STATUS 3 STDOUT "^$" STDERR "^stashbox: cannot load module nowhere.so: "
       ARGS --module nowhere.so error 5000)

# The file tools through the real command line, under Wine as well: words
# that begin with / are file names, and text outside ASCII comes out as
# UTF-8.
expect(NAME version STATUS 0 STDOUT "^stashbox [0-9]+\\.[0-9]+\\.[0-9]+\n$" STDERR "^$"
       ARGS --version)
expect(NAME explain STATUS 0 STDERR "^$"
       STDOUT "\n      38  00 00 00 03 00 00 00 02 78 00 +string \"x\" \\(2 bytes\\)\n"
       ARGS explain f.bin)
expect(NAME check STATUS 0 STDERR "^$"
       STDOUT "^f.bin: ok, property list of 2 entries, 2 symbols, 56 bytes\ncafé.bin: ok, property list of 2 entries, 2 symbols, 58 bytes\n$"
       ARGS check f.bin café.bin)
expect(NAME check_damaged STATUS 1 STDERR "^$"
       STDOUT "^missing.bin: error 9002: file not found\n$" ARGS check missing.bin)
expect(NAME set STATUS 0 STDOUT "^$" STDERR "^$" ARGS set café.bin b "\"ÿé\"")
expect(NAME get STATUS 0 STDOUT "^\"ÿé\"\n$" STDERR "^$" ARGS get café.bin B)
expect(NAME get_missing STATUS 1 STDOUT "^$"
       STDERR "^stashbox: café.bin: step 1 'c': the value has no property #c\n$"
       ARGS get café.bin c)
expect(NAME save_json STATUS 0 STDOUT "^$" STDERR "^$"
       INPUT "{\"proplist\": [[{\"symbol\": \"a\"}, 1.0]]}" ARGS save j.bin - --json)
expect(NAME load_json STATUS 0 STDOUT "^{\"proplist\":\\[\\[{\"symbol\":\"a\"},1.0\\]\\]}\n$"
       STDERR "^$" ARGS load j.bin --json)
expect(NAME slash_word STATUS 1 STDOUT "^$"
       STDERR "^stashbox: /no-such-folder/x.sav: error 900[12]: " ARGS load /no-such-folder/x.sav)

# A command with no module where it looks names every place it looked:
# beside itself, and in ../lib/stashbox/ as an install puts it.
get_filename_component(program_name ${STASHBOX} NAME)
file(MAKE_DIRECTORY ${WORK}/alone/bin)
file(COPY ${STASHBOX} DESTINATION ${WORK}/alone/bin)
set(STASHBOX ${WORK}/alone/bin/${program_name})
expect(NAME missing_module STATUS 3 STDOUT "^$"
       STDERR "\nstashbox: no module in [^\n]*alone.bin.stashbox[^\n]* or [^\n]*alone.lib.stashbox.stashbox[^\n]*; give --module FILE\n$"
       ARGS load f.bin)
