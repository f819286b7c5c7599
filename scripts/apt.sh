# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the install scripts: apt-get that waits for a package manager that is busy (a freshly
# booted machine's automatic updates, another install) instead of failing. DPkg::Lock::Timeout
# covers only the lock of dpkg that `install` takes; `update` and `clean` take apt's own locks and
# give up at once, so those tries are repeated while apt-get says a lock is held.
# Expects the array `sudo` (empty when root); APT_LOCK_TRIES and APT_LOCK_PAUSE (seconds) change
# the wait, 60 tries 10 s apart by default.
apt_get() {
  local tries=${APT_LOCK_TRIES:-60} pause=${APT_LOCK_PAUSE:-10} errors rc=0 i
  errors=$(mktemp)
  for ((i = 1; ; i++)); do
    rc=0
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$errors" || rc=$?
    cat "$errors" >&2
    if [ "$rc" -eq 0 ] || [ "$i" -ge "$tries" ] ||
      ! grep -qE 'Could not get lock|Unable to (acquire|lock)' "$errors"; then
      break
    fi
    echo "apt-get $1: another package manager holds a lock; trying again in ${pause} s" >&2
    sleep "$pause"
  done
  rm -f "$errors"
  return "$rc"
}
