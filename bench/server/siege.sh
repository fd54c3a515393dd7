#!/bin/sh
# Hostile-client trials of the score server, on loopback only, each bounded in
# time and ending by itself: a real player beside a full house of idle and
# trickling connections (10,000 up to 50,000), stalled TLS handshakes and the
# memory they hold and give back, HTTPS memory and HTTP read latency at 1,024
# connections, 64 first requests of a 50 MB file at once, and files and the
# leaderboard beside a locked database, and the CPU and context switches an
# upload costs beside SQLite alone on the same disk. Every server given is
# tried in the same run, round after round, and each figure is the median of
# the rounds.
# usage: bench/server/siege.sh LOAD_GENERATOR JETFALL_SCORES [JETFALL_SCORES...]
#   ROUNDS (5), SERVER_CPUS (0,1), LOAD_CPUS (2,3),
#   TRIALS ("house tls https reads web locked uploads")
# Needs wrk, curl and python3 (Debian's wrk, curl, python3), for this trial only.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 LOAD_GENERATOR JETFALL_SCORES [JETFALL_SCORES...]" >&2; exit 2; }
load=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/listening.sh"
rounds=${ROUNDS:-5}
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2,3}
trials=${TRIALS:-house tls https reads web locked uploads}
for tool in wrk curl python3 taskset; do
    command -v "$tool" >/dev/null || { echo "siege.sh: $tool is needed" >&2; exit 1; }
done
work=$(mktemp -d)
pid=
helpers=
cleanup() {
    for p in $helpers $pid; do kill "$p" 2>/dev/null || true; done
    for p in $helpers $pid; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
sh "$here/../../server/make-cert.sh" "$work/tls" >/dev/null

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
json() { python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).readline())[sys.argv[2]])' "$1" "$2"; }

start_server() {
    bin=$1
    shift
    rm -f "$work"/scores.db*
    taskset -c "$server_cpus" "$bin" --listen 127.0.0.1:0 --db "$work/scores.db" --upload-rate 0 "$@" \
        >"$work/out" 2>"$work/err" &
    pid=$!
    await_listening
}
stop_server() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}
# Floods of KIND from address blocks 127.0.B.x, 20,000 at most per process.
flood() {
    kind=$1 count=$2 seconds=$3 block=$4
    while [ "$count" -gt 0 ]; do
        part=$((count > 20000 ? 20000 : count))
        taskset -c "$load_cpus" "$load" "$port" flood "$kind" "$part" "$seconds" "$block" >"$work/flood.$block" &
        helpers="$helpers $!"
        count=$((count - part))
        block=$((block + 1))
    done
}
wait_helpers() {
    for p in $helpers; do wait "$p" 2>/dev/null || true; done
    helpers=
}

n=0
for bin in "$@"; do
    n=$((n + 1))
    echo "server $n: $bin"
done
echo "server on cores $server_cpus, load on cores $load_cpus, $rounds rounds, medians"

