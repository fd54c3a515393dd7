#!/bin/sh
# Builds the bare SDL2 page into build/web-bare/ with the libraries tools/web-libs made:
#   bench/web/bare/build.sh && node bench/web/first_seconds.js --bare build/web-bare
set -eu
cd "$(dirname "$0")/../../.."
export NODE_PATH=/usr/share/nodejs
prefix=build/web-libs/prefix
out=build/web-bare
mkdir -p "$out"
em++ -O2 -std=c++20 bench/web/bare/bare.cpp -I"$prefix/include/SDL2" "$prefix/lib/libSDL2.a" \
    -s ENVIRONMENT=web -s MIN_WEBGL_VERSION=1 -s MAX_WEBGL_VERSION=2 -o "$out/bare.js"
cp bench/web/bare/index.html "$out/index.html"
ls -l "$out"
