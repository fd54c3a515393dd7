#!/bin/sh
# The game's window beside the bare SDL2 window, launched in turn on the same cores:
# time from launch to the first frame on screen, and peak memory over the first
# seconds (the splash), as medians over the runs and as the game's ratio.
#   bench/window/compare.sh [RUNS] [CPUS]     e.g. bench/window/compare.sh 9 0,1
# Needs a display (xvfb-run). CPUS defaults to every core.
set -eu
runs=${1:-7}
cpus=${2:-0-$(($(nproc) - 1))}
build=${BUILD:-build/release}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: > "$dir/game"
: > "$dir/bare"
for i in $(seq "$runs"); do
  taskset -c "$cpus" "$build/bench/bare_window" --seconds 4 --uncapped >> "$dir/bare" 2>&1
  (sleep 4; pkill -TERM -f "jetfall --save-dir $dir/saves") &
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} taskset -c "$cpus" "$build/src/jetfall" --save-dir "$dir/saves" --uncapped 2>&1 |
    grep '^first-frame-ms' >> "$dir/game" || true
  wait
done
median() { sort -n | awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
field() { awk -v k="$2" '{for(i=1;i<NF;i++) if($i==k) print $(i+1)}' "$1" | median; }
for what in first-frame-ms peak-rss-kib; do
  g=$(field "$dir/game" $what) b=$(field "$dir/bare" $what)
  echo "$what cpus=$cpus game=$g bare=$b ratio=$(awk -v g="$g" -v b="$b" 'BEGIN{printf "%.2f", g/b}')"
done
