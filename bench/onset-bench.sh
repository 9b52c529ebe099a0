#!/usr/bin/env bash
# The level maker on real music, in one run: the onset detector against aubio's onset
# methods on the development set and the bundled songs, the autoplay bot through every
# development song's level at each difficulty, and the time of a 5-minute song's analysis
# beside aubio's own onset and tempo tools on the same file.
#
#   bench/onset-bench.sh [BUILD_DIR] [SET_DIR]     (defaults build/release, build/onset-set)
#
# Needs a release build (orbitune, orbitune-level, orbitune-onset-bench, songgen) and
# scripts/setup --bench; the development set is made by scripts/make-onset-set when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
set_dir=$(realpath -m "${2:-$root/build/onset-set}")
for tool in orbitune tools/level/orbitune-level bench/orbitune-onset-bench tools/songgen/songgen; do
  [ -x "$build/$tool" ] || { echo "onset-bench: no $build/$tool (build the release preset)" >&2; exit 2; }
done
for tool in aubioonset aubiotrack; do
  command -v "$tool" >/dev/null || { echo "onset-bench: no $tool: run scripts/setup --bench" >&2; exit 2; }
done
ls "$set_dir"/*.onsets.json >/dev/null 2>&1 || "$root/scripts/make-onset-set" "$set_dir"

"$build/bench/orbitune-onset-bench" --set "development set" "$set_dir" \
  --set "bundled songs" "$root/assets/content/songs" "$root/assets/content/onsets"

echo
echo "### The autoplay bot through each development song's level"
echo
echo "| song | minutes | easy disks (per min) | health | normal disks (per min) | health | hard disks (per min) | health |"
echo "|---|---|---|---|---|---|---|---|"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
play() {  # song difficulty
  local out
  out=$("$build/orbitune" --song-file "$1" --headless --autoplay --difficulty "$2" \
    --data-dir "$work/$(basename "$1" .mp3)-$2" 2>&1 || true)
  local disks summary
  disks=$(sed -n 's/.*": \([0-9]*\) disks.*/\1/p' <<<"$out")
  summary=$(grep '^summary:' <<<"$out" || echo "summary: result=failed")
  echo "$(basename "$1" .mp3) $2 ${disks:-0} $(sed -n 's/.*result=\([a-z]*\).*health=\([0-9-]*\).*/\1 \2/p' <<<"$summary")"
}
export -f play
export build work
ls "$set_dir"/*.mp3 | while read -r mp3; do
  for d in easy normal hard; do echo "$mp3 $d"; done
done | xargs -P 4 -n 2 bash -c 'play "$0" "$1"' > "$work/plays.txt"
for mp3 in "$set_dir"/*.mp3; do
  name=$(basename "$mp3" .mp3)
  minutes=$(python3 -c "import json; print(round(json.load(open('$set_dir/$name.onsets.json'))['length'] / 60, 2))")
  row="| $name | $minutes |"
  for d in easy normal hard; do
    read -r _ _ disks result health < <(grep "^$name $d " "$work/plays.txt")
    per=$(python3 -c "print(round($disks / $minutes, 1))")
    row="$row $disks ($per) | $result, $health |"
  done
  echo "$row"
done

echo
echo "### A 5-minute song: the level maker beside aubioonset + aubiotrack (aubio_tempo; Debian ships no aubiotempo)"
echo
mp3="$work/five-minutes.mp3"
"$build/tools/songgen/songgen" --medley "$mp3" --seconds 300 \
  --songs glass-horizon,ring-runner,pixel-comet >/dev/null
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
echo "| run | level maker (decode + analysis + design) s | aubioonset s | aubiotrack s | aubio both s | ratio |"
echo "|---|---|---|---|---|---|"
for run in 1 2 3; do
  ours=$(seconds "$build/tools/level/orbitune-level" from-mp3 "$mp3" -o "$work/five.json")
  onset=$(seconds aubioonset -i "$mp3")
  tempo=$(seconds aubiotrack -i "$mp3")
  both=$(echo "$onset + $tempo" | bc)
  echo "| $run | $ours | $onset | $tempo | $both | $(echo "scale=2; $ours / $both" | bc) |"
done
"$build/tools/level/orbitune-level" from-mp3 "$mp3" -o "$work/five.json"
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
