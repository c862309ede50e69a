#!/usr/bin/env bash
# The Windows installer under Wine, as a user would run it: a silent install into Program Files,
# the installed somrat-cli at work (its version, the demonstration list loaded, the list exported
# into a folder with a Cyrillic name and spaces), then a silent uninstall that keeps the user's data.
#   test_installer.sh BUILD_DIR SOURCE_DIR     (SOMRAT_WINE_RUN names build-windows/wine-run)
set -euo pipefail
build=$1
source=$2
run=${SOMRAT_WINE_RUN:-$build/wine-run}
eval "$(grep '^export WINEPREFIX=' "$run")"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

installer=$(ls "$build"/Сомрат-*-setup.exe 2>/dev/null | head -1)
[ -n "$installer" ] || fail "no installer in $build (scripts/windows makes it)"
version=$(basename "$installer" | sed 's/^Сомрат-\(.*\)-setup\.exe$/\1/')

dir="$WINEPREFIX/drive_c/Program Files/Сомрат"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Сомрат"
userdir="$WINEPREFIX/drive_c/Выгрузка Перечня"
rm -rf "$dir" "$menu" "$userdir"
trap 'rm -rf "$dir" "$menu" "$userdir"' EXIT

"$run" "$installer" /S || fail "the silent install failed"
for f in somrat.exe somrat-cli.exe uninstall.exe Qt6Core.dll libstdc++-6.dll platforms/qwindows.dll \
  sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll translations/qtbase_ru.qm perech-vbzt.xsd \
  perech-vbzt-additional.xml okpdtr.csv pensionrules.json templates/list.html "Сомрат - Руководство пользователя.html"; do
  [ -f "$dir/$f" ] || fail "$f is not installed"
done
# Every file of data/ (the manual's pictures among them) is installed beside the program.
(cd "$source/data" && find . -type f | sort) | while read -r f; do
  [ -f "$dir/$f" ] || fail "data file $f is not installed"
done
[ -f "$menu/Сомрат.lnk" ] || fail "no Start menu entry"
! ls "$dir"/tst_*.exe "$dir"/Qt6Test.dll >/dev/null 2>&1 || fail "the tests are installed"

cli() { "$run" "C:\\Program Files\\Сомрат\\somrat-cli.exe" "$@"; }
cli --version | grep -q "$version" || fail "somrat-cli --version does not say $version"
key=$(cli load-json "Z:$source/tests/fixtures/manual-demo.json" | tr -d '\r') || fail "load-json failed"
[ -n "$key" ] || fail "load-json printed no key"
mkdir -p "$userdir"
out=$(cli export "$key" 'C:\Выгрузка Перечня' --no-check | tr -d '\r') ||
  fail "export into a Cyrillic folder failed: $out"
ls "$userdir"/*.[Xx][Mm][Ll] >/dev/null 2>&1 || fail "export wrote no file into $userdir: $out"
# Under Wine the program folder is writable, so the user's files are kept there.
[ -f "$dir/source.db" ] || fail "the database is not in the program folder"

# The uninstaller copies itself aside and returns at once: its work is waited for.
"$run" "C:\\Program Files\\Сомрат\\uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 60); do
  [ -e "$dir/somrat.exe" ] || [ -e "$dir/uninstall.exe" ] || break
  sleep 1
done
[ ! -e "$dir/somrat.exe" ] || fail "somrat.exe is left after uninstalling"
[ ! -e "$dir/Qt6Core.dll" ] || fail "Qt6Core.dll is left after uninstalling"
[ ! -e "$menu/Сомрат.lnk" ] || fail "the Start menu entry is left after uninstalling"
[ -f "$dir/source.db" ] || fail "uninstalling removed the user's database"
echo "installer $version: installed, used and removed; the database stays"
