#!/bin/sh
# What one upload costs the score server in instructions, counted by
# callgrind, which no other load on the machine disturbs: a fresh database,
# new players' uploads (no records) at 64 connections from our own generator,
# once UPLOADS of them and once half as many; the difference over the half is
# one upload's, without the start and the end. Prints the total, the writer
# thread's and the event loops' (every other thread).
# usage: bench/server/upload_instructions.sh JETFALL_SCORES LOAD_GENERATOR
#   SERVER_CPUS (0,1), LOAD_CPUS (2,3), UPLOADS (4000), KEEP (a directory to
#   leave the callgrind files in, one per thread, for callgrind_annotate)
set -eu
uploads=${UPLOADS:-4000}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/listening.sh"
server_and_load "$@"
command -v valgrind >/dev/null || { echo "$0: needs valgrind" >&2; exit 1; }
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$work"' EXIT INT TERM

# run N DIR: the server under callgrind for N uploads, a file per thread in DIR.
run() {
    mkdir -p "$2"
    rm -f "$work"/scores.db* "$work/out" "$work/err"
    taskset -c "$server_cpus" valgrind --tool=callgrind --separate-threads=yes \
        --callgrind-out-file="$2/callgrind.%p" "$bin" --listen 127.0.0.1:0 --db "$work/scores.db" \
        --upload-rate 0 --assets "$here/../../assets" >"$work/out" 2>"$work/err" &
    pid=$!
    await_listening 600
    taskset -c "$load_cpus" "$load" "$port" new 64 "$1" >"$work/load"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

run "$uploads" "$work/all"
run $((uploads / 2)) "$work/half"
python3 - "$work/all" "$work/half" $((uploads - uploads / 2)) <<'PY'
import glob, sys
def threads(d):
    out = {}
    for f in glob.glob(d + "/callgrind.*-*"):
        total, writer = 0, False
        for line in open(f, errors="replace"):
            if line.startswith(("totals:", "summary:")):
                total = int(line.split()[1])
            elif "write_loop" in line:
                writer = True
        out[f.rsplit("-", 1)[1]] = (total, writer)
    return out
a, b, n = threads(sys.argv[1]), threads(sys.argv[2]), int(sys.argv[3])
def part(pick):
    return (sum(t for t, w in a.values() if pick(w)) - sum(t for t, w in b.values() if pick(w))) / n
print(f"instructions/upload {part(lambda w: True):7.0f}  writer {part(lambda w: w):7.0f}  "
      f"loops and the rest {part(lambda w: not w):7.0f}")
PY
if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp -r "$work/all" "$work/half" "$KEEP/"; fi
