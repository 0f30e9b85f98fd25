#!/usr/bin/env bash
# Makes the README's pictures of the window under a virtual X display (Xvfb, with the light window
# manager jwm), and checks on 200,000 demo products that the window stays alive during an update.
#
#   bash scripts/capturas_tela.sh [FOLDER]     (default: docs)
#
# The screen is 1024x600 and the program's fonts about 14 pt (QT_FONT_DPI, default 149: the
# default 9 pt font at 14 pt), the small screen and large font a shop's support person meets.
# Pictures, on the 5,000-product demo database: janela-inicio.png (the window once the list is
# loaded, with its status line), janela-consulta.png (after "Consultar", with the counts),
# janela-filtro.png (the filter box showing the rules with "leite"), produtos.png (Enter on a
# counted rule: its products), confirmacao.png (the box of "Atualizar", whose long text scrolls
# with its buttons on screen). VELMO_SO_FIGURAS=1 stops after the pictures. Then, on 200,000 products: the window must be painted while the list still loads
# (its header as in the loaded window), repainted after another window covered it during the
# update, and a close request during the update must be answered with the question (answered
# "Não", so the update goes on to its closing message). Any failed check ends the script with
# status 1 and says which.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ=$PWD
SAIDA=$(realpath -m "${1:-docs}")

bash scripts/setup.sh
for programa in Xvfb jwm xdotool wmctrl xmessage xdpyinfo; do
  command -v "$programa" >/dev/null || { echo "capturas: falta $programa (scripts/setup.sh o instala)" >&2; exit 1; }
done

BUILD=${BUILD:-build/release}
if [ -z "${VELMO_SEM_BUILD:-}" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" --target converte velmo-sql captura-tela -j"$(nproc)" >/dev/null
fi
BIN="$RAIZ/$BUILD/bin"
mkdir -p "$SAIDA"

TEMP=$(mktemp -d)
PIDS=()
encerrar() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$TEMP"
}
trap encerrar EXIT

falha() {
  echo "capturas: FALHOU: $*" >&2
  exit 1
}

