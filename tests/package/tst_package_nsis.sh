#!/usr/bin/env bash
# The Windows installer end to end, under Wine: installed silently into a fresh prefix, the
# installed program started on Wine's own desktop in an X server (Qt's `windows` platform), its
# language changed to English through the Function menu, the program left through File > Exit,
# and the settings file checked where the installed program keeps it (beside itself when that
# folder can be written, as it can under Wine, else in the user's application data).
# usage: tst_package_nsis.sh SETUP.EXE
set -euo pipefail

setup=$(realpath "${1:?path of Quirza-<version>-win64-setup.exe}")
[ -f "$setup" ] || { echo "SKIP: no installer at $setup (make windows builds it)"; exit 77; }
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$wine" wineboot -i >/dev/null 2>&1
"$wine" "$setup" /S
wineserver -w

# $PROGRAMFILES64 of the prefix.
dir="$WINEPREFIX/drive_c/Program Files/Quirza"
for f in Quirza.exe quirza-calc.exe Uninstall.exe qt.conf platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll quirza/Quirza.html translations/qtbase_zh_CN.qm; do
  [ -f "$dir/$f" ] || { echo "FAIL: $f is not installed in $dir"; ls -R "$dir" || true; exit 1; }
done
menu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Quirza/Quirza.lnk' | head -n 1)
[ -n "$menu" ] || { echo "FAIL: no Start-menu entry"; exit 1; }

cat >"$work/session.sh" <<'INNER'
#!/usr/bin/env bash
set -u
wine=$1 exe=$2 log=$3
"$wine" "$exe" >"$log" 2>&1 &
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
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/session.sh" "$wine" "C:\\Program Files\\Quirza\\Quirza.exe" "$work/program.log"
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
echo "installer: installed silently, started, switched to English, closed; settings in $ini"
