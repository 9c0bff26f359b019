#!/bin/sh
# check_dll_imports.sh OBJDUMP FILE...
# Passes when every file imports only DLLs that Windows itself provides:
# the compiler's runtime (libgcc, libstdc++, libwinpthread) must be linked
# in, not needed beside the file.
set -eu
objdump=$1
shift

status=0
for file in "$@"; do
  imports=$("$objdump" -p "$file" | awk '/DLL Name:/ { print $NF }')
  for dll in $imports; do
    case $(printf '%s' "$dll" | tr 'A-Z' 'a-z') in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ole32.dll | \
      oleaut32.dll | ntdll.dll | ws2_32.dll | api-ms-win-*) ;;
      *)
        echo "$file needs $dll, which Windows does not provide"
        status=1
        ;;
    esac
  done
  [ "$status" -ne 0 ] || echo "$file imports only system DLLs: $(echo $imports)"
done
exit "$status"
