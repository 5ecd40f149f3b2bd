#!/usr/bin/env bash
# Fails when an ELF file names a shared library outside the allowed set, needs
# a newer GLIBC symbol version than the given ceiling, or carries text
# relocations (code that is not position-independent, which some systems
# refuse to load). Prints what it found, for the record.
#
#   check-needs.sh FILE GLIBC_CEILING ALLOWED_SONAME...
set -euo pipefail

file="$1"
ceiling="$2"
shift 2
allowed=" $* "

[[ -f "$file" ]] || { echo "no such file: $file" >&2; exit 1; }

needed="$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
highest="$(objdump -T "$file" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)"

echo "$file"
echo "  NEEDED: $(echo $needed)"
echo "  highest GLIBC symbol version: ${highest:-none}"

status=0

for lib in $needed; do
    if [[ "$allowed" != *" $lib "* ]]; then
        echo "  not allowed: $lib" >&2
        status=1
    fi
done

if [[ -n "$highest" && "$(printf '%s\n%s\n' "$highest" "$ceiling" | sort -V | tail -n 1)" != "$ceiling" ]]; then
    echo "  needs GLIBC $highest, newer than $ceiling" >&2
    status=1
fi

if readelf -d "$file" | grep -q TEXTREL; then
    echo "  has text relocations" >&2
    status=1
fi

exit "$status"
