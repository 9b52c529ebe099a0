#!/usr/bin/env bash
# Makes the long level of the window and memory figures: a 5-minute song from the song
# generator (three bundled songs back to back) and a 600-disk hard level of it, kept as the
# player's own song in DATA_DIR, so `orbitune --song-file OUT_DIR/long-5min.mp3
# --difficulty hard --data-dir DATA_DIR` plays it.
#
#   bench/long-level.sh BUILD_DIR OUT_DIR DATA_DIR
#
# BUILD_DIR holds orbitune, tools/level/orbitune-level and tools/songgen/songgen (a release
# build). The level: the level tool's 570 disks at hard with a low onset threshold, and 30
# more in the widest gaps (each new disk halves the widest gap left), through the text form.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
data=$(realpath -m "$3")
mkdir -p "$out"
game="$build/orbitune"
level="$build/tools/level/orbitune-level"
songgen="$build/tools/songgen/songgen"
for tool in "$game" "$level" "$songgen"; do
  [ -x "$tool" ] || { echo "long-level: no $tool (build it first)" >&2; exit 2; }
done

mp3="$out/long-5min.mp3"
[ -f "$mp3" ] || "$songgen" --medley "$mp3" --seconds 300 --songs glass-horizon,ring-runner,pixel-comet

# The game keeps the player's song with a level of its own making; that file is replaced.
"$game" --headless --autoplay --song-file "$mp3" --difficulty hard --data-dir "$data" \
  --frames 1 >/dev/null
kept=$(ls "$data"/songs/*-hard.json)

"$level" from-mp3 "$mp3" -o "$out/long-570.json" --difficulty hard --disks 570 \
  --onset-threshold 0.08 >/dev/null
"$level" convert --to text "$out/long-570.json" -o "$out/long-570.txt"

python3 - "$out/long-570.txt" "$out/long-600.txt" <<'PY'
import sys
text = open(sys.argv[1]).read().strip()
records = [r.split("\t") for r in text.split("n") if r.strip()]
# Columns: type, time (ms), colour, rotation, area, ... A colour changer's type is 10 or more.
for _ in range(600 - len(records)):
    times = [int(r[1]) for r in records]
    gap, at = max((times[i + 1] - times[i], i) for i in range(len(times) - 1))
    before, after = records[at], records[at + 1]
    model = before if int(before[0]) < 10 else after
    if int(model[0]) >= 10:
        model = next(r for r in records if int(r[0]) < 10)
    added = list(model)
    added[1] = str(times[at] + gap // 2)
    added[3] = str(round((float(before[3]) + float(after[3])) / 2))
    records.insert(at + 1, added)
open(sys.argv[2], "w").write("n".join("\t".join(r) for r in records) + "\n")
PY

python3 - "$kept" "$out/long-600.txt" "$level" <<'PY'
import json, subprocess, sys
kept_path, text_path, tool = sys.argv[1:4]
kept = json.load(open(kept_path))
asset = json.loads(subprocess.run(
    [tool, "convert", "--to", "asset", text_path, "--name", kept["Name"],
     "--note-time", str(kept["NoteTime"])], check=True, capture_output=True, text=True).stdout)
# The disks are the new level's; the song, its name and links stay the kept level's.
for key, value in asset.items():
    if key.startswith("all"):
        kept[key] = value
json.dump(kept, open(kept_path, "w"), indent=2)
PY
"$level" validate "$kept"
echo "long-level: $mp3 and its level $kept"
