#!/usr/bin/env bash
# Runs velmora-script on the fixtures in data/: parse output, compile round
# trip, and check on a game with faults, as a folder and as a pack.
# Usage: tool_test.sh TOOL DATA PACK-TOOL
set -euo pipefail
tool=$1
data=$2
pack_tool=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"$tool" parse "$data/sample_sjis.iet" >"$work/parse.txt" || status=$?
[ "$status" -eq 1 ] || { echo "parse: exit $status, expected 1"; exit 1; }
diff -u "$data/sample_sjis.expected" "$work/parse.txt"

status=0
"$tool" compile "$data/sample_sjis.iet" "$work/sample.krp" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "compile: exit $status, expected 1"; exit 1; }
[ "$(head -c 3 "$work/sample.krp")" = "KRP" ] || { echo "compile: no KRP header"; exit 1; }
status=0
"$tool" parse "$work/sample.krp" >"$work/compiled.txt" || status=$?
[ "$status" -eq 0 ] || { echo "parse of compiled: exit $status, expected 0"; exit 1; }
# The compiled form holds the same blocks and labels, without the messages.
diff -u <(sed '/^messages:/q' "$data/sample_sjis.expected") "$work/compiled.txt"

status=0
"$tool" check "$data/broken_game" >"$work/check.txt" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "check: exit $status, expected 1"; exit 1; }
diff -u "$data/broken_game/expected.txt" "$work/check.txt"

status=0
"$tool" check "$data/broken_game/scene/good.iet" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "check of a file: exit $status, expected 2"; exit 1; }
# The same game as a pack gives the same messages.
"$pack_tool" create "$work/game.pfs" "$data/broken_game" >/dev/null
status=0
"$tool" check "$work/game.pfs" >"$work/check_pack.txt" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "check of a pack: exit $status, expected 1"; exit 1; }
diff -u "$data/broken_game/expected.txt" "$work/check_pack.txt"

# A Shift_JIS game folder (no system.ini) with a Japanese file name, a root
# pack, a directory pack and a damaged patch: every scenario the launcher
# would load is checked, and names are shown in UTF-8.
sjis="$work/sjis_game"
mkdir -p "$sjis/シナリオ" "$work/root_src" "$work/voice_src"
printf '\x95\x5c\n[/if]\n' >"$sjis/シナリオ/開始.iet"
printf '[else]\n' >"$work/root_src/root_only.iet"
printf '[/loop]\n' >"$work/voice_src/chapter.iet"
"$pack_tool" create "$sjis/root.pfs" "$work/root_src" >/dev/null 2>&1
"$pack_tool" create --version 2 "$sjis/voice.pfs" "$work/voice_src" >/dev/null 2>&1
printf 'pf9' >"$sjis/root.pfs.001"
cat >"$work/sjis_expected.txt" <<'EOF'
patch pack root.pfs.001 was not loaded: pack header is truncated
root_only.iet(1): else に対応する if が見つかりません。
voice/chapter.iet(1): /loop に対応する loop が見つかりません。
シナリオ/開始.iet(2): /if に対応する if が見つかりません。
EOF
status=0
(cd "$work" && "$tool" check sjis_game >check_sjis.txt 2>check_sjis_err.txt) || status=$?
if [ "$status" -ne 1 ]; then
  echo "check of a Shift_JIS game: exit $status, expected 1"
  cat "$work/check_sjis_err.txt"
  exit 1
fi
sed -i "s|$sjis/||" "$work/check_sjis.txt"
diff -u "$work/sjis_expected.txt" "$work/check_sjis.txt"

echo "velmora-script: all checks passed"
