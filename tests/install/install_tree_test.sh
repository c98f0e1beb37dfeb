#!/usr/bin/env bash
# Installs this build into a temporary prefix and checks the installed tree:
# every file in its place, `velmora --version` gives the project's version,
# and `velmora` without a game finds the demo installed beside it (a prefix
# that is no standard one, so only the relative lookup can find it) and plays
# it headless without an error.
#   install_tree_test.sh BUILD-DIR VERSION
set -euo pipefail
build=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/some prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || {
  cat "$tmp/install.log" >&2
  fail "cmake --install"
}
for file in bin/velmora bin/velmora-pack bin/velmora-script bin/velmora-debug \
    share/man/man1/velmora.1 share/man/man1/velmora-pack.1 share/man/man1/velmora-script.1 \
    share/man/man1/velmora-debug.1 \
    share/applications/velmora.desktop share/mime/packages/velmora.xml \
    share/icons/hicolor/scalable/apps/velmora.svg \
    share/metainfo/org.velmora.velmora.metainfo.xml \
    share/velmora/demo/system.ini share/velmora/demo/main.iet; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for program in velmora velmora-pack velmora-script velmora-debug; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

got=$("$prefix/bin/velmora" --version)
[ "$got" = "velmora $version" ] || fail "velmora --version says '$got', the project is $version"

# Run from another folder so that nothing relative to the caller helps.
cd "$tmp"
check=$("$prefix/bin/velmora" --check --headless 2>&1) || fail "velmora --check: $check"
grep -qF "$prefix/share/velmora/demo" <<<"$check" ||
  fail "velmora without a game did not find the installed demo:"$'\n'"$check"

log="$tmp/run.log"
status=0
"$prefix/bin/velmora" --headless --frames 120 --log-level 1 --save-dir "$tmp/save" \
  --screenshot "119:$tmp/shot.png" >"$log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$log" >&2; fail "the headless demo run exited with $status"; }
[ -s "$log" ] && { cat "$log" >&2; fail "the headless demo run reported errors"; }
[ -s "$tmp/shot.png" ] || fail "the headless demo run drew no picture"
echo "installed tree in a temporary prefix plays the demo without a game"
