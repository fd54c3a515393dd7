# Sourced by the benchmark scripts.
#
# server_and_load "$@": the two programs an upload benchmark is given, the
# server's (bin) and the load generator (load), and the cores for each
# (SERVER_CPUS, 0,1; LOAD_CPUS, 2,3).
server_and_load() {
    [ $# -eq 2 ] || { echo "usage: $0 JETFALL_SCORES LOAD_GENERATOR" >&2; exit 2; }
    bin=$1
    load=$2
    server_cpus=${SERVER_CPUS:-0,1}
    load_cpus=${LOAD_CPUS:-2,3}
}

# await_listening [TENTHS]: waits up to
# TENTHS tenths of a second (100) for the server just started, its output in
# "$work/out" and errors in "$work/err", to say where it listens; sets url and
# port, or shows its errors and exits.
await_listening() {
    for _ in $(seq "${1:-100}"); do
        grep -q "listening on" "$work/out" 2>/dev/null && break
        sleep 0.1
    done
    url=$(sed -n 's/.*listening on //p' "$work/out")
    [ -n "$url" ] || { cat "$work/err" >&2; exit 1; }
    port=${url##*:}
}
