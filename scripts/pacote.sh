#!/usr/bin/env bash
# Builds the Debian package of the programs: a Release build installed under /usr with Debian's
# hardening flags, packed by CPack. Prints the path of the .deb on its last line.
#   bash scripts/pacote.sh [BUILD_FOLDER]     (default build/pacote)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build/pacote}
# The flags Debian builds its own packages with (-O2, fortify, stack protector, relro), without the
# debugging information the package strips anyway, and without CMake's -O3 on top.
sem_depuracao() { sed -E 's/(^| )-g( |$)/ /g'; }
CXXFLAGS_DEB=$(dpkg-buildflags --get CXXFLAGS | sem_depuracao)
CFLAGS_DEB=$(dpkg-buildflags --get CFLAGS | sem_depuracao)
CPPFLAGS_DEB=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS_DEB=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCH=OFF -DVELMO_UNITY=ON \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS_DEB $CXXFLAGS_DEB" -DCMAKE_C_FLAGS="$CPPFLAGS_DEB $CFLAGS_DEB" \
  -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS_DEB" >/dev/null
cmake --build "$BUILD" --target converte velmo-sql pacote_arquivos -j"$(nproc)"
(cd "$BUILD" && cpack -G DEB >/dev/null)
ls "$PWD/$BUILD"/converte_*.deb
