#!/bin/sh
# Runs the score server on this machine for play: HTTPS on 127.0.0.1 with a
# certificate made for this machine, scores in a SQLite file, all in DATA_DIR.
# The game trusts DATA_DIR/tls/ca.pem through its settings.
# usage: server/local.sh DATA_DIR [more jetfall-scores options]
#   JETFALL_SCORES_PORT  port to serve on (default 8443)
#   JETFALL_SCORES_BIN   the server program (default build/release/server/jetfall-scores)
set -eu
[ $# -ge 1 ] || { echo "usage: $0 DATA_DIR [options]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
data=$1
shift
bin=${JETFALL_SCORES_BIN:-$here/../build/release/server/jetfall-scores}
port=${JETFALL_SCORES_PORT:-8443}
[ -x "$bin" ] || { echo "local.sh: $bin not found; build it first (cmake --build --preset release)" >&2; exit 1; }

mkdir -p "$data"
"$here/make-cert.sh" "$data/tls"
echo "local.sh: certificate authority for the game: $(cd "$data/tls" && pwd)/ca.pem"
exec "$bin" --listen "127.0.0.1:$port" --db "$data/scores.db" \
    --tls-cert "$data/tls/server.pem" --tls-key "$data/tls/server.key" "$@"
