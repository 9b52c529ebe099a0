#!/usr/bin/env bash
# Frame pacing in the window: the bot plays the densest bundled level (ion-drift, song 4:
# 184 disks in 100 s) from start to finish at 540x960 and at 1080x1920 (full screen on a
# 1080x1920 screen), RUNS times each, with the shipped settings and llvmpipe on two threads
# (LP_NUM_THREADS, unless set). Each run prints the frame rate, the median, p99 and longest
# frame time, and the peak memory. The goal on an idle machine: p99 within 1.5 times the
# median and no frame above 33 ms. With a second executable the two run in turn.
#
#   bench/frame-pacing.sh [RUNS] ORBITUNE [ORBITUNE_B]
#
#   taskset -c 4,5 bench/frame-pacing.sh 3 build/release/orbitune /tmp/old/orbitune
set -euo pipefail
runs=1
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: bench/frame-pacing.sh [RUNS] ORBITUNE [ORBITUNE_B]" >&2
  exit 2
fi
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
here=$(dirname "$(realpath "$0")")
for ((run = 1; run <= runs; ++run)); do
  for size in 540x960 1080x1920; do
    options=(--song 4)
    [ "$size" = 1080x1920 ] && options+=(--fullscreen)
    for exe in "$@"; do
      echo "== $exe $size run $run (load $(cut -d' ' -f1-3 /proc/loadavg))"
      "$here/window-run.sh" "$exe" "${TMPDIR:-/tmp}/frame-pacing-no-data" "${options[@]}" | grep -E 'peak_rss|the run drew|frame times'
    done
  done
done
