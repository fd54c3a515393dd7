#!/bin/sh
# Benchmarks the score server with 100,000 players stored, on loopback, beside
# nginx serving the same leaderboard text as a static file in the same run:
# each server pinned to the same two cores, the load generators to two others.
# Leaderboard reads at 64 and 1024 connections over HTTP and HTTPS, uploads
# with a count of what was stored, and memory at 10,000 idle connections.
# usage: bench/server/run.sh JETFALL_SCORES LOAD_GENERATOR
#   SERVER_CPUS (0,1), LOAD_CPUS (2,3), PLAYERS (100000), DURATION (10s), IDLE (10000)
# Needs wrk and nginx (Debian's wrk and nginx-light), for this benchmark only.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 JETFALL_SCORES LOAD_GENERATOR" >&2; exit 2; }
bin=$1
load=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/listening.sh"
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2,3}
players=${PLAYERS:-100000}
duration=${DURATION:-10s}
idle=${IDLE:-10000}
for tool in wrk nginx python3; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed (apt-get install wrk nginx-light python3)" >&2; exit 1; }
done
work=$(mktemp -d)
chmod 755 "$work"
pid=
nginx_pid=

stop_servers() {
    for p in $pid $nginx_pid; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    pid=
    nginx_pid=
}
trap 'stop_servers; rm -rf "$work"' EXIT INT TERM

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

stored() {
    python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM scores").fetchone()[0])' \
        "$work/scores.db"
}

# Resident memory of a process and its children, in KiB.
rss_kib() {
    total=0
    for p in "$1" $(pgrep -P "$1" || true); do
        kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$p/status" 2>/dev/null || echo 0)
        total=$((total + ${kib:-0}))
    done
    echo "$total"
}

start_server() {
    taskset -c "$server_cpus" "$bin" --listen 127.0.0.1:0 --db "$work/scores.db" --upload-rate 0 \
        --max-connections $((idle + 1000)) --max-per-address $((idle + 1000)) "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    await_listening
}

start_nginx() {
    mkdir -p "$work/nginx"
    nginx_http=$(free_port)
    nginx_https=$(free_port)
    cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 2;
worker_rlimit_nofile $((idle * 2 + 2000));
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
daemon off;
events { worker_connections $((idle + 2000)); }
http {
    access_log off;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    keepalive_requests 1000000;
    keepalive_timeout 60s;
    default_type "text/plain; charset=utf-8";
    add_header Cache-Control no-store;
    server { listen 127.0.0.1:$nginx_http; root $work/www; }
    server {
        listen 127.0.0.1:$nginx_https ssl;
        ssl_certificate $work/tls/server.pem;
        ssl_certificate_key $work/tls/server.key;
        ssl_protocols TLSv1.2 TLSv1.3;
        root $work/www;
    }
}
EOF
    taskset -c "$server_cpus" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
    nginx_pid=$!
    for _ in $(seq 50); do
        curl -s -o /dev/null "http://127.0.0.1:$nginx_http/getscore.php" && break
        sleep 0.1
    done
}

# One wrk run, summed up in a line: requests per second and p99.
reads() {
    label=$1
    connections=$2
    target=$3
    taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"$duration" --latency "$target/getscore.php" >"$work/wrk" 2>&1 || true
    rate=$(awk '/^Requests\/sec:/ {print $2}' "$work/wrk")
    p99=$(awk '$1 == "99%" {print $2}' "$work/wrk")
    errors=$(awk '/Non-2xx|Socket errors/ {printf "%s ", $0}' "$work/wrk")
    printf '%-28s %5s connections: %10s reads/s   p99 %8s   %s\n' "$label" "$connections" "$rate" "$p99" "$errors"
}

echo "server on cores $server_cpus, load on cores $load_cpus, $duration per run"
sh "$here/../../server/make-cert.sh" "$work/tls" >/dev/null
chmod -R a+rX "$work/tls"
# Idle connections are held for a minute, as nginx holds them by default; the
# load comes from one address, so the per-address limit is lifted.
start_server --idle-timeout 60
echo "== seeding $players new players (jetfall-scores-load, 64 connections)"
taskset -c "$load_cpus" "$load" "$port" new 64 "$players"
mkdir -p "$work/www"
curl -s "$url/getscore.php" >"$work/www/getscore.php"
chmod -R a+rX "$work/www"
echo "leaderboard text: $(wc -c <"$work/www/getscore.php") bytes"
start_nginx

echo "== leaderboard reads (wrk, 2 threads)"
for c in 64 1024; do
    reads "jetfall-scores HTTP" "$c" "$url"
    reads "nginx HTTP" "$c" "http://127.0.0.1:$nginx_http"
done

echo "== uploads by stored players, HTTP (jetfall-scores-load, 64 connections)"
before=$(stored)
taskset -c "$load_cpus" "$load" "$port" again 64 100000 "$players" | tee "$work/upload" || true
answered=$(python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(r["requests"] - r["failures"])' "$work/upload")
echo "answered 200: $answered, stored: $(( $(stored) - before ))"
echo "== uploads by stored players, HTTP (wrk, 2 threads, 64 connections)"
before=$(stored)
PLAYERS=$players taskset -c "$load_cpus" wrk -t2 -c64 -d"$duration" --latency -s "$here/upload.lua" "$url" |
    grep -E "Requests/sec|99%|Non-2xx|requests in"
echo "stored: $(( $(stored) - before ))"

echo "== memory at $idle idle connections"
base=$(rss_kib "$pid")
taskset -c "$load_cpus" "$load" "$port" idle "$idle" 8 &
holder=$!
sleep 4
held=$(rss_kib "$pid")
wait "$holder" || true
echo "jetfall-scores HTTP: $base KiB before, $held KiB holding them"
base=$(rss_kib "$nginx_pid")
taskset -c "$load_cpus" "$load" "$nginx_http" idle "$idle" 8 &
holder=$!
sleep 4
held=$(rss_kib "$nginx_pid")
wait "$holder" || true
echo "nginx HTTP (master and 2 workers): $base KiB before, $held KiB holding them"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
start_server --tls-cert "$work/tls/server.pem" --tls-key "$work/tls/server.key"
echo "== leaderboard reads, HTTPS (wrk, 2 threads)"
for c in 64 1024; do
    reads "jetfall-scores HTTPS" "$c" "$url"
    reads "nginx HTTPS" "$c" "https://127.0.0.1:$nginx_https"
done
echo "== uploads by stored players, HTTPS (wrk, 2 threads, 64 connections)"
before=$(stored)
PLAYERS=$players taskset -c "$load_cpus" wrk -t2 -c64 -d"$duration" --latency -s "$here/upload.lua" "$url" |
    grep -E "Requests/sec|99%|Non-2xx|requests in"
echo "stored: $(( $(stored) - before ))"