for trial in $trials; do
    case $trial in
    house)
        echo "== a real player beside a full house (--max-connections 10000): reads and uploads answered 200, p99"
        for hostile in "10000 idle" "10000 trickle" "20000 mixed" "50000 mixed"; do
            n=0
            for bin in "$@"; do
                n=$((n + 1))
                : >"$work/r.reads"
                : >"$work/r.uploads"
                : >"$work/r.p99"
                for _ in $(seq "$rounds"); do
                    start_server "$bin"
                    count=${hostile% *}
                    kind=${hostile#* }
                    if [ "$kind" = mixed ]; then
                        flood idle $((count / 2)) 12 1
                        flood trickle $((count / 2)) 12 101
                    else
                        flood "$kind" "$count" 12 1
                    fi
                    sleep 4
                    taskset -c "$load_cpus" "$load" "$port" player 6 >"$work/player"
                    wait_helpers
                    stop_server
                    python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(round(100.0 * r["reads_ok"] / max(1, r["reads"]), 1))' "$work/player" >>"$work/r.reads"
                    python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(round(100.0 * r["uploads_ok"] / max(1, r["uploads"]), 1))' "$work/player" >>"$work/r.uploads"
                    json "$work/player" p99_ms >>"$work/r.p99"
                done
                printf '  server %d, %-14s reads %6s %%   uploads %6s %%   p99 %6s ms\n' "$n" "$hostile:" \
                    "$(median <"$work/r.reads")" "$(median <"$work/r.uploads")" "$(median <"$work/r.p99")"
            done
        done
        ;;
    tls)
        echo "== 10,000 stalled TLS handshakes (--io-timeout 60): KiB each while held, MiB 10 s after they close"
        for kind in idle hello; do
            n=0
            for bin in "$@"; do
                n=$((n + 1))
                : >"$work/r.each"
                : >"$work/r.after"
                for _ in $(seq "$rounds"); do
                    start_server "$bin" --tls-cert "$work/tls/server.pem" --tls-key "$work/tls/server.key" \
                        --io-timeout 60
                    base=$(rss_kib "$pid")
                    flood "$kind" 10000 6 1
                    sleep 5
                    held=$(rss_kib "$pid")
                    wait_helpers
                    sleep 10
                    after=$(rss_kib "$pid")
                    stop_server
                    awk "BEGIN {printf \"%.1f\\n\", ($held - $base) / 10000}" >>"$work/r.each"
                    echo $((after / 1024)) >>"$work/r.after"
                done
                label=$([ "$kind" = idle ] && echo "silent" || echo "11 bytes of hello")
                printf '  server %d, %-18s %5s KiB each   %5s MiB after\n' "$n" "$label:" \
                    "$(median <"$work/r.each")" "$(median <"$work/r.after")"
            done
        done
        ;;
    https)
        echo "== HTTPS leaderboard reads at 1,024 connections (wrk, 10 s): MiB at the peak, MiB 10 s after, the reads'"
        echo "   p50 and p99; then uploads of new players over HTTPS (wrk, 64 connections, 5 s) per second"
        echo "   (the servers in turn within each round)"
        n=0
        for bin in "$@"; do
            n=$((n + 1))
            for f in peak after p50 p99 up; do : >"$work/r.$f.$n"; done
        done
        for _ in $(seq "$rounds"); do
            n=0
            for bin in "$@"; do
                n=$((n + 1))
                start_server "$bin" --tls-cert "$work/tls/server.pem" --tls-key "$work/tls/server.key" \
                    --max-per-address 2000
                taskset -c "$load_cpus" wrk -t2 -c1024 -d10s --latency "$url/getscore.php" >"$work/wrk" 2>&1 &
                w=$!
                peak=0
                while kill -0 "$w" 2>/dev/null; do
                    r=$(rss_kib "$pid")
                    [ "$r" -gt "$peak" ] && peak=$r
                    sleep 0.5
                done
                wait "$w" || true
                sleep 10
                echo $((peak / 1024)) >>"$work/r.peak.$n"
                echo $(($(rss_kib "$pid") / 1024)) >>"$work/r.after.$n"
                for q in 50 99; do
                    awk -v q="$q%" '$1 == q {v = $2; u = v; sub(/[0-9.]+/, "", u); sub(/[a-z]+$/, "", v)
                        print v * (u == "us" ? 0.001 : u == "s" ? 1000 : 1)}' "$work/wrk" >>"$work/r.p$q.$n"
                done
                PLAYERS=1000000 taskset -c "$load_cpus" wrk -t2 -c64 -d5s -s "$here/upload.lua" "$url" >"$work/wrk" 2>&1 || true
                awk '/^Requests\/sec:/ {print int($2)}' "$work/wrk" >>"$work/r.up.$n"
                grep -q "Non-2xx" "$work/wrk" && echo "  (server $n: $(grep Non-2xx "$work/wrk"))"
                stop_server
            done
        done
        n=0
        for bin in "$@"; do
            n=$((n + 1))
            printf '  server %d: %5s MiB at the peak   %5s MiB after   reads p50 %6s ms  p99 %6s ms   uploads %6s/s\n' \
                "$n" "$(median <"$work/r.peak.$n")" "$(median <"$work/r.after.$n")" "$(median <"$work/r.p50.$n")" \
                "$(median <"$work/r.p99.$n")" "$(median <"$work/r.up.$n")"
            echo "    each round: peak $(tr '\n' ' ' <"$work/r.peak.$n")| after $(tr '\n' ' ' <"$work/r.after.$n")| p99 $(tr '\n' ' ' <"$work/r.p99.$n")| uploads $(tr '\n' ' ' <"$work/r.up.$n")"
        done
        ;;
    reads)
        echo "== HTTP leaderboard reads at 1,024 connections (wrk, 5 s a run, $((rounds * 2)) runs): p99 of each run"
        n=0
        for bin in "$@"; do
            n=$((n + 1))
            start_server "$bin" --max-per-address 2000
            runs=
            for _ in $(seq $((rounds * 2))); do
                taskset -c "$load_cpus" wrk -t2 -c1024 -d5s --latency "$url/getscore.php" >"$work/wrk" 2>&1 || true
                runs="$runs $(awk '$1 == "99%" {print $2}' "$work/wrk")"
            done
            stop_server
            printf '  server %d:%s\n' "$n" "$runs"
        done
        ;;
    web)
        echo "== --web: 64 first requests at once of a 50 MB file, gzip accepted: MiB at the peak, seconds"
        mkdir -p "$work/www"
        python3 -c 'import random, sys