# A display number nobody uses.
VISOR=${VELMO_VISOR:-}
if [ -z "$VISOR" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then VISOR=:$n; break; fi
  done
fi
Xvfb "$VISOR" -screen 0 "${VELMO_TELA:-1024x600}x24" -nolisten tcp >"$TEMP/xvfb.log" 2>&1 &
PIDS+=($!)
export DISPLAY=$VISOR
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
xdpyinfo >/dev/null 2>&1 || falha "o Xvfb não começou em $VISOR"
jwm >"$TEMP/jwm.log" 2>&1 &
PIDS+=($!)
sleep 1

export LANG=pt_BR.UTF-8
export QT_FONT_DPI=${QT_FONT_DPI:-149}
export XDG_RUNTIME_DIR=$TEMP/xdg
# Marks and places the program remembers stay in this run's folder.
export XDG_CONFIG_HOME=$TEMP/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
TITULO='^Alterar Pis/Cofins dos produtos por NCM$'

# The id of the first visible window whose title matches, waiting up to $2 seconds; empty if none.
janela() {
  local limite=$(($(date +%s) + ${2:-30})) id
  while [ "$(date +%s)" -le "$limite" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 0
}

# The message box the program shows (its title is the program's, "Converte").
caixa() { janela '^Converte$' "${1:-30}"; }

capturar() { "$BIN/captura-tela" "$1" "$2" || falha "captura de $1"; }

# Pixels that differ between two pictures inside X Y W H (0 when they are equal there).
diferenca() { "$BIN/captura-tela" --comparar "$1" "$2" "$3" "$4" "$5" "$6" || true; }

teclar() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  sleep 0.2
  xdotool key --clearmodifiers "$2"
}

iniciar() {
  (cd "$1" && exec "$BIN/converte") >"$TEMP/converte.log" 2>&1 &
  CONVERTE=$!
  PIDS+=("$CONVERTE")
}

esperar_fim() {
  for _ in $(seq 100); do kill -0 "$CONVERTE" 2>/dev/null || return 0; sleep 0.1; done
  falha "o programa não terminou depois de fechado"
}

# ---- The README's pictures, on the 5,000-product demo -----------------------------------------------
mkdir -p "$TEMP/demo"
"$BIN/velmo-sql" demo "$TEMP/demo/Velmo.mdb" >/dev/null
iniciar "$TEMP/demo"
J=$(janela "$TITULO")
[ -n "$J" ] || falha "a janela não apareceu"
sleep 3  # the list loads
capturar "$SAIDA/janela-inicio.png" "$J"

teclar "$J" alt+c
B=$(caixa)
[ -n "$B" ] || falha "a mensagem final da consulta não apareceu"
teclar "$B" Return
sleep 0.5
capturar "$SAIDA/janela-consulta.png" "$J"

# The filter, then Enter on the first rule it shows: the products it counted.
teclar "$J" ctrl+f
xdotool type --delay 50 leite
sleep 0.5
capturar "$SAIDA/janela-filtro.png" "$J"
teclar "$J" Down
teclar "$J" Return
D=$(janela '^Produtos da regra' 20)
[ -n "$D" ] || falha "os produtos da regra não apareceram"
sleep 0.5
capturar "$SAIDA/produtos.png" "$D"
teclar "$D" Escape
sleep 0.3
teclar "$J" ctrl+f
teclar "$J" Escape

teclar "$J" alt+a
B=$(caixa)
[ -n "$B" ] || falha "a confirmação da atualização não apareceu"
sleep 0.3
capturar "$SAIDA/confirmacao.png" "$B"
teclar "$B" alt+n
sleep 0.5
wmctrl -c 'Alterar Pis/Cofins' || true
esperar_fim
echo "capturas: $SAIDA/janela-inicio.png, janela-consulta.png, janela-filtro.png, produtos.png, confirmacao.png"
[ -z "${VELMO_SO_FIGURAS:-}" ] || exit 0

# ---- Alive on 200,000 products ------------------------------------------------------------------------
mkdir -p "$TEMP/grande"
"$BIN/velmo-sql" demo "$TEMP/grande/Velmo.mdb" --produtos 200000 --seed 7 >/dev/null
iniciar "$TEMP/grande"
J=$(janela "$TITULO")
[ -n "$J" ] || falha "a janela não apareceu (200.000 produtos)"
sleep 0.5
capturar "$TEMP/carregando.png" "$J"
sleep 8  # the list loads
capturar "$TEMP/carregada.png" "$J"
LARGURA=$(xdotool getwindowgeometry --shell "$J" | sed -n 's/^WIDTH=//p')
# The header strip (the top 60 pixels) does not change once painted.
[ "$(diferenca "$TEMP/carregando.png" "$TEMP/carregada.png" 0 0 "$LARGURA" 60)" = 0 ] ||
  falha "a janela não estava pintada enquanto a lista carregava"
echo "capturas: pintada antes de carregar a lista: ok"

teclar "$J" alt+a
B=$(caixa)
[ -n "$B" ] || falha "a confirmação não apareceu (200.000 produtos)"
teclar "$B" alt+s
sleep 0.3
# Another window covers the program's and goes away; the program must paint itself again.
eval "$(xdotool getwindowgeometry --shell "$J")"
xmessage -geometry "${WIDTH}x${HEIGHT}+${X}+${Y}" "cobrindo a janela" >/dev/null 2>&1 &
COBRE=$!
PIDS+=("$COBRE")
C=$(janela '^xmessage$' 10)
[ -n "$C" ] && xdotool windowmove "$C" "$X" "$Y" windowsize "$C" "$WIDTH" "$HEIGHT" windowraise "$C" 2>/dev/null || true
sleep 0.5
kill "$COBRE" 2>/dev/null || true
sleep 0.5
capturar "$TEMP/descoberta.png" "$J"
# A close request during the update: the program asks whether to stop.
wmctrl -c 'Alterar Pis/Cofins' || true
P=$(caixa 20)
[ -n "$P" ] || falha "o pedido de fechar durante a atualização não foi respondido (ou a atualização já tinha terminado)"
[ "$(diferenca "$TEMP/descoberta.png" "$TEMP/carregada.png" 0 0 "$LARGURA" 60)" = 0 ] ||
  falha "a janela não se pintou de novo depois de descoberta durante a atualização"
echo "capturas: pintada de novo durante a atualização: ok"
capturar "$SAIDA/pergunta-fechar.png" "$P"
teclar "$P" alt+n
echo "capturas: pedido de fechar respondido durante a atualização: ok"
# The question's box goes away first (until then it is the program's box on the screen).
for _ in $(seq 100); do [ "$(caixa 0)" = "$P" ] || break; sleep 0.1; done
B=$(caixa 600)
[ -n "$B" ] || falha "a atualização não terminou"
teclar "$B" Return
sleep 0.5
wmctrl -c 'Alterar Pis/Cofins' || true
esperar_fim
echo "capturas: todas as verificações passaram"
