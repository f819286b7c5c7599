#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program in a real X server, waits for its main window, leaves it through
# File > Exit with the keyboard and checks the exit code and the settings file it wrote.
set -euo pipefail

exe=${1:?path of the Quirza executable}
dir=$(dirname "$exe")
ini="$dir/Quirza.ini"
title='Quirza材料学软件2022'
work=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; [ -f "$work.ini" ] && mv "$work.ini" "$ini" || true' EXIT

# Keep a developer's own settings out of the way; the program must write a fresh file.
[ -f "$ini" ] && mv "$ini" "$work.ini"
rm -f "$ini"

cat >"$work/session.sh" <<'INNER'
#!/usr/bin/env bash
set -u
exe=$1 title=$2 log=$3
QT_QPA_PLATFORM=xcb "$exe" >"$log" 2>&1 &
pid=$!
win=
for _ in $(seq 1 200); do
  win=$(xdotool search --onlyvisible --name 'Quirza' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then echo "program ended before showing its window"; wait "$pid"; exit 10; fi
  sleep 0.1
done
if [ -z "$win" ]; then echo "no window appeared"; kill "$pid"; exit 11; fi
name=$(xdotool getwindowname "$win")
if [ "$name" != "$title" ]; then echo "window title is '$name', expected '$title'"; kill "$pid"; exit 12; fi
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
# A menu's key is sent once its popup is up (a window of the program beside the main one);
# sent sooner it would go to the main window.
xdotool key --clearmodifiers alt+f
for _ in $(seq 1 300); do
  xdotool search --onlyvisible --class '^Quirza$' 2>/dev/null | grep -qvx "$win" && break
  sleep 0.1
done
xdotool key e
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "program still running after File > Exit"; kill "$pid"; exit 13; fi
wait "$pid"
INNER
chmod +x "$work/session.sh"

# The X server takes a free display itself and says which (xvfb-run -a guesses one first, and two
# runs at once may guess the same).
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
xvfb=$!
if ! read -r -t 60 -u "$fd" display; then
  echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
fi
set +e
DISPLAY=":$display" "$work/session.sh" "$exe" "$title" "$work/program.log"
rc=$?
set -e
echo "--- program output"; cat "$work/program.log" || true; echo "---"
if [ $rc -ne 0 ]; then echo "FAIL: session ended with $rc"; exit 1; fi
if grep -qiE 'could not (load|find) the qt platform plugin|AddressSanitizer|runtime error:|LeakSanitizer' "$work/program.log"; then
  echo "FAIL: the program reported a problem"; exit 1
fi

expected=$'[Application]\nbGUIChinese=1\nbAutoClearMemo=1'
actual=$(tr -d '\r' <"$ini" | sed '/^$/d')
if [ "$actual" != "$expected" ]; then
  echo "FAIL: settings file holds:"; cat "$ini"; exit 1
fi
rm -f "$ini"
echo "smoke: window '$title' shown, File > Exit ended it with 0, settings written"