random.seed(7)
words = [("level%d" % i).encode() for i in range(5000)]
with open(sys.argv[1], "wb") as f:
    n = 0
    while n < 50 << 20:
        line = b" ".join(random.choice(words) for _ in range(12)) + b"\n"
        f.write(line); n += len(line)' "$work/www/big.data"
        n=0
        for bin in "$@"; do
            n=$((n + 1))
            : >"$work/r.peak"
            : >"$work/r.time"
            for _ in $(seq "$rounds"); do
                start_server "$bin" --web "$work/www"
                t0=$(date +%s.%N)
                for _ in $(seq 64); do
                    curl -s -o /dev/null -H "Accept-Encoding: gzip" "$url/big.data" &
                    helpers="$helpers $!"
                done
                wait_helpers
                t1=$(date +%s.%N)
                echo $(($(hwm_kib "$pid") / 1024)) >>"$work/r.peak"
                awk "BEGIN {printf \"%.2f\\n\", $t1 - $t0}" >>"$work/r.time"
                stop_server
            done
            printf '  server %d: %6s MiB at the peak   %5s s\n' "$n" "$(median <"$work/r.peak")" "$(median <"$work/r.time")"
        done
        ;;
    locked)
        echo "== a database locked for 6 s under 70 waiting uploads: ms to index.html and to the leaderboard"
        mkdir -p "$work/www2"
        echo "<!doctype html><title>Jetfall</title>" >"$work/www2/index.html"
        n=0
        for bin in "$@"; do
            n=$((n + 1))
            : >"$work/r.page"
            : >"$work/r.board"
            for _ in $(seq "$rounds"); do
                start_server "$bin" --web "$work/www2"
                curl -s -o /dev/null -X POST "$url/sendscore.php?player=first&score=1&email=first"
                python3 -c 'import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
time.sleep(6)
db.execute("ROLLBACK")' "$work/scores.db" &
                helpers="$helpers $!"
                sleep 0.3
                for i in $(seq 70); do
                    curl -s -o /dev/null -m 20 -X POST "$url/sendscore.php?player=l$i&score=1&email=l$i" &
                    helpers="$helpers $!"
                done
                sleep 0.3
                curl -s -o /dev/null -m 20 -w '%{time_total}\n' "$url/index.html" | awk '{print $1 * 1000}' >>"$work/r.page"
                curl -s -o /dev/null -m 20 -w '%{time_total}\n' "$url/getscore.php" | awk '{print $1 * 1000}' >>"$work/r.board"
                wait_helpers
                stop_server
            done
            printf '  server %d: index.html %8s ms   leaderboard %8s ms\n' "$n" "$(median <"$work/r.page")" \
                "$(median <"$work/r.board")"
        done
        ;;
    uploads)
        echo "== 30,000 uploads of new players, 64 connections: per second, p99, CPU and context switches per upload"
        echo "   (the servers in turn within each round; beside them SQLite alone, one row a transaction, same disk)"
        raw="$(dirname "$load")/jetfall-scores-raw-sqlite"
        : >"$work/r.raw"
        for _ in $(seq "$rounds"); do
            n=0
            for bin in "$@"; do
                n=$((n + 1))
                start_server "$bin"
                ticks0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
                switches0=$(cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}')
                taskset -c "$load_cpus" "$load" "$port" new 64 30000 >"$work/uploads" || true
                ticks1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
                switches1=$(cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}')
                stop_server
                json "$work/uploads" per_second >>"$work/r.rate.$n"
                python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["p99_us"] / 1000)' "$work/uploads" >>"$work/r.p99.$n"
                hz=$(getconf CLK_TCK)
                awk "BEGIN {printf \"%.0f\\n\", ($ticks1 - $ticks0) * 1000000 / $hz / 30000}" >>"$work/r.cpu.$n"
                awk "BEGIN {printf \"%.2f\\n\", ($switches1 - $switches0) / 30000}" >>"$work/r.switches.$n"
            done
            if [ -x "$raw" ]; then
                rm -f "$work"/raw.db*
                taskset -c "$server_cpus" "$raw" "$work/raw.db" 30000 >"$work/raw" && json "$work/raw" per_second >>"$work/r.raw"
            fi
        done
        n=0
        for bin in "$@"; do
            n=$((n + 1))
            printf '  server %d: %7s uploads/s   p99 %6s ms   %4s us CPU   %5s context switches per upload   (rounds: %s)\n' "$n" \
                "$(median <"$work/r.rate.$n")" "$(median <"$work/r.p99.$n")" "$(median <"$work/r.cpu.$n")" \
                "$(median <"$work/r.switches.$n")" "$(tr '\n' ' ' <"$work/r.rate.$n")"
        done
        if [ -s "$work/r.raw" ]; then printf '  SQLite alone: %7s rows/s   (rounds: %s)\n' "$(median <"$work/r.raw")" "$(tr '\n' ' ' <"$work/r.raw")"; fi
        ;;
    esac
done
