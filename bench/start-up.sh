#!/usr/bin/env bash
# Times a headless start to the first frame, `orbitune --headless --frames 1`, as a whole
# process, RUNS times after a warm-up that makes the data folder (so each timed run is a
# returning player's start). With a second executable the two run in turn, A B A B ..., so
# a drift in the machine's speed reaches both. Prints the median, the least and the most
# wall milliseconds of each, and how many shared libraries each start initialises.
#
#   bench/start-up.sh [RUNS] ORBITUNE [ORBITUNE_B]
#
#   bench/start-up.sh 20 build/release/orbitune
#   bench/start-up.sh 20 build/release/orbitune /tmp/old/orbitune
set -euo pipefail
runs=20
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: bench/start-up.sh [RUNS] ORBITUNE [ORBITUNE_B]" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start() {  # executable index
  "$1" --headless --frames 1 --data-dir "$work/data$2" >/dev/null 2>&1
}

declare -A times
for index in $(seq 1 $#); do
  start "${!index}" "$index"  # the warm-up
done
for ((run = 0; run < runs; ++run)); do
  for index in $(seq 1 $#); do
    begin=$(date +%s%N)
    start "${!index}" "$index"
    end=$(date +%s%N)
    times[$index]+="$(((end - begin) / 1000)) "
  done
done

for index in $(seq 1 $#); do
  exe=${!index}
  libraries=$(LD_DEBUG=libs "$exe" --headless --frames 1 --data-dir "$work/data$index" 2>&1 |
    grep -c 'calling init:' || true)
  tr ' ' '\n' <<<"${times[$index]}" | grep . | sort -n | awk -v exe="$exe" -v libs="$libraries" '
    { t[NR] = $1 }
    END {
      median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%s: median %.1f ms, least %.1f, most %.1f (%d runs); %d libraries initialised\n",
        exe, median / 1000, t[1] / 1000, t[NR] / 1000, NR, libs
    }'
done
