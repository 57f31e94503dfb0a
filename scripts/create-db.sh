#!/bin/sh
# Creates derado7re.fdb in the given folder from db/create.sql, unless it is
# there already. The file appears only when the whole script went through.
set -eu
target_dir=${1:?usage: create-db.sh <folder>}
script_dir=$(cd "$(dirname "$0")" && pwd)
create_sql="$script_dir/../db/create.sql"
isql=$(command -v isql-fb || command -v isql || true)
if [ -z "$isql" ]; then
  echo "isql-fb not found: install firebird3.0-utils (scripts/install-deps.sh)" >&2
  exit 1
fi
mkdir -p "$target_dir"
if [ -e "$target_dir/derado7re.fdb" ]; then
  exit 0
fi
work=$(mktemp -d "$target_dir/.create-db.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$isql" -q -bail -i "$create_sql")
mv "$work/derado7re.fdb" "$target_dir/derado7re.fdb"
