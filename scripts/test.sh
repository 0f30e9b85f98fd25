#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, starts a private PostgreSQL
# server on loopback for the ODBC tests, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g" \
  -DVELMO_SANITIZE=ON -DVELMO_WERROR=ON -DVELMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

# Leak detection stays off: Qt and the ODBC driver manager keep process-lifetime allocations.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# The golden SQL Server statements through a Transact-SQL parser, when set-up could install it.
if command -v node >/dev/null && [ -d scripts/verificar_tsql/node_modules/node-sql-parser ]; then
  node scripts/verificar_tsql/verificar.js
else
  echo "test: node or node-sql-parser missing; the Transact-SQL check of the golden statements is skipped"
fi

source scripts/servidor_teste.sh
servidor_iniciar
trap servidor_parar EXIT

ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 600

# The translator and the engine's statements under libFuzzer, for a short time.
bash scripts/fuzz.sh
