#!/bin/sh
# check_dll_exports.sh OBJDUMP DLL
# Passes when the DLL's export directory names it stashbox.X32 and lists the
# five entry points, undecorated, in alphabetical order at ordinals 1 to 5,
# and nothing else.
set -eu
objdump=$1
dll=$2

dump=$("$objdump" -p "$dll")
# objdump prints each name with its ordinal less the ordinal base.
actual=$(printf '%s\n' "$dump" | awk '
  /^The Export Tables/ { inExports = 1 }
  inExports && /^Name[ \t]/ { print "name", $NF }
  inExports && /^Ordinal Base/ { base = $NF }
  inExports && /^Number in:/ { counting = 1; next }
  counting && /Export Address Table/ { print "addresses", $NF + 0 }
  counting && /Name Pointer\/Ordinal/ { print "names", $NF + 0; counting = 0 }
  /^\[Ordinal\/Name Pointer\] Table/ { inNames = 1; next }
  inNames && /^[ \t]*$/ { inNames = 0 }
  inNames {
    line = $0
    sub(/^[ \t]*\[ */, "", line)
    split(line, parts, /\] */)
    print parts[1] + base, parts[2]
  }')

expected="name stashbox.X32
addresses 5
names 5
1 DllCanUnloadNow
2 DllGetClassForm
3 DllGetClassInfo
4 DllGetClassObject
5 DllGetInterface"

if [ "$actual" != "$expected" ]; then
  printf '%s has this export directory:\n%s\nexpected:\n%s\n' "$dll" "$actual" "$expected"
  exit 1
fi
echo "$dll: export directory stashbox.X32 with the five entry points at ordinals 1 to 5"
