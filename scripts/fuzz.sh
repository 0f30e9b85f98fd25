#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and AddressSanitizer/UndefinedBehaviorSanitizer, and
# runs each for a short time on a seed corpus (the dialect test table plus hostile statements).
# FUZZ_SEGUNDOS sets the time per target (default 25). Exits non-zero when a fuzzer finds a crash,
# a hang or a memory blow-up; the input that did it is left in build/fuzz/achados/.
#   bash scripts/fuzz.sh [--construir | --rodar]    (the build only, or the runs only; default both)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build/fuzz
SEGUNDOS="${FUZZ_SEGUNDOS:-25}"
ETAPA=${1:-}
if [ "$ETAPA" != "--rodar" ]; then
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DVELMO_FUZZ=ON -DVELMO_SANITIZE=ON -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCH=OFF -DVELMO_UNITY=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target fuzz_tradutor fuzz_instrucoes
fi
[ "$ETAPA" = "--construir" ] && exit 0

python3 scripts/fuzz_sementes.py tests/engine/local/test_dialeto.cpp "$BUILD/sementes"
mkdir -p "$BUILD/achados"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The two targets run side by side, one a core.
rodar() {
  local alvo=$1
  mkdir -p "$BUILD/corpus/$alvo"
  "$BUILD/bin/$alvo" -max_total_time="$SEGUNDOS" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$BUILD/achados/$alvo-" "$BUILD/corpus/$alvo" "$BUILD/sementes" >"$BUILD/$alvo.log" 2>&1
}
declare -A processos
for alvo in fuzz_tradutor fuzz_instrucoes; do
  rodar "$alvo" &
  processos[$alvo]=$!
done
falhou=0
for alvo in fuzz_tradutor fuzz_instrucoes; do
  if ! wait "${processos[$alvo]}"; then
    tail -n 40 "$BUILD/$alvo.log"
    echo "$alvo: achado em $BUILD/achados" >&2
    falhou=1
  else
    echo "$alvo: $(grep -E '^Done [0-9]+ runs' "$BUILD/$alvo.log" | tail -n 1)"
  fi
done
exit "$falhou"
