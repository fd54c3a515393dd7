#!/bin/sh
# What one upload costs the score server: a fresh database, the server pinned
# to two cores and the load generator to two others, UPLOADS new players'
# uploads (no records) at 64 connections. Prints one line: uploads/s, p99, the
# server's CPU per upload (user and system apart, from /proc/PID/stat over the
# run) and its context switches per upload (all its threads).
# usage: bench/server/upload_cost.sh JETFALL_SCORES LOAD_GENERATOR
#   SERVER_CPUS (0,1), LOAD_CPUS (2,3), UPLOADS (30000), CONNECTIONS (64),
#   PERF (a perf.data to record the server into), PERF_ARGS (-g)
set -eu
[ $# -eq 2 ] || { echo "usage: $0 JETFALL_SCORES LOAD_GENERATOR" >&2; exit 2; }
bin=$1
load=$2
server_cpus=${SERVER_CPUS:-0,1}
load_cpus=${LOAD_CPUS:-2,3}
uploads=${UPLOADS:-30000}
connections=${CONNECTIONS:-64}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/listening.sh"
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$work"' EXIT INT TERM

taskset -c "$server_cpus" "$bin" --listen 127.0.0.1:0 --db "$work/scores.db" --upload-rate 0 \
    --assets "$here/../../assets" >"$work/out" 2>"$work/err" &
pid=$!
await_listening

# utime and stime in clock ticks, and the context switches of every thread.
ticks() { awk '{print $14, $15}' "/proc/$pid/stat"; }
switches() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
# write-family system calls (pwrite, write; not sendmsg) and fsyncs' kin are in /proc/PID/io.
writes() { awk '/^syscw:/ {print $2}' "/proc/$pid/io"; }

set -- $(ticks)
user0=$1 sys0=$2
cs0=$(switches)
w0=$(writes)
if [ -n "${PERF:-}" ]; then
    perf record ${PERF_ARGS:--g} -o "$PERF" -p "$pid" 2>/dev/null >/dev/null &
    perf_pid=$!
fi
[ -z "${PERF:-}" ] || sleep 0.5
taskset -c "$load_cpus" "$load" "$port" new "$connections" "$uploads" >"$work/load"
if [ -n "${PERF:-}" ]; then
    kill -INT "$perf_pid"
    wait "$perf_pid" || true
fi
set -- $(ticks)
user1=$1 sys1=$2
cs1=$(switches)
w1=$(writes)
hz=$(getconf CLK_TCK)
python3 - "$work/load" "$uploads" "$hz" "$user0" "$user1" "$sys0" "$sys1" "$cs0" "$cs1" "$w0" "$w1" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
n, hz = int(sys.argv[2]), int(sys.argv[3])
u0, u1, s0, s1, c0, c1, w0, w1 = map(int, sys.argv[4:12])
user = (u1 - u0) / hz * 1e6 / n
system = (s1 - s0) / hz * 1e6 / n
print(f"uploads/s {r['per_second']:>7}  p99 {r['p99_us'] / 1000:5.2f} ms  failures {r['failures']}  "
      f"cpu/upload {user + system:5.1f} us (user {user:4.1f}, system {system:4.1f})  "
      f"switches/upload {(c1 - c0) / n:.2f}  writes/upload {(w1 - w0) / n:.2f}")
EOF
