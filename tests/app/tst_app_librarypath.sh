#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# No program of the build, nor the installed one, looks for its libraries in the folder it is
# started from: every RUNPATH entry is absolute or $ORIGIN-based (an empty entry means the current
# folder), and with a copy of each of its libraries planted in the current folder the loader still
# takes the system's.
set -euo pipefail

build=$(cd "${1:?build folder}" && pwd)
work=$(mktemp -d /tmp/quirza-librarypath.XXXXXX)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# Entries of RUNPATH and RPATH, one a line (an empty line for an empty entry).
search_path() {
  readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p' | tr ':' '\n'
}

check_entries() {
  local elf=$1 entry
  while IFS= read -r entry; do
    case $entry in
      /* | '$ORIGIN' | '$ORIGIN/'*) ;;
      *) fail "$elf: library path [$(search_path "$elf" | paste -sd:)] searches the current folder"
         return ;;
    esac
  done < <(search_path "$elf")
}

# What the loader resolves the program's libraries to, started from 'folder': "name path" lines.
# A library found through a relative entry is printed by name alone, so its path reads as itself.
resolved() {
  (cd "$2" && env -i LD_TRACE_LOADED_OBJECTS=1 "$1" 2>&1) | sed -n \
    -e 's/^[[:space:]]*\([^ ]*\) => \([^ ]*\) .*/\1 \2/p' \
    -e '/=>\|linux-vdso\|^[[:space:]]*\//!s/^[[:space:]]*\([^ ]*\) (.*/\1 \1/p'
}

programs=()
for f in "$build"/bin/* "$build"/tests/tst_*; do
  [ -f "$f" ] && [ -x "$f" ] && readelf -h "$f" >/dev/null 2>&1 && programs+=("$f")
done
[ ${#programs[@]} -gt 0 ] || { echo "FAIL: no programs in $build"; exit 1; }
for f in "${programs[@]}"; do check_entries "$f"; done

# The planted libraries are links to the real ones, so a program that took them would still run;
# only the path the loader prints shows where it looked.
mkdir -p "$work/empty"
for prog in "$build/bin/Quirza" "$build/bin/quirza-calc"; do
  [ -x "$prog" ] || { fail "$prog was not built"; continue; }
  planted=$work/planted-$(basename "$prog")
  mkdir -p "$planted"
  count=0
  while read -r name path; do
    ln -s "$path" "$planted/$name"
    count=$((count + 1))
  done < <(resolved "$prog" "$work/empty")
  [ "$count" -gt 0 ] || { fail "$prog: the loader named no libraries"; continue; }
  while read -r name path; do
    case $path in
      /*) [ "${path#"$planted"/}" = "$path" ] || fail "$prog took $name from the current folder" ;;
      *) fail "$prog took $name from the current folder ($path)" ;;
    esac
  done < <(resolved "$prog" "$planted")
done

# The installed program keeps its $ORIGIN-relative path.
cmake --install "$build" --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
installed=$work/installed/bin/Quirza
if [ -x "$installed" ]; then
  check_entries "$installed"
else
  fail "no installed bin/Quirza"
fi

[ "$fails" -eq 0 ] || exit 1
echo "library paths: ${#programs[@]} programs, none searches the current folder"
