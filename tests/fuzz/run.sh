#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang into build-fuzz and runs each for the given number of
# seconds (default 30) from its seed corpus; fails when a target crashes or a check fails.
#   tests/fuzz/run.sh [seconds] [target ...]      targets: numtext inifile textdecoder statsline
#                                                 lineindex labsheet fitinput experiment
# Extra libFuzzer options go in FUZZ_OPTIONS (e.g. FUZZ_OPTIONS="-runs=10000000 -workers=2 -jobs=2").
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(numtext inifile textdecoder statsline lineindex labsheet fitinput
  experiment)
build="${FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja -DQUIRZA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}" >/dev/null
cmake --build "$build" --target quirza_fuzz -j "${JOBS:-4}"

# The file readers' targets write a file a run: in memory where the system has such a folder.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR="${TMPDIR:-/dev/shm}"
# UBSan stops at the first report; ASan's leak check runs at the end of each run.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# The targets run side by side, one a core (FUZZ_PARALLEL, default the cores this process may
# use), each for its full time: on two cores the whole set takes half as long, each target gets
# as much fuzzing. Each one's output is shown whole once it is done.
parallel="${FUZZ_PARALLEL:-$(nproc)}"
fuzz_one() {
  local t=$1 work="$build/corpus/$t"
  # New inputs go to a work folder; the committed seeds stay as they are.
  mkdir -p "$work" "$build/artifacts/$t"
  echo "== fuzz_$t for ${seconds} s"
  # Each new input is a line of its own; they are left out of the output, findings are not.
  set +e
  # shellcheck disable=SC2086
  (cd "$build/artifacts/$t" && "$build/bin/fuzz_$t" -max_total_time="$seconds" \
      -max_len=4096 -print_final_stats=1 ${FUZZ_OPTIONS:-} "$work" "$root/tests/fuzz/corpus/$t") 2>&1 |
    grep -vE '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)'
  local result=${PIPESTATUS[0]}
  set -e
  if [ "$result" -ne 0 ]; then
    echo "fuzz_$t FAILED: the input is in $build/artifacts/$t" >&2
    return 1
  fi
}
logs="$build/logs"
mkdir -p "$logs"
declare -A pids=()
status=0
finish() {
  local t=$1
  wait "${pids[$t]}" || status=1
  cat "$logs/$t.log"
  unset "pids[$t]"
}
for t in "${targets[@]}"; do
  while [ ${#pids[@]} -ge "$parallel" ]; do
    wait -n || true
    for done in "${!pids[@]}"; do
      kill -0 "${pids[$done]}" 2>/dev/null || finish "$done"
    done
  done
  fuzz_one "$t" >"$logs/$t.log" 2>&1 &
  pids[$t]=$!
done
for t in "${!pids[@]}"; do finish "$t"; done
exit $status
