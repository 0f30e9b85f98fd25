# Private PostgreSQL server on loopback for the ODBC tests; sourced by test.sh.
# servidor_iniciar exports VELMO_TEST_PG, an ODBC connect string to it; servidor_parar stops it.

servidor_iniciar() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$bin" ]; then
    echo "servidor_teste: PostgreSQL is not installed" >&2
    return 1
  fi
  VELMO_PG_DIR=$(mktemp -d /tmp/velmo-pg.XXXXXX)
  VELMO_PG_PORTA=${VELMO_PG_PORTA:-$((20000 + RANDOM % 20000))}
  local senha
  senha=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  local como=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$VELMO_PG_DIR"
    como=(runuser -u postgres --)
  fi
  printf '%s\n' "$senha" >"$VELMO_PG_DIR/senha"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$VELMO_PG_DIR/senha"
  "${como[@]}" "$bin/initdb" -D "$VELMO_PG_DIR/dados" -U velmo --pwfile="$VELMO_PG_DIR/senha" \
    -A scram-sha-256 -E UTF8 --no-locale >"$VELMO_PG_DIR/initdb.log" 2>&1
  "${como[@]}" "$bin/pg_ctl" -D "$VELMO_PG_DIR/dados" -l "$VELMO_PG_DIR/servidor.log" -w -t 60 \
    -o "-h 127.0.0.1 -p $VELMO_PG_PORTA -k $VELMO_PG_DIR -c fsync=off -c max_connections=200" start >/dev/null
  PGPASSWORD="$senha" psql -h 127.0.0.1 -p "$VELMO_PG_PORTA" -U velmo -d postgres -q \
    -c "CREATE DATABASE velmo_teste" >/dev/null
  export VELMO_PG_DIR VELMO_PG_PORTA VELMO_PG_BIN="$bin"
  export VELMO_TEST_PG="DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=$VELMO_PG_PORTA;DATABASE=velmo_teste;UID=velmo;PWD=$senha"
  echo "servidor_teste: PostgreSQL on 127.0.0.1:$VELMO_PG_PORTA"
}

servidor_parar() {
  [ -n "${VELMO_PG_DIR:-}" ] || return 0
  local como=()
  [ "$(id -u)" -eq 0 ] && como=(runuser -u postgres --)
  "${como[@]}" "$VELMO_PG_BIN/pg_ctl" -D "$VELMO_PG_DIR/dados" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$VELMO_PG_DIR"
}
