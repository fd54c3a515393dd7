# Sourced by the benchmark scripts. await_listening [TENTHS]: waits up to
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
