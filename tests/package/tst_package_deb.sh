#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb, installs it with apt-get into a clean Debian 12 root, and runs the installed
# program there as an ordinary user, started from its desktop entry's Exec line in a real X
# server: it finds its manual, keeps a changed setting in the user's ~/.config/Quirza/ and ends
# through File > Exit without an error box. Needs root (chroot) and the Debian mirror the machine's
# apt uses. Exit 77 means skipped.
set -euo pipefail

build=${1:?build folder}
id=org.quirza.Quirza
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: a clean root needs root (chroot, mounts)"; exit 77
fi
for tool in mmdebstrap cpack Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (make deps installs it)"; exit 1; }
done

work=$(mktemp -d /var/tmp/quirza-package.XXXXXX)
root=$work/root
xvfb=
mounts=()
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "[$(date +%T)] $*"; }

step "building the package"
(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/quirza_*.deb)

# The machine's own apt sources name the mirror; its lists stay for the install below.
step "making a clean Debian 12 root"
sources=()
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list /etc/apt/sources.list; do
  [ -s "$f" ] && grep -qE '^(deb |Types:)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || fail "this machine's apt has no sources"
mmdebstrap --variant=minbase --mode=root --skip=cleanup/apt/lists -q bookworm "$root" \
  "${sources[@]}" </dev/null >"$work/root.log" 2>&1 || { tail -20 "$work/root.log"; fail "mmdebstrap"; }

for m in proc dev sys; do
  mount --rbind "/$m" "$root/$m"; mount --make-rslave "$root/$m"; mounts+=("$root/$m")
done
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"; mounts+=("$root/tmp/.X11-unix")

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  -o DPkg::Lock::Timeout=600 "./tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -30 "$work/install.log"; fail "apt-get install"; }
grep -E '^(Setting up|Get:)' "$work/install.log" | wc -l | xargs echo "  packages fetched or set up:"

# The command-line companion runs from the package's dependencies alone (muparser among them).
printf '%s' '{"quantities": [{"name": "x", "readings": [1, 2, 3]}], "formula": "2*x",
  "montecarlo": {"samples": 10000, "seed": 1}}' >"$root/tmp/x.qzlab"
calc=$(chroot "$root" env LANG=C.UTF-8 quirza-calc uncertainty /tmp/x.qzlab --json 2>&1) ||
  fail "quirza-calc uncertainty: $calc"
grep -q '"result": "y = (4.0 ± 2.3), k = 2"' <<<"$calc" || fail "quirza-calc printed: $calc"
step "quirza-calc: runs on the clean root"

desktop=$root/usr/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry installed"
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[fFuUdDnNickvm]//g')
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"

# An ordinary user, and an opener that notes what it was asked to open.
chroot "$root" useradd -m -s /bin/sh tester
mkdir -p "$root/home/tester/bin"
cat >"$root/home/tester/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$1" >>"$HOME/opened.txt"
OPENER
chmod 755 "$root/home/tester/bin/xdg-open"
chroot "$root" chown -R tester:tester /home/tester

step "starting '$exec_line' as tester under Xvfb"
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 20 -u "$fd" display || fail "Xvfb did not start"
export DISPLAY=:$display
chroot --userspec=tester:tester "$root" env -i HOME=/home/tester USER=tester LANG=C.UTF-8 \
  PATH=/home/tester/bin:/usr/local/bin:/usr/bin:/bin DISPLAY=":$display" sh -c "cd /home/tester && exec $exec_line" \
  >"$work/program.log" 2>&1 &
pid=$!

report() {
  echo "--- program output"; cat "$work/program.log"; echo "---"
  fail "$*"
}
win=
for _ in $(seq 1 300); do
  win=$(xdotool search --onlyvisible --name 'Quirza材料学软件2022' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || report "the program ended before showing its window"
  sleep 0.1
done
[ -n "$win" ] || report "no window appeared"
xdotool search --class '^Quirza$' | grep -qx "$win" || report "the window's class is not Quirza"
# A menu's item key is sent once its popup is up (a window of the program beside the main one),
# and the next menu opened once it is gone: sent sooner, a key goes to the wrong window.
popup() {
  for _ in $(seq 1 300); do
    if xdotool search --onlyvisible --class '^Quirza$' 2>/dev/null | grep -qvx "$win"; then
      [ "$1" = up ] && return 0
    else
      [ "$1" = gone ] && return 0
    fi
    sleep 0.1
  done
  report "the menu's popup is not $1"
}
pick() {
  xdotool key --clearmodifiers "$1"
  popup up
  xdotool key "$2"
  popup gone
}
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"

# Function > AoutoClear Memo: a change of setting, saved at once.
pick alt+u a
# Help > Content: the manual, found in the installed data folder.
pick alt+h c
for _ in $(seq 1 300); do [ -s "$root/home/tester/opened.txt" ] && break; sleep 0.1; done
# Room for an error box to come up.
sleep 0.5
boxes=$(xdotool search --onlyvisible --name '^(Quirza材料学软件|系统提示System Hint)$' 2>/dev/null || true)
[ -z "$boxes" ] || report "a message box appeared"

xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers alt+f
popup up
xdotool key e
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; report "still running after File > Exit (an error box?)"; }
rc=0; wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || report "exit code $rc"

