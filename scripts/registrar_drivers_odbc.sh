#!/usr/bin/env bash
# Registers the FreeTDS ODBC driver under the driver names an ERP front-end stores in its links
# ("SQL Server", "SQL Server Native Client 11.0", "ODBC Driver 17/18 for SQL Server"), so that a
# front-end made on Windows connects on Linux unchanged. A name that is already registered (by
# FreeTDS or by another driver, such as Microsoft's own) is left as it is. Running it again changes
# nothing. Needs root to write the system's odbcinst.ini; without root it only reports.
set -euo pipefail

NOMES=(
  "SQL Server"
  "SQL Server Native Client 11.0"
  "ODBC Driver 17 for SQL Server"
  "ODBC Driver 18 for SQL Server"
)

if ! command -v odbcinst >/dev/null 2>&1; then
  echo "registrar_drivers_odbc: odbcinst is not installed (package odbcinst)" >&2
  exit 1
fi

# The driver library: the path the package installed, so the name resolves without a search path.
biblioteca=""
if command -v dpkg >/dev/null 2>&1; then
  biblioteca=$(dpkg -L tdsodbc 2>/dev/null | grep '/libtdsodbc\.so$' | head -n 1 || true)
fi
if [ -z "$biblioteca" ]; then
  biblioteca=$(find /usr/lib /usr/local/lib -name libtdsodbc.so 2>/dev/null | head -n 1 || true)
fi
if [ -z "$biblioteca" ] || [ ! -e "$biblioteca" ]; then
  echo "registrar_drivers_odbc: libtdsodbc.so not found (package tdsodbc)" >&2
  exit 1
fi
configuracao=$(dirname "$biblioteca")/libtdsS.so

registrado() {
  odbcinst -q -d -n "$1" >/dev/null 2>&1
}

faltando=()
for nome in "${NOMES[@]}"; do
  registrado "$nome" || faltando+=("$nome")
done
((${#faltando[@]})) || exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "registrar_drivers_odbc: registering these driver names needs root: ${faltando[*]}" >&2
  exit 1
fi

for nome in "${faltando[@]}"; do
  modelo=$(mktemp)
  {
    printf '[%s]\n' "$nome"
    printf 'Description=FreeTDS (SQL Server)\n'
    printf 'Driver=%s\n' "$biblioteca"
    [ -e "$configuracao" ] && printf 'Setup=%s\n' "$configuracao"
    printf 'UsageCount=1\n'
  } >"$modelo"
  # -r would keep adding to the usage count; -f reads the template, and the name is new here.
  odbcinst -i -d -f "$modelo" >/dev/null
  rm -f "$modelo"
  if registrado "$nome"; then
    echo "registrar_drivers_odbc: \"$nome\" -> $biblioteca"
  else
    echo "registrar_drivers_odbc: could not register \"$nome\"" >&2
    exit 1
  fi
done
