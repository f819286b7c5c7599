#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer end to end, under Wine: installed silently into a fresh prefix with a
# desktop shortcut (/DESKTOP), its shortcuts read back and each one's target checked, the installed
# program started as its Start-menu shortcut starts it (its target, folder and arguments) on
# Wine's own desktop in an X server (Qt's `windows` platform), its language changed to English
# through the Function menu, the program left through File > Exit, the settings file checked where
# the installed program keeps it (beside itself when that folder can be written, as it can under
# Wine, else in the user's application data), and the uninstaller's removal of the shortcuts.
# Where the host has the locale zh_CN.UTF-8, a second installation under it checks the Chinese
# names of the Start-menu entries.
# usage: tst_package_nsis.sh SETUP.EXE
set -euo pipefail

setup=$(realpath "${1:?path of Quirza-<version>-win64-setup.exe}")
[ -f "$setup" ] || { echo "SKIP: no installer at $setup (make windows builds it)"; exit 77; }
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
lnk_fields="$(dirname "$(realpath "$0")")/lnk_fields.py"

work=$(mktemp -d)
# Wine's menu builder would copy the shortcuts into the host's desktop menus.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  for p in "$work"/prefix*; do WINEPREFIX=$p wineserver -k 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$wine" wineboot -i >/dev/null 2>&1
"$wine" "$setup" /S /DESKTOP
wineserver -w

# $PROGRAMFILES64 of the prefix.
dir="$WINEPREFIX/drive_c/Program Files/Quirza"
for f in Quirza.exe quirza-calc.exe Uninstall.exe qt.conf platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll quirza/Quirza.html translations/qtbase_zh_CN.qm; do
  [ -f "$dir/$f" ] || { echo "FAIL: $f is not installed in $dir"; ls -R "$dir" || true; exit 1; }
done
# The installed (stripped) programs keep their manifest.
bash "$(dirname "$lnk_fields")/tst_package_manifest.sh" "$dir/Quirza.exe" "$dir/quirza-calc.exe"

