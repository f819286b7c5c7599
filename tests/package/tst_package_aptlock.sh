#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The install scripts' apt-get (scripts/apt.sh) against a stand-in apt-get: a try refused because
# another package manager holds a lock is repeated until it goes through, any other failure ends
# the step at once with apt-get's status, and a lock held for longer than the wait fails too.
# usage: tst_package_aptlock.sh SOURCE-DIR
set -euo pipefail
source_dir=${1:?source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Refused while the count of tries is below $LOCKED_TRIES; then fails with $LAST_STATUS.
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
n=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNT"
echo "apt-get $*" >>"$CALLS"
if [ "$n" -le "$LOCKED_TRIES" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
  exit 100
fi
[ "$LAST_STATUS" -eq 0 ] || echo "E: Unable to locate package no-such-package" >&2
exit "$LAST_STATUS"
FAKE
chmod +x "$work/bin/apt-get"

failures=0
# case: name, tries refused for the lock, the status after them, expected status, expected tries
check() {
  local name=$1 locked=$2 last=$3 want_rc=$4 want_tries=$5 rc=0
  rm -f "$work/count" "$work/calls"
  (
    export PATH="$work/bin:$PATH" COUNT="$work/count" CALLS="$work/calls" LOCKED_TRIES=$locked \
      LAST_STATUS=$last APT_LOCK_TRIES=4 APT_LOCK_PAUSE=0
    sudo=()
    source "$source_dir/scripts/apt.sh"
    apt_get update -q
  ) >"$work/out" 2>&1 || rc=$?
  local tries
  tries=$(cat "$work/count")
  if [ "$rc" -ne "$want_rc" ] || [ "$tries" -ne "$want_tries" ]; then
    echo "FAIL: $name: status $rc after $tries tries, expected $want_rc after $want_tries"
    cat "$work/out"
    failures=$((failures + 1))
  elif ! grep -qx 'apt-get -o DPkg::Lock::Timeout=600 update -q' "$work/calls"; then
    echo "FAIL: $name: apt-get was called as"; cat "$work/calls"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}
check "free at once" 0 0 0 1
check "held for two tries, then free" 2 0 0 3
check "held, then another error" 1 100 100 2
check "another error is not retried" 0 100 100 1
check "held for longer than the wait" 9 0 100 4
[ "$failures" -eq 0 ]
