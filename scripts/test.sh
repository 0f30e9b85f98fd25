#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, starts a private PostgreSQL
# server on loopback for the ODBC tests, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# The suites run the way users run the programs: under pt_BR.UTF-8 (decimal comma, day/month/year).
# Generated once; locale-gen needs root.
if ! locale -a 2>/dev/null | grep -qiE '^pt_BR\.utf-?8$'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "test: the pt_BR.UTF-8 locale is missing and generating it needs root" >&2
    exit 1
  fi
  grep -qE '^pt_BR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo "pt_BR.UTF-8 UTF-8" >>/etc/locale.gen
  locale-gen >/dev/null
fi
export LANG=pt_BR.UTF-8
unset LC_ALL LC_NUMERIC LC_TIME LC_CTYPE LC_COLLATE LC_MONETARY LC_MESSAGES LANGUAGE

BUILD=build/test
# Line tables (-g1) are what the sanitizers' reports need; the tests themselves keep full debugging
# information (cmake/Velmo.cmake).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DVELMO_SANITIZE=ON -DVELMO_WERROR=ON -DVELMO_BUILD_BENCH=OFF -DVELMO_UNITY=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

# The fuzz targets and the Debian package are built at the lowest priority while the suites run:
# the suites spend much of their time waiting on locks, timers and the server, and those builds take
# only what the suites leave idle.
mkdir -p build
(
  nice -n 19 bash scripts/fuzz.sh --construir
  nice -n 19 bash scripts/pacote.sh
) >build/construcoes_paralelas.log 2>&1 &
CONSTRUCOES=$!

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

if ! wait "$CONSTRUCOES"; then
  tail -n 60 build/construcoes_paralelas.log >&2
  echo "test: the fuzz targets' or the package's build failed (build/construcoes_paralelas.log)" >&2
  exit 1
fi

# What the generator of awkward inputs sent to SQL Server (written by test_dblayer_construtores),
# through the same parser.
if command -v node >/dev/null && [ -d scripts/verificar_tsql/node_modules/node-sql-parser ] &&
  [ -f "$BUILD/tsql_gerados.txt" ]; then
  node scripts/verificar_tsql/verificar.js "$BUILD/tsql_gerados.txt"
fi

# The dialect's tables again under C.UTF-8: answers that do not depend on the region must not
# change, and the regional ones follow the C locale. Each program takes its locale from LANG.
LANG=C.UTF-8 VELMO_BIN="$BUILD/bin" "$BUILD/bin/test_engine_funcoes" --gtest_brief=1
LANG=C.UTF-8 VELMO_BIN="$BUILD/bin" "$BUILD/bin/test_engine_local" --gtest_brief=1 --gtest_filter='Dialeto*'

# The translator and the engine's statements under libFuzzer, for a short time.
bash scripts/fuzz.sh --rodar

# The Debian package: checked by the distribution's tools, installed and run once.
bash scripts/verificar_pacote.sh "$(tail -n 1 build/construcoes_paralelas.log)"
