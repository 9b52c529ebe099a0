#!/usr/bin/env bash
# Plays a song in a real window on an X server of its own: launch, the play screen, the
# Play button pressed where it shows, then SECONDS of the run (the game unsteered), and
# reports the window's peak memory and how the run stood at the end.
#
#   bench/window-run.sh ORBITUNE DATA_DIR SECONDS [game options...]
#
# The game runs with the shipped settings; LP_NUM_THREADS pins llvmpipe's threads.
set -euo pipefail
exe=$(realpath "$1")
data=$(realpath -m "$2")
seconds=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The window is 540x960; the offer's close button and the Play button in window pixels.
cat >"$work/steps.sh" <<STEPS
set -u
/usr/bin/time -f "peak_rss_kb=%M user_s=%U sys_s=%S" -o '$work/time.txt' \
  '$exe' --data-dir '$data' --online $* >/dev/null 2>'$work/game.log' &
GAME=\$!
wait_for() { for i in \$(seq 1 \$2); do grep -q "\$1" '$work/game.log' && return 0; sleep 0.1; done; return 1; }
WIN=
for i in \$(seq 1 300); do WIN=\$(xdotool search --name '^Orbitune\$' | head -1); [ -n "\$WIN" ] && break; sleep 0.1; done
[ -n "\$WIN" ] || { echo 'no window'; kill \$GAME; exit 3; }
wait_for 'Current Color Value is' 3000 || { echo 'no play screen'; kill \$GAME; exit 4; }
echo "play screen after \$SECONDS s"
sleep 3
xdotool mousemove --window \$WIN 442 272 click 1
sleep 1
for try in 1 2 3; do
  xdotool mousemove --window \$WIN 270 690 click 1
  wait_for 'Sending Song Start Event' 80 && break
done
wait_for 'Sending Song Start Event' 1 || { echo 'no run'; kill \$GAME; exit 5; }
echo "run started"
sleep $seconds
import -window "\$WIN" '$work/end.png' || true
kill \$(pgrep -P \$GAME) 2>/dev/null || true
wait \$GAME || true
exit 0
STEPS
xvfb-run -a -s '-screen 0 1080x1920x24' bash "$work/steps.sh"
cat "$work/time.txt" | tail -1
grep -c 'Sending Song Start Event' "$work/game.log" | sed 's/^/runs started: /'
grep -E "gameOver|finish event|Game Over|GameOver" "$work/game.log" | tail -3 || true
if [ -n "${WINDOW_RUN_SHOT:-}" ]; then cp "$work/end.png" "$WINDOW_RUN_SHOT" || true; fi
