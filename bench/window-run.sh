#!/usr/bin/env bash
# Watches the bot play in a real window on an X server of its own (540x960 on a portrait
# screen), from launch to the end of the level: `orbitune --autoplay --watch`. Prints the
# summary line, the peak memory (RSS) and the wall time of the whole process, and the
# frame rate of the run (its frames over its real time, as the game reports it).
#
#   bench/window-run.sh ORBITUNE DATA_DIR [game options...]
#
#   bench/window-run.sh build/release/orbitune /tmp/w --song 0
#   bench/long-level.sh build/release /tmp/long /tmp/long/data
#   bench/window-run.sh build/release/orbitune /tmp/long/data \
#       --song-file /tmp/long/long-5min.mp3 --difficulty hard
#
# DATA_DIR is copied first (it may hold a player's song and its level), so every run starts
# from the same stored state. The game runs with the shipped settings; LP_NUM_THREADS pins
# llvmpipe's threads. With WINDOW_RUN_SHOT=FILE.png a picture of the window is taken
# WINDOW_RUN_SHOT_AFTER seconds (default 40) into the run.
set -euo pipefail
exe=$(realpath "$1")
source_data=$(realpath -m "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
if [ -d "$source_data" ]; then
  cp -a "$source_data/." "$work/data/"
fi
args=$(printf "'%s' " "$@")
shot=${WINDOW_RUN_SHOT:-}
shot_after=${WINDOW_RUN_SHOT_AFTER:-40}
cat >"$work/steps.sh" <<STEPS
set -u
start=\$(date +%s.%N)
/usr/bin/time -f "peak_rss_kb=%M user_s=%U sys_s=%S" -o '$work/time.txt' \
  '$exe' --autoplay --watch --data-dir '$work/data' $args >'$work/out.txt' 2>'$work/err.txt' &
GAME=\$!
if [ -n '$shot' ]; then
  for i in \$(seq 1 600); do
    WIN=\$(xdotool search --name '^Orbitune\$' 2>/dev/null | head -1)
    [ -n "\$WIN" ] && break
    sleep 0.1
  done
  # The run starts once the level is prepared; the picture is taken well into it.
  sleep $shot_after
  [ -n "\$WIN" ] && import -window "\$WIN" '$shot' || echo 'no picture taken'
fi
wait \$GAME
echo "exit_status=\$?"
echo "wall_s=\$(echo "\$(date +%s.%N) - \$start" | bc)"
STEPS
xvfb-run -a -s '-screen 0 1080x1920x24' bash "$work/steps.sh"
tail -1 "$work/time.txt"
grep -E '^(summary|purchase):' "$work/out.txt" || { echo "no summary"; cat "$work/err.txt"; exit 1; }
grep -E 'the run drew|frame times' "$work/err.txt" || true
