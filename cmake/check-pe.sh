#!/bin/sh
# check-pe.sh OBJDUMP FILE FORMAT [EXPORT...]
# Fails unless FILE is a PE file of FORMAT (objdump's name: pei-i386 for
# PE32 x86, pei-x86-64 for PE32+ x86-64) that imports
# system DLLs only; when export names are given, its export table must hold
# exactly those names (undecorated), nothing more.
set -eu
objdump="$1" file="$2" format="$3"
shift 3
status=0

header=$("$objdump" -f "$file")
found=$(printf '%s\n' "$header" | sed -n 's/.*file format \([^ ]*\).*/\1/p')
if [ "$found" != "$format" ]; then
  echo "$file: file format $found, expected $format"
  status=1
fi

dump=$("$objdump" -p "$file")

# The DLLs named in the import tables, upper case.
imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
echo "$file imports:" $imports
for dll in $imports; do
  case "$dll" in
    KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMDLG32.DLL|ADVAPI32.DLL|SHELL32.DLL|OLE32.DLL|\
    COMCTL32.DLL|MSVCRT.DLL|WS2_32.DLL|SHLWAPI.DLL|VERSION.DLL|WINMM.DLL|API-MS-WIN-*.DLL) ;;
    *) echo "$file: imports $dll, which is not a system DLL"; status=1 ;;
  esac
done

if [ $# -gt 0 ]; then
  # The name column of the "[Ordinal/Name Pointer] Table" of the export
  # section, one line per exported name.
  exports=$(printf '%s\n' "$dump" | awk '
    /^\[Ordinal\/Name Pointer\] Table/ { inTable = 1; next }
    inTable && /^[[:space:]]*\[/ { print $NF; next }
    inTable { inTable = 0 }' | sort)
  expected=$(printf '%s\n' "$@" | sort)
  echo "$file exports:" $exports
  if [ "$exports" != "$expected" ]; then
    echo "$file: exports differ from the expected" $expected
    status=1
  fi
fi
exit $status
