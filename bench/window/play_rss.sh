#!/bin/sh
# Plays the game in a real window for a while with taps at random places, as a restless
# player would, and writes its memory every few seconds as CSV lines "seconds,rss_kib".
#   bench/window/play_rss.sh SECONDS OUT.csv [game options...]
# Needs a display (run it under xvfb-run) and xdotool. The bare window's memory for
# the same time is written to OUT.csv with "-bare" before the extension. With PLAYED=1
# the game starts from a played profile (tutorial done, fifteen planets rated, some
# kryptonite), so the taps reach every planet, the levels, the shop and the settings.
set -eu
seconds=$1 out=$2
shift 2
build=${BUILD:-build/release}
sample() { # pid file
  t0=$(date +%s)
  : > "$2"
  while kill -0 "$1" 2>/dev/null; do
    now=$(date +%s)
    [ $((now - t0)) -ge "$seconds" ] && break
    rss=$(awk '/VmRSS/{print $2}' /proc/"$1"/status 2>/dev/null || true)
    [ -n "$rss" ] && echo "$((now - t0)),$rss" >> "$2"
    sleep 5
  done
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
if [ "${PLAYED:-0}" = 1 ]; then
  {
    echo "[star1]"
    for n in $(seq 1 15); do echo "star$n=3"; done
    printf '[obuch]\nobuch=1\n[dostup1]\ndostup1=1\n[kriptonit]\nkript=3000\n'
  } > "$dir/stars"
fi
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$build/src/jetfall" --save-dir "$dir" "$@" >/dev/null 2>&1 &
game=$!
sleep 2
(
  # Taps every 150 to 400 ms anywhere in the window, a third of them on the lower half
  # where the bonus and restart buttons are.
  i=0
  while kill -0 $game 2>/dev/null; do
    wid=$(xdotool search --pid $game 2>/dev/null | head -n 1 || true)
    if [ -n "$wid" ]; then
      x=$(( $(od -An -N2 -tu2 /dev/urandom) % 450 ))
      y=$(( $(od -An -N2 -tu2 /dev/urandom) % 900 ))
      [ $((i % 3)) -eq 0 ] && y=$(( 450 + y / 2 ))
      xdotool mousemove --window "$wid" $x $y click 1 2>/dev/null || true
    fi
    i=$((i + 1))
    sleep 0.$(( 15 + $(od -An -N1 -tu1 /dev/urandom) % 25 ))
  done
) &
tapper=$!
sample $game "$out"
kill -TERM $game 2>/dev/null || true
wait $game 2>/dev/null || true
kill $tapper 2>/dev/null || true
"$build/bench/bare_window" --seconds "$seconds" >/dev/null 2>&1 &
bare=$!
sleep 2
sample $bare "${out%.*}-bare.${out##*.}"
kill $bare 2>/dev/null || true
wait $bare 2>/dev/null || true