# The Unix path of a Windows path in $WINEPREFIX (C: only, as the installer writes them).
unix_path() {
  local p=${1//\\//}
  case "$p" in
  [Cc]:/*) printf '%s\n' "$WINEPREFIX/drive_c/${p:3}" ;;
  *) echo "FAIL: not a path on C: $1" >&2; return 1 ;;
  esac
}
# check_link LINK EXPECTED-TARGET: the shortcut exists and starts EXPECTED-TARGET (a Unix path) in
# the program's folder. Sets target, workdir and args.
check_link() {
  local link=$1 expected=$2 fields
  [ -f "$link" ] || { echo "FAIL: no shortcut $link"; ls -R "$(dirname "$link")" || true; exit 1; }
  fields=$(python3 "$lnk_fields" "$link") || { echo "FAIL: $link cannot be read"; exit 1; }
  target=$(sed -n 1p <<<"$fields")
  workdir=$(sed -n 2p <<<"$fields")
  args=$(sed -n 3p <<<"$fields")
  local unix_target
  unix_target=$(unix_path "$target")
  [ -f "$unix_target" ] || { echo "FAIL: $link points to $target, which is not installed"; exit 1; }
  [ "$unix_target" -ef "$expected" ] || { echo "FAIL: $link points to $target"; exit 1; }
  [ "$(unix_path "$workdir")" -ef "$dir" ] || { echo "FAIL: $link starts in '$workdir'"; exit 1; }
  echo "shortcut $(basename "$link") -> $target (in $workdir${args:+, arguments $args})"
}
menu_dir() { find "$WINEPREFIX/drive_c" -type d -path '*Start Menu/Programs/Quirza' | head -n 1; }
menu=$(menu_dir)
[ -n "$menu" ] || { echo "FAIL: no Start-menu folder"; exit 1; }
desktop=$(find "$WINEPREFIX/drive_c/users" -path '*/Desktop/Quirza.lnk' | head -n 1)
[ -n "$desktop" ] || { echo "FAIL: /DESKTOP made no desktop shortcut"; exit 1; }
check_link "$desktop" "$dir/Quirza.exe"
check_link "$menu/Quirza manual.lnk" "$dir/quirza/Quirza.html"
check_link "$menu/Uninstall.lnk" "$dir/Uninstall.exe"
check_link "$menu/Quirza.lnk" "$dir/Quirza.exe"
menu_target=$target menu_workdir=$workdir menu_args=$args

# Add/Remove Programs: the size of what was installed (in KiB), no address of an example site.
entry=$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quirza' 2>/dev/null | tr -d '\r')
size=$(sed -n 's/^ *EstimatedSize *REG_DWORD *//p' <<<"$entry")
[ -n "$size" ] || { echo "FAIL: no EstimatedSize in the uninstall entry:"; echo "$entry"; exit 1; }
installed=$(du -sk "$dir" | cut -f1)
if [ $((size)) -lt $((installed * 9 / 10)) ] || [ $((size)) -gt $((installed * 11 / 10)) ]; then
  echo "FAIL: EstimatedSize $((size)) KiB, installed $installed KiB"; exit 1
fi
! grep -qi 'example' <<<"$entry" || { echo "FAIL: the uninstall entry names an example site:"; echo "$entry"; exit 1; }

cat >"$work/session.sh" <<'INNER'
#!/usr/bin/env bash
set -u
# As the shell starts a shortcut: in its folder, with its arguments.
wine=$1 workdir=$2 exe=$3 args=$4 log=$5
cd "$workdir"
if [ -n "$args" ]; then "$wine" "$exe" "$args" >"$log" 2>&1 & else "$wine" "$exe" >"$log" 2>&1 & fi
pid=$!
win=
for _ in $(seq 1 300); do
  win=$(xdotool search --onlyvisible --name 'Quirza' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then echo "program ended before showing its window"; exit 10; fi
  sleep 0.2
done
if [ -z "$win" ]; then echo "no window appeared"; kill "$pid"; exit 11; fi
sleep 2
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
# Function > English, then File > Exit.
xdotool key --clearmodifiers alt+u; sleep 0.7; xdotool key e; sleep 1.5
xdotool key --clearmodifiers alt+f; sleep 0.7; xdotool key e
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then echo "program still running after File > Exit"; kill "$pid"; exit 13; fi
wait "$pid"
INNER
chmod +x "$work/session.sh"

set +e
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/session.sh" "$wine" "$(unix_path "$menu_workdir")" \
  "$menu_target" "$menu_args" "$work/program.log"
rc=$?
set -e
echo "--- program output"; cat "$work/program.log" || true; echo "---"
[ $rc -eq 0 ] || { echo "FAIL: session ended with $rc"; exit 1; }

beside="$dir/Quirza.ini"
appdata=$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Quirza/Quirza.ini' 2>/dev/null | head -n 1)
if [ -w "$dir" ]; then ini=$beside; other=$appdata; else ini=$appdata; other=$beside; fi
[ -n "$ini" ] && [ -f "$ini" ] || { echo "FAIL: no settings file where the program keeps it"; exit 1; }
[ -z "$other" ] || [ ! -f "$other" ] || { echo "FAIL: a second settings file at $other"; exit 1; }
expected=$'[Application]\nbGUIChinese=0\nbAutoClearMemo=1'
actual=$(tr -d '\r' <"$ini" | sed '/^$/d')
if [ "$actual" != "$expected" ]; then echo "FAIL: $ini holds:"; cat "$ini"; exit 1; fi

# The sheet's type as the installer registered it, for all users as it installs.
classes='HKLM\Software\Classes'
default_value() { "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *([^)]*) *REG_SZ *//p'; }
[ "$(default_value "$classes\.qzlab")" = Quirza.Experiment ] ||
  { echo "FAIL: .qzlab is not registered:"; "$wine" reg query "$classes\.qzlab" /s; exit 1; }
command=$(default_value "$classes\Quirza.Experiment\shell\open\command")
[ "$command" = '"C:\Program Files\Quirza\Quirza.exe" "%1"' ] || { echo "FAIL: open command is '$command'"; exit 1; }
icon=$(default_value "$classes\Quirza.Experiment\DefaultIcon")
[ "$icon" = 'C:\Program Files\Quirza\Quirza.exe,0' ] || { echo "FAIL: DefaultIcon is '$icon'"; exit 1; }

# A double-click: the shell (Wine's `start`) runs the registered command on a sheet, whose name
# the program puts first in Recent Files in its settings before it shows the sheet's window.
printf '%s' '{"quantities": [{"name": "x", "readings": [1, 2, 3]}], "formula": "2*x"}' \
  >"$WINEPREFIX/drive_c/lab sheet.qzlab"
cat >"$work/open.sh" <<'INNER'
#!/usr/bin/env bash
set -u
wine=$1 ini=$2 log=$3
"$wine" start 'C:\lab sheet.qzlab' >"$log" 2>&1
for _ in $(seq 1 600); do
  grep -q '^File1=C:\\lab sheet.qzlab' "$ini" 2>/dev/null && break
  sleep 0.1
done
grep -q '^File1=C:\\lab sheet.qzlab' "$ini" || { echo "the sheet is not in Recent Files"; exit 10; }
for _ in $(seq 1 300); do
  xdotool search --onlyvisible --name '(Uncertainty|Experiment)' >/dev/null 2>&1 && break
  sleep 0.1
done
found=0
xdotool search --onlyvisible --name '(Uncertainty|Experiment)' >/dev/null 2>&1 || found=$?
# The program is the only one in this test's own prefix.
wineserver -k
[ "$found" -eq 0 ] || { echo "the sheet's window did not open"; exit 11; }
INNER
chmod +x "$work/open.sh"
set +e
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/open.sh" "$wine" "$ini" "$work/open.log"
rc=$?
set -e
[ $rc -eq 0 ] || { echo "FAIL: the sheet did not open through its association ($rc)"; cat "$work/open.log"; cat "$ini"; exit 1; }
echo "a .qzlab opened through the registered command"

# The uninstaller takes the shortcuts and the sheet's type with it.
"$wine" "$dir/Uninstall.exe" /S
wineserver -w
for key in "$classes\.qzlab" "$classes\Quirza.Experiment"; do
  ! "$wine" reg query "$key" >/dev/null 2>&1 || { echo "FAIL: the uninstaller left $key"; exit 1; }
done
[ ! -e "$desktop" ] || { echo "FAIL: the uninstaller left $desktop"; exit 1; }
[ ! -d "$menu" ] || { echo "FAIL: the uninstaller left the Start-menu folder:"; ls -R "$menu"; exit 1; }
echo "installer: installed silently, started through its shortcut, switched to English, closed, uninstalled; settings were in $ini"

# The installer speaks the system's language: the Start-menu names in Chinese.
if locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  export WINEPREFIX=$work/prefix-zh
  LC_ALL=zh_CN.UTF-8 "$wine" wineboot -i >/dev/null 2>&1
  LC_ALL=zh_CN.UTF-8 "$wine" "$setup" /S
  wineserver -w
  dir="$WINEPREFIX/drive_c/Program Files/Quirza"
  menu=$(menu_dir)
  [ -n "$menu" ] || { echo "FAIL: no Start-menu folder under zh_CN"; exit 1; }
  check_link "$menu/Quirza.lnk" "$dir/Quirza.exe"
  check_link "$menu/Quirza 使用说明.lnk" "$dir/quirza/Quirza.html"
  check_link "$menu/卸载 Quirza.lnk" "$dir/Uninstall.exe"
  [ "$(find "$menu" -name '*.lnk' | wc -l)" -eq 3 ] || { echo "FAIL: under zh_CN the menu holds:"; ls "$menu"; exit 1; }
  # Another program takes .qzlab over: the uninstaller leaves it that program's.
  "$wine" reg add "$classes\.qzlab" /ve /d Other.Sheet /f >/dev/null 2>&1
  LC_ALL=zh_CN.UTF-8 "$wine" "$dir/Uninstall.exe" /S
  wineserver -w
  [ ! -d "$menu" ] || { echo "FAIL: the uninstaller left under zh_CN:"; ls -R "$menu"; exit 1; }
  [ "$(default_value "$classes\.qzlab")" = Other.Sheet ] ||
    { echo "FAIL: the uninstaller took .qzlab from the program that has it"; exit 1; }
  ! "$wine" reg query "$classes\Quirza.Experiment" >/dev/null 2>&1 ||
    { echo "FAIL: the uninstaller left Quirza.Experiment"; exit 1; }
  echo "installer under zh_CN: Start-menu entries named in Chinese, removed by the uninstaller, which left .qzlab to the program that took it"
else
  echo "(no zh_CN.UTF-8 locale: the Chinese names are not checked; scripts/install-deps-windows.sh makes it)"
fi
