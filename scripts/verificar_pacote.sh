#!/usr/bin/env bash
# Builds the Debian package and checks it the way the distribution does: its contents, lintian,
# the desktop entry, the AppStream metadata; then, as root, installs it and runs the installed
# programs once on a demo database. Exits non-zero on any failure.
#   bash scripts/verificar_pacote.sh [PACOTE.deb]    (a package already built; default: build it)
set -euo pipefail
cd "$(dirname "$0")/.."

DEB=${1:-$(bash scripts/pacote.sh | tail -n 1)}
echo "pacote: $DEB"

# The contents: every file a user and the desktop rely on.
conteudo=$(dpkg-deb -c "$DEB" | awk '{print $1, $6}')
esperados=(
  "-rwxr-xr-x ./usr/bin/converte"
  "-rwxr-xr-x ./usr/bin/velmo-sql"
  "-rw-r----- ./etc/converte/converte.ini"
  "-rw-r--r-- ./usr/share/applications/br.com.velmo.converte.desktop"
  "-rw-r--r-- ./usr/share/metainfo/br.com.velmo.converte.metainfo.xml"
  "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/br.com.velmo.converte.svg"
  "-rw-r--r-- ./usr/share/icons/hicolor/256x256/apps/br.com.velmo.converte.png"
  "-rw-r--r-- ./usr/share/man/man1/converte.1.gz"
  "-rw-r--r-- ./usr/share/man/man1/velmo-sql.1.gz"
  "-rw-r--r-- ./usr/share/doc/converte/copyright"
  "-rw-r--r-- ./usr/share/doc/converte/changelog.Debian.gz"
)
for esperado in "${esperados[@]}"; do
  if ! grep -qxF -- "$esperado" <<<"$conteudo"; then
    echo "pacote: falta no pacote (ou com outras permissões): $esperado" >&2
    echo "$conteudo" >&2
    exit 1
  fi
done
if grep -q 'converte.ini' <<<"$(grep -v '^-rw-r----- ./etc/converte/converte.ini$' <<<"$conteudo")"; then
  echo "pacote: converte.ini aparece fora de /etc/converte" >&2
  exit 1
fi

# The distribution's checks. lintian fails on errors; its warnings are listed in the README.
lintian --fail-on error "$DEB"
desktop-file-validate pacote/br.com.velmo.converte.desktop
appstreamcli validate --no-net "$(dirname "$DEB")/pacote/br.com.velmo.converte.metainfo.xml"

# Installed on this machine, the programs run from /usr/bin with the settings in /etc/converte.
if [ "$(id -u)" -ne 0 ]; then
  echo "pacote: installing the package needs root; the installed programs are not tried"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "$DEB" >/dev/null
trap 'apt-get purge -y -qq converte >/dev/null 2>&1 || true' EXIT
[ "$(stat -c '%a %G' /etc/converte/converte.ini)" = "640 converte" ] ||
  { echo "pacote: /etc/converte/converte.ini não está 640 do grupo converte" >&2; exit 1; }
pasta=$(mktemp -d)
/usr/bin/velmo-sql demo "$pasta/Velmo.mdb" --produtos 300 >/dev/null
(cd "$pasta" && env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/converte --consultar >"$pasta/saida.txt")
grep -q "localizado" "$pasta/saida.txt" ||
  { echo "pacote: o converte instalado não contou os produtos do banco de demonstração" >&2; cat "$pasta/saida.txt" >&2; exit 1; }
man -l /usr/share/man/man1/converte.1.gz >/dev/null
rm -rf "$pasta"
echo "pacote: conteúdo, lintian, entrada de menu, AppStream e programas instalados conferidos"
