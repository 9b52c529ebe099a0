#!/usr/bin/env bash
# Times a windowed start to its first picture, `orbitune --frames 1` (the window opened, the
# first frame drawn and shown, the game closed again), as a whole process on an X server of
# its own, RUNS times after a warm-up that makes the data folder (so each timed run is a
# later launch). With a second executable the two run in turn, A B A B ... Prints the
# median, the least and the most wall milliseconds of each. LP_NUM_THREADS pins llvmpipe's
# threads (2 unless set).
#
#   bench/first-picture.sh [RUNS] ORBITUNE [ORBITUNE_B]
#
#   taskset -c 4,5 bench/first-picture.sh 15 build/release/orbitune /tmp/old/orbitune
set -euo pipefail
runs=15
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: bench/first-picture.sh [RUNS] ORBITUNE [ORBITUNE_B]" >&2
  exit 2
fi
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exes=()
for exe in "$@"; do
  exes+=("$(realpath "$exe")")
done
cat >"$work/steps.sh" <<'STEPS'
set -eu
work=$1 runs=$2
shift 2
for index in $(seq 1 $#); do  # the warm-ups
  "${!index}" --frames 1 --data-dir "$work/data$index" >/dev/null 2>&1
done
for ((run = 0; run < runs; ++run)); do
  for index in $(seq 1 $#); do
    begin=$(date +%s%N)
    "${!index}" --frames 1 --data-dir "$work/data$index" >/dev/null 2>&1
    end=$(date +%s%N)
    echo "$(((end - begin) / 1000))" >>"$work/times$index"
  done
done
STEPS
xvfb-run -a -s '-screen 0 1080x1920x24' bash "$work/steps.sh" "$work" "$runs" "${exes[@]}"
for index in $(seq 1 $#); do
  sort -n "$work/times$index" | awk -v exe="${!index}" '
    { t[NR] = $1 }
    END {
      median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%s: first picture, median %.0f ms, least %.0f, most %.0f (%d runs)\n",
        exe, median / 1000, t[1] / 1000, t[NR] / 1000, NR
    }'
done