opened=$(cat "$root/home/tester/opened.txt" 2>/dev/null || true)
[ "$opened" = /usr/share/quirza/Quirza.html ] || report "Help > Content opened '$opened'"
ini=$root/home/tester/.config/Quirza/Quirza.ini
[ -f "$ini" ] || report "no settings file in ~/.config/Quirza/"
owner=$(chroot "$root" stat -c %U /home/tester/.config/Quirza/Quirza.ini)
[ "$owner" = tester ] || report "the settings file belongs to $owner"
actual=$(tr -d '\r' <"$ini" | sed '/^$/d')
[ "$actual" = $'[Application]\nbGUIChinese=1\nbAutoClearMemo=0' ] || report "settings file holds: $actual"
[ ! -e "$root/usr/bin/Quirza.ini" ] || report "a settings file beside the installed program"
if grep -qiE 'could not (load|find) the qt platform plugin|cannot|error' "$work/program.log"; then
  report "the program complained"
fi
step "package: installed on a clean root, started from its desktop entry, setting kept in ~/.config/Quirza/"

# The sheet's MIME type as the package installs it, and the desktop entry that claims it.
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the installed entry"
grep -q '^MimeType=.*application/x-quirza-lab;' "$desktop" || fail "the entry claims no .qzlab"
mimefile=$root/usr/share/mime/packages/$id.xml
[ -f "$mimefile" ] || fail "the package installs no MIME type"
xmllint --noout "$mimefile" || fail "the installed MIME file is no well-formed XML"
mkdir -p "$work/mime/mime/packages"
cp "$mimefile" /usr/share/mime/packages/freedesktop.org.xml "$work/mime/mime/packages/"
complaints=$(XDG_DATA_DIRS=$work/mime update-mime-database "$work/mime/mime" 2>&1) || fail "update-mime-database: $complaints"
[ -z "$complaints" ] || fail "update-mime-database complains: $complaints"
grep -qx 'application/x-quirza-lab:\*\.qzlab' "$work/mime/mime/globs" || fail "no glob *.qzlab"

# A double-click: the Exec line with the file in place of %f opens the sheet in its window.
sheet_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's|%f|/tmp/x.qzlab|')
case $sheet_line in *x.qzlab*) ;; *) fail "the Exec line takes no file: $sheet_line" ;; esac
chmod 644 "$root/tmp/x.qzlab"
chroot --userspec=tester:tester "$root" env -i HOME=/home/tester USER=tester LANG=C.UTF-8 \
  PATH=/home/tester/bin:/usr/local/bin:/usr/bin:/bin DISPLAY=":$display" sh -c "cd /home/tester && exec $sheet_line" \
  >"$work/program.log" 2>&1 &
pid=$!
sheetwin=
for _ in $(seq 1 300); do
  sheetwin=$(xdotool search --onlyvisible --name '(不确定度Uncertainty|实验Experiment)' 2>/dev/null | head -n 1 || true)
  [ -n "$sheetwin" ] && break
  kill -0 "$pid" 2>/dev/null || report "the program ended before showing the sheet"
  sleep 0.1
done
[ -n "$sheetwin" ] || report "the sheet's window did not open"
recent=$(tr -d '\r' <"$ini" | sed -n '/^\[RecentFiles\]/,/^\[/s/^File1=//p')
[ "$recent" = /tmp/x.qzlab ] || report "Recent Files begins with '$recent'"
kill "$pid"; wait "$pid" 2>/dev/null || true
step "package: a .qzlab of the MIME type opens from the desktop entry's Exec line"
