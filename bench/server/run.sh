#!/bin/sh
# Benchmarks the score server with 100,000 players stored, on loopback: the
# server pinned to two cores, the load generators to two others.
# usage: bench/server/run.sh JETFALL_SCORES LOAD_GENERATOR
#   SERVER_CPUS (0,1), LOAD_CPUS (2,3), PLAYERS (100000), DURATION (10s)
set -eu
[ $# -eq 2 ] || { echo "usage: $0 JETFALL_SCORES LOAD_GENERATOR" >&2; exit 2; }
bin=$1
load=$2
here=$(cd "$(dirname "$0")" && pwd)
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2,3}
players=${PLAYERS:-100000}
duration=${DURATION:-10s}
work=$(mktemp -d)
pid=

stop_server() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
}
trap 'stop_server; rm -rf "$work"' EXIT INT TERM

start_server() {
    taskset -c "$server_cpus" "$bin" --listen 127.0.0.1:0 --db "$work/scores.db" --upload-rate 0 --threads 128 "$@" \
        >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 100); do
        grep -q "listening on" "$work/out" 2>/dev/null && break
        sleep 0.1
    done
    url=$(sed -n 's/.*listening on //p' "$work/out")
    [ -n "$url" ] || { cat "$work/err" >&2; exit 1; }
    port=${url##*:}
}

echo "server on cores $server_cpus, load on cores $load_cpus"
start_server
echo "== seeding $players new players (jetfall-scores-load, 64 connections)"
taskset -c "$load_cpus" "$load" "$port" new 64 "$players"

echo "== leaderboard reads, HTTP (wrk, 2 threads, 64 connections, $duration)"
taskset -c "$load_cpus" wrk -t2 -c64 -d"$duration" --latency -s "$here/read.lua" "$url"
echo "== leaderboard reads, HTTP (jetfall-scores-load, 64 connections)"
taskset -c "$load_cpus" "$load" "$port" read 64 300000

echo "== uploads by stored players, HTTP (wrk, 2 threads, 64 connections, $duration)"
PLAYERS=$players taskset -c "$load_cpus" wrk -t2 -c64 -d"$duration" --latency -s "$here/upload.lua" "$url"
echo "== uploads by stored players, HTTP (jetfall-scores-load, 64 connections)"
taskset -c "$load_cpus" "$load" "$port" again 64 100000 "$players"

stop_server
sh "$here/../../server/make-cert.sh" "$work/tls"
start_server --tls-cert "$work/tls/server.pem" --tls-key "$work/tls/server.key"
echo "== leaderboard reads, HTTPS (wrk, 2 threads, 64 connections, $duration)"
taskset -c "$load_cpus" wrk -t2 -c64 -d"$duration" --latency -s "$here/read.lua" "$url"
echo "== uploads by stored players, HTTPS (wrk, 2 threads, 64 connections, $duration)"
PLAYERS=$players taskset -c "$load_cpus" wrk -t2 -c64 -d"$duration" --latency -s "$here/upload.lua" "$url"
echo "== stored uploads: $(sqlite3 "$work/scores.db" 'SELECT count(*) FROM scores' 2>/dev/null || echo '(sqlite3 shell not installed)')"
