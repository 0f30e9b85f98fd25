#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Idempotent: packages
# already installed are skipped, and apt-get runs only when something is missing.
set -euo pipefail

PACOTES=(
  # toolchain
  g++ cmake ninja-build pkg-config git ca-certificates
  # libraries
  qt6-base-dev libgl-dev libsqlite3-dev libsodium-dev unixodbc-dev libxlsxwriter-dev
  # Qt's own dialogs in Portuguese (qtbase_pt_BR)
  qt6-translations-l10n
  # server path: ODBC manager, FreeTDS for SQL Server, PostgreSQL and its driver for the tests
  unixodbc odbcinst tdsodbc odbc-postgresql postgresql
  # tests and benchmarks (locales: the pt_BR.UTF-8 locale the suites run under)
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 python3 locales
  # the spreadsheet export's test reads the .xlsx back
  unzip
  # the README's screenshots (scripts/capturas_tela.sh): a virtual display, a light window
  # manager, and tools that drive and cover the window
  xvfb jwm xdotool wmctrl x11-utils
  # the shell's line editing
  libedit-dev
  # the Debian package and the distribution's checks of it (scripts/verificar_pacote.sh)
  dpkg-dev file lintian desktop-file-utils appstream adduser qt6-qpa-plugins man-db
)

faltando=()
for pacote in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pacote" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$pacote")
  fi
done

if ((${#faltando[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${faltando[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${faltando[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${faltando[@]}" >/dev/null
fi

# The drivers an ERP front-end names for SQL Server all lead to FreeTDS, unless one is registered.
if [ -x "$(dirname "$0")/registrar_drivers_odbc.sh" ]; then
  bash "$(dirname "$0")/registrar_drivers_odbc.sh"
fi

# The Transact-SQL parser that checks the golden SQL Server statements (scripts/verificar_tsql), when
# node and npm are there; without them, or without the registry, the check is skipped.
if command -v node >/dev/null && command -v npm >/dev/null; then
  verificador="$(dirname "$0")/verificar_tsql"
  if [ ! -d "$verificador/node_modules/node-sql-parser" ]; then
    (cd "$verificador" && npm ci --no-audit --no-fund --silent) ||
      echo "setup: npm could not install node-sql-parser; the Transact-SQL check will be skipped" >&2
  fi
fi
