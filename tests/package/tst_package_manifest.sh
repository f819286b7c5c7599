#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs carry a manifest that lets them use paths over 260 characters and runs them
# as the user who starts them (no redirected writes to Program Files).
# usage: tst_package_manifest.sh PROGRAM.exe...
set -euo pipefail
reader="$(dirname "$(realpath "$0")")/pe_manifest.py"
for exe in "$@"; do
  text=$(python3 "$reader" "$exe") || { echo "FAIL: $exe carries no manifest"; exit 1; }
  # One element each, whatever the spacing.
  flat=$(tr -d ' \n\r\t' <<<"$text")
  grep -q '<longPathAwarexmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' <<<"$flat" ||
    { echo "FAIL: $exe is not longPathAware:"; echo "$text"; exit 1; }
  grep -q '<requestedExecutionLevellevel="asInvoker"' <<<"$flat" ||
    { echo "FAIL: $exe does not run as its invoker:"; echo "$text"; exit 1; }
  echo "ok: $(basename "$exe")"
done
