#!/bin/sh
# The game's window beside the bare SDL2 window, launched in turn on the same cores:
# time from launch to the first frame on screen, peak memory over the run (by
# default the first seconds: the splash) and frames a second drawn uncapped, as medians
# over the runs and as the game's ratio.
#   bench/window/compare.sh [RUNS] [CPUS] [game options...]   e.g. bench/window/compare.sh 9 0,1
# Level 16 under a restless player's taps for 40 seconds:
#   TAPS=1 SECONDS_EACH=40 bench/window/compare.sh 5 0,1 --start room0 --set lvl=16 --set obuchenie=1
# Needs a display (xvfb-run), and xdotool for TAPS. CPUS defaults to every core.
set -eu
runs=${1:-7}
cpus=${2:-0-$(($(nproc) - 1))}
[ $# -ge 2 ] && shift 2 || shift $#
each=${SECONDS_EACH:-4}
build=${BUILD:-build/release}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: > "$dir/game"
: > "$dir/bare"
taps() { # pid: taps every 300 ms in the upper two thirds of the window until it ends
  while kill -0 "$1" 2>/dev/null; do
    wid=$(xdotool search --pid "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && xdotool mousemove --window "$wid" $(( $(od -An -N2 -tu2 /dev/urandom) % 450 )) \
      $(( 300 + $(od -An -N2 -tu2 /dev/urandom) % 500 )) click 1 2>/dev/null || true
    sleep 0.3
  done
}
for i in $(seq "$runs"); do
  taskset -c "$cpus" "$build/bench/bare_window" --seconds "$each" --uncapped >> "$dir/bare" 2>&1
  rm -rf "$dir/saves"
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} taskset -c "$cpus" "$build/src/jetfall" --save-dir "$dir/saves" --uncapped "$@" \
    2> "$dir/err" &
  game=$!
  [ "${TAPS:-0}" = 1 ] && { sleep 1; taps $game & }
  sleep "$each"
  kill -TERM $game
  wait $game || true
  grep '^first-frame-ms' "$dir/err" >> "$dir/game" || true
  wait
done
median() { sort -n | awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
field() { awk -v k="$2" '{for(i=1;i<NF;i++) if($i==k) print $(i+1)}' "$1" | median; }
for what in first-frame-ms peak-rss-kib fps; do
  g=$(field "$dir/game" $what) b=$(field "$dir/bare" $what)
  echo "$what cpus=$cpus game=$g bare=$b ratio=$(awk -v g="$g" -v b="$b" 'BEGIN{printf "%.2f", g/b}')"
done
