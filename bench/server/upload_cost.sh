#!/bin/sh
# What one upload costs the score server: a fresh database, the server pinned
# to two cores and the load to two others, new players' uploads (no records)
# at 64 connections. Prints a line for each load: uploads/s, p99, the server's
# CPU per upload (user and system apart, from /proc/PID/stat over the run), its
# context switches (all its threads) and its read and write calls per upload
# (pread and pwrite among them; not recvmsg and sendmsg).
#   ours  UPLOADS uploads from our own generator, a blocking thread per
#         connection;
#   wrk   WRK_SECONDS of wrk's (two event-loop threads), when wrk is installed.
# On loopback the kernel's waking of a client's thread for each answer is
# charged to the server's send: our generator has a sleeping thread to wake
# for every answer, wrk's busy loops mostly not, and a client on another
# machine costs the server none of it. The gap between the two lines is that.
# usage: bench/server/upload_cost.sh JETFALL_SCORES LOAD_GENERATOR
#   SERVER_CPUS (0,1), LOAD_CPUS (2,3), UPLOADS (30000), CONNECTIONS (64),
#   WRK_SECONDS (4), PERF (a perf.data to record the server into under our own
#   load), PERF_ARGS (-g)
set -eu
uploads=${UPLOADS:-30000}
connections=${CONNECTIONS:-64}
seconds=${WRK_SECONDS:-4}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/listening.sh"
server_and_load "$@"
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$work"' EXIT INT TERM

start_server() {
    rm -f "$work"/scores.db* "$work/out" "$work/err"
    taskset -c "$server_cpus" "$bin" --listen 127.0.0.1:0 --db "$work/scores.db" --upload-rate 0 \
        --assets "$here/../../assets" >"$work/out" 2>"$work/err" &
    pid=$!
    await_listening
}
stop_server() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}

# utime and stime in clock ticks, and the context switches of every thread;
# read- and write-family system calls (pread, read, pwrite, write; not
# recvmsg and sendmsg) are in /proc/PID/io.
ticks() { awk '{print $14, $15}' "/proc/$pid/stat"; }
switches() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
writes() { awk '/^syscw:/ {print $2}' "/proc/$pid/io"; }
reads() { awk '/^syscr:/ {print $2}' "/proc/$pid/io"; }
before() { set -- $(ticks); user0=$1 sys0=$2; cs0=$(switches); w0=$(writes); r0=$(reads); }
after() { set -- $(ticks); user1=$1 sys1=$2; cs1=$(switches); w1=$(writes); r1=$(reads); }
hz=$(getconf CLK_TCK)

# report LABEL UPLOADS RATE P99_MS FAILURES
report() {
    python3 - "$@" "$hz" "$user0" "$user1" "$sys0" "$sys1" "$cs0" "$cs1" "$w0" "$w1" "$r0" "$r1" <<'PY'
import sys
label, n, rate, p99, failures = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), sys.argv[5]
hz = int(sys.argv[6])
u0, u1, s0, s1, c0, c1, w0, w1, r0, r1 = map(int, sys.argv[7:17])
user = (u1 - u0) / hz * 1e6 / n
system = (s1 - s0) / hz * 1e6 / n
print(f"{label:<4}  uploads/s {rate:>7}  p99 {p99:5.2f} ms  failures {failures}  "
      f"cpu/upload {user + system:5.1f} us (user {user:4.1f}, system {system:4.1f})  "
      f"switches/upload {(c1 - c0) / n:.2f}  reads/upload {(r1 - r0) / n:.2f}  writes/upload {(w1 - w0) / n:.2f}")
PY
}

start_server
before
if [ -n "${PERF:-}" ]; then
    perf record ${PERF_ARGS:--g} -o "$PERF" -p "$pid" 2>/dev/null >/dev/null &
    perf_pid=$!
    sleep 0.5
fi
taskset -c "$load_cpus" "$load" "$port" new "$connections" "$uploads" >"$work/load"
if [ -n "${PERF:-}" ]; then
    kill -INT "$perf_pid"
    wait "$perf_pid" || true
fi
after
stop_server
set -- $(python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(r["per_second"], r["p99_us"] / 1000, r["failures"])' "$work/load")
report ours "$uploads" "$1" "$2" "$3"

command -v wrk >/dev/null || exit 0
start_server
before
# New players' uploads with no record (verify_upload.lua without RECORD).
RECORD= taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$here/verify_upload.lua" "$url/" \
    >"$work/wrk" 2>&1
after
stop_server
n=$(awk '/requests in/ {print $1}' "$work/wrk")
rate=$(awk '/^Requests\/sec:/ {printf "%d", $2}' "$work/wrk")
# wrk writes its percentiles with their unit: 850.00us, 7.27ms, 1.02s.
p99=$(awk '$1 == "99%" { v = $2; u = v; sub(/[0-9.]+/, "", u); sub(/[a-z]+$/, "", v);
                         print (u == "us") ? v / 1000 : (u == "s") ? v * 1000 : v }' "$work/wrk")
failures=$(awk '/Non-2xx/ {n += $NF} /Socket errors/ {n += 1} END {print n + 0}' "$work/wrk")
report wrk "$n" "$rate" "$p99" "$failures"
