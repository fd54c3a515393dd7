#!/bin/sh
# Uploads per second with the run's record played again beside uploads without one, in
# one run: the server pinned to two cores with its two replay threads, wrk on two others,
# each upload a new player so that no per-player limit plays a part. The record is the
# 3-minute tournament run of tests/records (revived once and lost), sent packed.
# usage: bench/server/verify.sh JETFALL_SCORES PACKED_RECORD
#   SERVER_CPUS (0,1), LOAD_CPUS (2,3), DURATION (10s), CONNECTIONS (16), RUNS (5)
# Needs wrk (Debian's wrk), for this benchmark only.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 JETFALL_SCORES PACKED_RECORD" >&2; exit 2; }
bin=$1
record=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/listening.sh"
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2,3}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-16}
runs=${RUNS:-5}
command -v wrk >/dev/null || { echo "verify.sh: wrk is needed (apt-get install wrk)" >&2; exit 1; }
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$work"' EXIT INT TERM

taskset -c "$server_cpus" "$bin" --listen 127.0.0.1:0 --db "$work/scores.db" --upload-rate 0 --player-rate 0 \
    --verify-threads 2 --scratch "$work" >"$work/out" 2>"$work/err" &
pid=$!
await_listening

# One wrk run: uploads per second, p99 and the answers that were not 200.
uploads() {
    taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"$duration" --latency -s "$here/verify_upload.lua" "$url" \
        >"$work/wrk" 2>&1 || true
    rate=$(awk '/^Requests\/sec:/ {print $2}' "$work/wrk")
    p99=$(awk '$1 == "99%" {print $2}' "$work/wrk")
    errors=$(awk '/Non-2xx|Socket errors/ {printf "%s ", $0}' "$work/wrk")
    printf '%-34s %10s uploads/s   p99 %8s   %s\n' "$1" "$rate" "$p99" "$errors"
}

echo "server on cores $server_cpus (2 replay threads), wrk on cores $load_cpus, $connections connections, $duration per run"
for i in $(seq "$runs"); do
    RECORD= SCORE=7000 uploads "no record (stored unverified)"
    RECORD=$record SCORE=6861.11 uploads "with the record (played again)"
done
