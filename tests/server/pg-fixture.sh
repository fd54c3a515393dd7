#!/bin/sh
# A throw-away PostgreSQL server for the score server's tests, on a unix
# socket in a fresh temporary folder, with trust authentication (only this
# machine's users can reach the socket, and it lives for one test run).
#   pg-fixture.sh start STATE_DIR   writes STATE_DIR/conninfo
#   pg-fixture.sh stop STATE_DIR
# PostgreSQL refuses to run as root, so under root the cluster belongs to the
# postgres user. Missing server programs are an error, never a skip.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
action=$1
state=$2

bindir=${PG_BINDIR:-}
if [ -z "$bindir" ]; then
    for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do bindir=$d; done
fi
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
    echo "pg-fixture: PostgreSQL server programs not found (install the Debian package postgresql)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
    if [ -f "$state/cluster" ]; then
        cluster=$(cat "$state/cluster")
        if [ -d "$cluster/data" ]; then
            as_owner "$bindir/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
        fi
        rm -rf "$cluster"
    fi
    rm -rf "$state"
}

case $action in
start)
    stop_cluster
    mkdir -p "$state"
    cluster=$(mktemp -d /tmp/jetfall-pg.XXXXXX)
    echo "$cluster" > "$state/cluster"
    [ "$(id -u)" = 0 ] && chown postgres: "$cluster"
    as_owner "$bindir/initdb" -D "$cluster/data" -U postgres -E UTF8 --locale=C.UTF-8 --auth=trust >"$state/initdb.log" 2>&1 ||
        { cat "$state/initdb.log" >&2; exit 1; }
    if ! as_owner "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$cluster' -c max_connections=300 -c fsync=off" \
        start >/dev/null; then
        cat "$cluster/server.log" >&2
        exit 1
    fi
    echo "host=$cluster port=5432 user=postgres dbname=postgres" > "$state/conninfo"
    ;;
stop)
    stop_cluster
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
