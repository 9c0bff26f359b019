#!/bin/sh
# check_so_exports.sh NM MODULE
# Passes when the module's dynamic symbol table defines exactly the five
# entry points, as functions, and nothing else.
set -eu
nm=$1
module=$2

expected="T DllCanUnloadNow
T DllGetClassForm
T DllGetClassInfo
T DllGetClassObject
T DllGetInterface"
actual=$("$nm" -D --defined-only "$module" | awk '{ print $2, $3 }' | LC_ALL=C sort)

if [ "$actual" != "$expected" ]; then
  printf '%s defines these dynamic symbols:\n%s\nexpected exactly:\n%s\n' \
    "$module" "$actual" "$expected"
  exit 1
fi
echo "$module exports exactly the five entry points"
