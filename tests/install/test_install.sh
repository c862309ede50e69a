#!/usr/bin/env bash
# Installs the built tree into a staging folder and runs the installed somrat-cli as a new user
# would, then builds the Debian package and reads its file list and fields.
#   test_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
fixtures=$source/tests/fixtures
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs the installed somrat-cli with nothing of the caller's environment but the given variables.
cli() {
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}

stage=$tmp/stage
cmake --install "$build" --prefix "$stage" >/dev/null

# What the installation holds.
for f in bin/somrat bin/somrat-cli; do
  [ -x "$stage/$f" ] || fail "$f is not installed as an executable"
done
# Every file of data/ (the manual's pictures in data/manual/ among them) lands in share/somrat.
(cd "$source/data" && find . -type f | sort) >"$tmp/data.want"
(cd "$stage/share/somrat" && find . -type f | sort) >"$tmp/data.got"
diff "$tmp/data.want" "$tmp/data.got" >&2 || fail "share/somrat differs from data/"
for f in perech-vbzt.xsd perech-vbzt-additional.xml okpdtr.csv pensionrules.json templates/list.html; do
  [ -f "$stage/share/somrat/$f" ] || fail "share/somrat/$f is missing"
done
desktop-file-validate "$stage/share/applications/somrat.desktop" || fail "the desktop file is not valid"
grep -qx 'Exec=somrat' "$stage/share/applications/somrat.desktop" || fail "the desktop file does not start somrat"
[ -f "$stage/share/icons/hicolor/scalable/apps/somrat.svg" ] || fail "the SVG icon is missing"
for s in 16 32 48 256; do
  png=$stage/share/icons/hicolor/${s}x$s/apps/somrat.png
  [ -f "$png" ] || fail "the ${s}x$s icon is missing"
  # Bytes 16..23 of a PNG are its width and height.
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ')" = " $s $s" ] || fail "$png is not ${s}x$s"
done
man=$stage/share/man/man1/somrat-cli.1.gz
zcat "$man" | grep -q '^\\fBload\\-json\\fR' || fail "the manual page does not list load-json"

# A new user: no data folder yet, the installed data files, the user's files in the user's folder.
home=$tmp/home
mkdir "$home"
bin=$stage/bin/somrat-cli
cli HOME="$home" "$bin" --help >"$tmp/help" || fail "--help failed"
grep -q 'load-json' "$tmp/help" || fail "--help does not list load-json"
version=$(cli HOME="$home" "$bin" --version | sed 's/.* //')
key=$(cli HOME="$home" "$bin" load-json "$fixtures/list-store.json") || fail "load-json failed"
cli HOME="$home" "$bin" lists >"$tmp/lists" || fail "lists failed"
grep -q "^$key[[:space:]].*087-001-000123" "$tmp/lists" || fail "lists does not show the loaded list: $(cat "$tmp/lists")"
userdir=$home/.local/share/somrat
[ -f "$userdir/source.db" ] || fail "the database is not in the user's data folder"
# The schema and the templates are read where they were installed.
cli HOME="$home" "$bin" import-list "$fixtures/list-minimal.xml" >/dev/null || fail "import-list with the installed schema failed"
cli HOME="$home" "$bin" report list "$key" -o "$tmp/list.html" >/dev/null || fail "report with the installed template failed"
grep -q '087-001-000123' "$tmp/list.html" || fail "the report does not show the list"
for f in perech-vbzt.xsd perech-vbzt-additional.xml okpdtr.csv pensionrules.json templates; do
  [ ! -e "$userdir/$f" ] || fail "$f was copied into the user's folder"
done
# SOMRAT_HOME and --home still name the program folder.
cli HOME="$home" SOMRAT_HOME="$tmp/env-home" "$bin" lists >/dev/null || fail "lists with SOMRAT_HOME failed"
[ -f "$tmp/env-home/source.db" ] || fail "SOMRAT_HOME is not the program folder"
cli HOME="$home" "$bin" --home "$tmp/arg-home" lists >/dev/null || fail "lists with --home failed"
[ -f "$tmp/arg-home/source.db" ] || fail "--home is not the program folder"

# The Debian package.
cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb=$tmp/pkg/somrat_${version}_$arch.deb
[ -f "$deb" ] || fail "no package somrat_${version}_$arch.deb: $(ls "$tmp/pkg")"
# The paths of the package's files (a path may hold spaces: the manual's name does).
dpkg-deb -c "$deb" >"$tmp/listing"
sed -E 's/^([^ ]+ +){5}//' "$tmp/listing" >"$tmp/contents"
{
  printf '%s\n' ./usr/bin/somrat ./usr/bin/somrat-cli ./usr/share/applications/somrat.desktop \
    ./usr/share/icons/hicolor/scalable/apps/somrat.svg ./usr/share/icons/hicolor/48x48/apps/somrat.png \
    ./usr/share/man/man1/somrat-cli.1.gz
  sed 's|^\./|./usr/share/somrat/|' "$tmp/data.want"
} | while IFS= read -r f; do
  grep -qxF "$f" "$tmp/contents" || fail "the package lacks $f"
done
for f in somrat somrat-cli; do
  grep -q "^-rwxr-xr-x .* \./usr/bin/$f\$" "$tmp/listing" || fail "$f is not executable in the package"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not the program's $version"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libxml2 libqt6sql6-sqlite libxlsxwriter4 libzip4; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
echo "installed and packaged: $(basename "$deb")"
