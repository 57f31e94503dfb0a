#!/bin/sh
# Installs what the program needs to build, run and test on Debian bookworm.
# Run as root (or through sudo).
set -eu
if [ "$(id -u)" -ne 0 ]; then
  exec sudo sh "$0" "$@"
fi
packages="
  cmake ninja-build g++ lld pkg-config
  qt6-base-dev qt6-multimedia-dev libqt6sql6-ibase
  qt6-charts-dev libqt6opengl6-dev
  qt6-translations-l10n
  firebird3.0-server firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  libgtest-dev libgmock-dev clang-format
  libzint-dev
  libxlsxwriter-dev
  poppler-utils unzip
  locales
  ncftp python3-pyftpdlib libcurl4-openssl-dev curl
  unixodbc libqt6sql6-odbc libsqliteodbc
  xvfb xauth openbox x11-utils libxcb1-dev
"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
fi
# The export tests also run under a Russian locale, whose decimal comma the
# files for other programs must not take.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
