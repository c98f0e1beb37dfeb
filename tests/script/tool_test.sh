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

echo "velmora-script: all checks passed"
