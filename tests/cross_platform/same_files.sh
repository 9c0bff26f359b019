#!/bin/sh
# same_files.sh LINUX_STASHBOX WINE_RUN: the Linux command and the Windows
# command under Wine write the same bytes for every value and read each
# other's files back to the same text.
#
# For each value of the table below, both commands save it; the two files
# must be equal byte for byte. Then each command loads the file that the
# other one wrote and must print the value's canonical text: the text after
# " => ", or the value itself where the line has no " => ".
#
# The Windows command is $STASHBOX_WINDOWS_EXE (the stashbox.exe of a
# Windows build, with its module beside it); without it the check is
# skipped with exit status 77. WINE_RUN is cmake/wine-run.sh. Wine gets a
# prefix of its own in a temporary folder unless WINEPREFIX names one.
set -u

work_name=stashbox-cross
. "$(dirname "$0")/both_commands.sh"
cd "$work" || exit 1

failures=0
fail() {
  failures=$((failures + 1))
  printf 'FAILED %s: %s\n' "$value" "$1"
  for file in stderr.txt $2; do
    [ -s "$file" ] && sed 's/^/    /' "$file"
  done
}

# Runs one command with the value text on standard input. Output goes to
# files, never a pipe: Wine's server would hold a pipe open for seconds.
linux_run() { "$linux" "$@" <value.txt >stdout.txt 2>stderr.txt; }
windows_run() { sh "$wine_run" "$windows" "$@" <value.txt >stdout.txt 2>stderr.txt; }

case_number=0
while IFS= read -r line <&3; do
  case $line in '' | '# '*) continue ;; esac
  value=${line%% => *}
  expected=${line#* => }
  case_number=$((case_number + 1))
  linux_file=linux$case_number.bin
  windows_file=windows$case_number.bin
  printf '%s' "$value" >value.txt
  printf '%s\n' "$expected" >expected.txt

  linux_run save "$linux_file" - || { fail "Linux save" ""; continue; }
  windows_run save "$windows_file" - || { fail "Windows save" ""; continue; }
  if ! cmp -s "$linux_file" "$windows_file"; then
    od -A x -t x1 -v "$linux_file" >linux.hex
    od -A x -t x1 -v "$windows_file" >windows.hex
    fail "the files differ (Linux, then Windows)" "linux.hex windows.hex"
    continue
  fi
  if ! linux_run load "$windows_file" || ! cmp -s stdout.txt expected.txt; then
    fail "Linux load of the Windows file" "stdout.txt"
  fi
  if ! windows_run load "$linux_file" || ! cmp -s stdout.txt expected.txt; then
    fail "Windows load of the Linux file" "stdout.txt"
  fi
done 3<<'TABLE'
# Nothing and numbers: integers at the 32-bit limits, doubles at theirs.
VOID
0
-1
2147483647
-2147483648
5004
1.0
-0.0
0.1
1e300 => 1e+300
1.7976931348623157e308 => 1.7976931348623157e+308
5e-324
inf
-inf
nan
# Strings: escapes, text outside ASCII, every byte from 0x80 to 0xFF.
""
"x"
"quote \" backslash \\ line\nreturn\rtab\t\x01\x7f"
"café € Zoë ÿ Ÿ"
"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xdb\xdc\xdd\xde\xdf\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc\xfd\xfe\xff" => "€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8dŽ\x8f\x90‘’“”•–—˜™š›œ\x9džŸ ¡¢£¤¥¦§¨©ª«¬­®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"
# Symbols: plain words, names that need symbol("..."), the first spelling.
#a
#VOID
symbol("two words")
symbol("9lives")
symbol("café")
symbol("")
[#a, #A, #a] => [#a, #a, #a]
# Points and rects at the limits of their numbers.
point(-2147483648, 2147483647)
rect(1, 2, 3, 4)
rect(-1, -2, 2147483647, -2147483648)
# Lists and property lists, empty, nested and with properties of any kind.
[]
[:]
[[], [:], [[1]]]
[1, [2, [3, [4, ["deep"]]]]]
[#a: 1, #b: "x"]
[#a:1,#b:[ 2 ,3 ]] => [#a: 1, #b: [2, 3]]
[1: #one, "k": [#x: VOID], [2]: point(3, 4), 1.5: "f"]
[#player: "Zoë", #score: 1250.5, #inventory: [#lamp, #rope], #flags: [:], #spawn: point(120, 48)]
# The host's other kinds, and a kind that no file can hold.
media5(x"0a0b")
media5(x"")
media20(x"00ff")
pair11(0, 4294967295)
short12(-32768)
short16(32767)
short17(0)
quad18(x"01020304")
double19(-0.0)
opaque(4) => #unknown
[opaque(21), #unknown] => [#unknown, #unknown]
TABLE

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "every value: the same file from both platforms, read back alike"
