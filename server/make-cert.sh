#!/bin/sh
# Makes, once, a certificate authority of this machine and a certificate for
# the score server on localhost / 127.0.0.1 / ::1 signed by it, in DIR:
#   DIR/ca.pem       the authority the game is told to trust
#   DIR/server.pem   the server's certificate, DIR/server.key its key
# The authority's own key is thrown away after signing, so nothing else can
# ever be signed with it; when the server certificate nears its end both are
# made anew.
# usage: make-cert.sh DIR
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$1
mkdir -p "$dir"
chmod 700 "$dir"

if [ -f "$dir/ca.pem" ] && [ -f "$dir/server.pem" ] && [ -f "$dir/server.key" ] &&
   openssl x509 -in "$dir/server.pem" -noout -checkend 2592000 >/dev/null 2>&1; then
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077

openssl req -x509 -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
    -keyout "$work/ca.key" -out "$work/ca.pem" -days 825 -sha256 \
    -subj "/CN=Jetfall local score server authority ($(hostname))" \
    -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl req -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
    -keyout "$work/server.key" -out "$work/server.csr" -subj "/CN=localhost" 2>/dev/null

cat > "$work/server.ext" <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1
EXT
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -out "$work/server.pem" -days 825 -sha256 -extfile "$work/server.ext" 2>/dev/null

chmod 644 "$work/ca.pem" "$work/server.pem"
mv "$work/server.key" "$dir/server.key"
mv "$work/server.pem" "$dir/server.pem"
mv "$work/ca.pem" "$dir/ca.pem"
