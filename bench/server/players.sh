#!/bin/sh
# Benchmarks what the per-player limits cost and how fast a player's place is
# found, on loopback, in one run:
#  - uploads per second and p99 of the server as it was before (BEFORE, if
#    given), this server with the per-player allowance off, and with it on
#    (kept in the database), on SQLite and on a throw-away PostgreSQL;
#  - rank.php at 1,000, 100,000 and 1,000,000 stored players.
# Each measurement is made ROUNDS times, the servers taking turns in each round,
# so that a busy machine slows them alike; take the median of the rounds.
# usage: bench/server/players.sh JETFALL_SCORES LOAD_GENERATOR [BEFORE]
#   SERVER_CPUS (0,1), LOAD_CPUS (2,3), UPLOADS (50000), RANKS (20000), ROUNDS (3),
#   STORES ("sqlite postgres"), RANK_PLAYERS ("1000 100000 1000000"; "" for none)
set -eu
[ $# -ge 2 ] || { echo "usage: $0 JETFALL_SCORES LOAD_GENERATOR [BEFORE]" >&2; exit 2; }
bin=$1
load=$2
before=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/listening.sh"
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2,3}
uploads=${UPLOADS:-50000}
ranks=${RANKS:-20000}
rounds=${ROUNDS:-3}
stores=${STORES-sqlite postgres}
rank_players=${RANK_PLAYERS-1000 100000 1000000}
work=$(mktemp -d)
chmod 755 "$work"
pid=
pg_state="$work/pg"

stop_server() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    pid=
}
cleanup() {
    stop_server
    [ -d "$pg_state" ] && sh "$here/../../tests/server/pg-fixture.sh" stop "$pg_state" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# start_server PROGRAM STORE-OPTION STORE-VALUE [OPTIONS...]
start_server() {
    program=$1
    shift
    : >"$work/out"
    taskset -c "$server_cpus" "$program" --listen 127.0.0.1:0 --upload-rate 0 "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    await_listening 600
}

# One load run, summed up in a line.
run_load() {
    local what=$1
    shift
    taskset -c "$load_cpus" "$load" "$port" "$@" >"$work/load" || true
    python3 - "$what" "$work/load" <<'PY'
import json, sys
r = json.load(open(sys.argv[2]))
print(f"{sys.argv[1]:<44} {r['per_second']:>8} /s   p50 {r['p50_us']:>6} us   p99 {r['p99_us']:>6} us   "
      f"not 200: {r['failures']}")
PY
}

# upload_runs LABEL PROGRAM STORE-OPTION STORE-VALUE [OPTIONS...]: new players, then the same players again.
upload_runs() {
    local label=$1
    shift
    start_server "$@"
    run_load "$label, new players" new 64 "$uploads"
    run_load "$label, stored players" again 64 "$uploads" "$uploads"
    stop_server
}

echo "server on cores $server_cpus, load on cores $load_cpus; $uploads uploads a run, 64 connections"
for round in $(seq "$rounds"); do
    case " $stores " in *" sqlite "*) ;; *) break ;; esac
    echo "== uploads, SQLite, round $round"
    rm -f "$work"/*.db*
    [ -n "$before" ] && upload_runs "before (per-address limit only, off)" "$before" --db "$work/before.db"
    upload_runs "per-player limit off" "$bin" --db "$work/off.db" --player-rate 0
    upload_runs "per-player limit on (30/min, burst 10)" "$bin" --db "$work/on.db"
done

case " $stores " in *" postgres "*) postgres=yes ;; *) postgres= ;; esac
if [ -n "$postgres" ] && [ -n "$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null)" ] && command -v psql >/dev/null; then
    sh "$here/../../tests/server/pg-fixture.sh" start "$pg_state"
    base=$(cat "$pg_state/conninfo")
    schema() {
        psql -q "$base" -c "CREATE SCHEMA $1" >/dev/null
        echo "$base options='-csearch_path=$1'"
    }
    for round in $(seq "$rounds"); do
        echo "== uploads, PostgreSQL (fsync off, on this machine), round $round"
        [ -n "$before" ] && upload_runs "before (per-address limit only, off)" "$before" --postgres "$(schema before_$round)"
        upload_runs "per-player limit off" "$bin" --postgres "$(schema off_$round)" --player-rate 0
        upload_runs "per-player limit on (30/min, burst 10)" "$bin" --postgres "$(schema on_$round)"
    done
fi

[ -n "$rank_players" ] && echo "== rank.php (8 connections, $ranks requests over random stored players)"
for players in $rank_players; do
    db="$work/rank$players.db"
    start_server "$bin" --db "$db"
    stop_server
    python3 - "$db" "$players" <<'PY'
import random, sqlite3, sys
db, n = sys.argv[1], int(sys.argv[2])
random.seed(1)
c = sqlite3.connect(db)
c.executemany(
    "INSERT INTO players (name, name_key, email, email_key, best_cents, best_seq, best_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
    ((f"p{i}", f"p{i}", f"p{i}@bench", f"p{i}@bench", random.randrange(10**7), i + 1, 1766700000) for i in range(n)))
c.commit()
PY
    for round in $(seq "$rounds"); do
        t0=$(date +%s%N)
        start_server "$bin" --db "$db"
        t1=$(date +%s%N)
        rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
        run_load "$players players, round $round" rank 8 "$ranks" "$players"
        echo "    started in $(( (t1 - t0) / 1000000 )) ms, $rss KiB resident"
        stop_server
    done
done
