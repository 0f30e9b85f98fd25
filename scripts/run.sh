#!/usr/bin/env bash
# Sets up, builds in Release and starts the program on the demo database demo/Velmo.mdb (created on
# first use): the window when there is a display, otherwise the headless count. Arguments are
# handed to the program (for example --atualizar --sim runs the headless update instead).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target converte velmo-sql -j"$(nproc)"
BIN="$PWD/$BUILD/bin"

mkdir -p demo
if [ ! -f demo/Velmo.mdb ]; then
  echo "run: creating the demo database demo/Velmo.mdb"
  "$BIN/velmo-sql" demo demo/Velmo.mdb
fi

# The program works on Velmo.mdb in the current folder.
cd demo
if [ "$#" -gt 0 ]; then
  exec "$BIN/converte" "$@"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/converte"
fi
echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running the headless count in demo/ instead" >&2
exec "$BIN/converte" --consultar
